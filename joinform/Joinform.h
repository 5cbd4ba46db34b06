// The new-member application generator: asks the applicant, writes VELDRA.APP in a work
// folder TEMP, copies the work sample beside it and packs both into the archive the
// applicant names, in the starting folder.
#pragma once

#include <array>
#include <string>

namespace joinform {

struct Interests {
    bool gifs = false;
    bool ansis = false;
    bool mods = false;
    bool programs = false;
};

struct ApplicationRecord {
    std::string firstName;
    std::string lastName;
    std::string alias;
    std::string address;
    std::string province;
    std::string voiceNumber;
    std::string dataNumber;
    std::string gender;
    std::string bornOn;
    std::string age;
    Interests interests;
    std::array<std::string, 5> aboutLines;
};

// The whole run on the installed machine, from the ANSI driver to the closing message;
// returns the exit code.
int joinformMain();

// The bytes of the application file for a record: 18 to 22 CR LF lines.
std::string applicationText(const ApplicationRecord& record);

// The work folder's checks, one per step that makes, enters, packs and empties it. They
// run inside joinformMain; tests call them alone to stage what a run cannot show.
struct WorkFolder {
    int startFd = -1;  // the starting folder, to come back to whatever happens
    int tempFd = -1;   // TEMP once entered
    std::string startPath;
    unsigned long dev = 0, ino = 0;  // TEMP as this run made it

    WorkFolder() = default;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder();
};

// Notes the current folder as the starting folder.
void openStartingFolder(WorkFolder& work);

// A TEMP of any kind (folder, file, link) in any letter case is in the way.
bool workFolderInTheWay();
// MD TEMP; true when it made a folder of its own. Otherwise says so; nothing is left.
bool makeWorkFolder(WorkFolder& work);
// CD TEMP; true when the current folder is the one makeWorkFolder made. Otherwise says so,
// comes back to the starting folder and removes the empty folder it made.
bool enterWorkFolder(WorkFolder& work);

}  // namespace joinform
