#include "Joinform.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "Archiver.h"
#include "Ascii.h"
#include "DosFiles.h"
#include "ErrorReport.h"
#include "HostFiles.h"
#include "Machine.h"
#include "ReadLine.h"
#include "RunCommand.h"
#include "TempFiles.h"

namespace joinform {

namespace {

using platform::Screen;

constexpr const char* ProgramName = "JOINFORM";
constexpr const char* WorkName = "TEMP";
// DOS kept the name "VELDrA.APP" in upper case, and so does the archive.
constexpr const char* ApplicationFile = "VELDRA.APP";

enum Colour : uint8_t { Blue = 1, Red = 4, LightBlue = 9, White = 15 };

// Rows 1 to 24 scroll; row 25 is never printed on.
constexpr int PrintRows = 24;

Screen& screen() { return platform::machine().screen(); }
void colour(uint8_t c) { screen().setAttribute(c); }  // the background stays black
void print(std::string_view text) { screen().write(text); }
void printLine(std::string_view text) {
    screen().write(text);
    screen().lineEnd();
}

// The screen's window is the print area, so that the program's prints and the commands'
// output scroll rows 1 to 24 alike.
void usePrintArea() {
    Screen& s = screen();
    int col = s.cursorCol();
    int row = std::min(s.cursorRow(), PrintRows);
    s.setWindow(1, 1, Screen::Cols, PrintRows);
    s.setCursorAbsolute(col, row);
}

// A logo may move the cursor onto row 25; printing goes on inside the print area.
void command(std::string_view line) {
    platform::RunCommand(line);
    Screen& s = screen();
    if (s.cursorRow() > PrintRows) {
        s.scrollWindowUp();
        s.setCursorAbsolute(s.cursorCol(), PrintRows);
    }
}

// What an ending signal or *Break* needs to take back what this run put into TEMP, kept
// where a signal handler reaches it without locks or allocation.
struct WorkSide {
    static constexpr int MaxNames = 64;
    std::atomic<int> startFd{-1};
    std::atomic<int> tempFd{-1};
    dev_t dev = 0;
    ino_t ino = 0;
    char names[MaxNames][NAME_MAX + 1] = {};
    std::atomic<int> count{0};
};
WorkSide workSide;

// Async-signal-safe: fstatat and unlinkat only. The files this run made go, then TEMP if
// that leaves it empty and it is still the one this run made; anything else stays, and
// TEMP with it. The next run can then start.
void takeBackWork() {
    WorkSide& w = workSide;
    int start = w.startFd.load(), temp = w.tempFd.load();
    if (temp >= 0)
        for (int i = 0, n = w.count.load(); i < n; ++i) unlinkat(temp, w.names[i], 0);
    struct stat st{};
    if (start >= 0 && fstatat(start, WorkName, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
        platform::sameFile(st, w.dev, w.ino))
        unlinkat(start, WorkName, AT_REMOVEDIR);
}

// A file this run put into TEMP. Past MaxNames a file is not noted, and TEMP, not empty
// then, stays.
void noteOwnFile(const std::string& name) {
    WorkSide& w = workSide;
    int n = w.count.load();
    if (n >= WorkSide::MaxNames || name.size() > NAME_MAX) return;
    std::copy(name.begin(), name.end(), w.names[n]);
    w.names[n][name.size()] = '\0';
    w.count.store(n + 1);
}

// *Break* takes back the work folder before its closing pause; every other way out that
// did not finish takes it back in joinformMain.
std::string readAnswer() {
    platform::LineInput in = platform::readLine(255);
    if (in.ctrlCTyped) {
        takeBackWork();
        platform::breakExit(ProgramName);
    }
    return std::move(in.text);
}

std::string askField(uint8_t bracketColour, uint8_t textColour, std::string_view question, bool colon) {
    colour(bracketColour);
    print("[");
    colour(textColour);
    print(question);
    colour(bracketColour);
    print("]");
    if (colon) print(":");
    return readAnswer();
}

std::string askQuestion(std::string_view question) { return askField(White, Red, question, true); }

struct Question {
    const char* text;
    std::string ApplicationRecord::*field;
};

constexpr Question kQuestions[] = {
    {"ENTER YOUR FIRST NAME", &ApplicationRecord::firstName},
    {"ENTER YOUR LAST NAME", &ApplicationRecord::lastName},
    {"ENTER YOUR ALiAS", &ApplicationRecord::alias},
    {"WHAT IS YOUR CURRENT ADDRESS", &ApplicationRecord::address},
    {"WHAT PROVINCE DO YOU LIVE IN", &ApplicationRecord::province},
    {"WHAT IS YOUR VOICE NUMBER", &ApplicationRecord::voiceNumber},
    {"WHAT IS YOUR DATA NUMBER", &ApplicationRecord::dataNumber},
    {"WHAT IS YOUR GENDER", &ApplicationRecord::gender},
    {"ENTER YOUR CORRECT DATE OF BIRTH", &ApplicationRecord::bornOn},
    {"WHAT IS YOUR CURRENT AGE", &ApplicationRecord::age},
};

struct MenuItem {
    char letter;  // upper case: a key of either case picks it
    bool Interests::*flag;
    const char* text;
    int row;  // fixed: the redraw does not follow where the list was printed
};

constexpr MenuItem kMenu[] = {
    {'A', &Interests::gifs, "[A] GiF DRAWiNG", 6},
    {'B', &Interests::ansis, "[B] ANSi DRAWiNG", 7},
    {'C', &Interests::mods, "[C] MOD MAKiNG", 8},
    {'D', &Interests::programs, "[D] SOFTWARE DESiGN", 9},
};

void interestMenu(Interests& interests) {
    platform::Machine& m = platform::machine();
    screen().clearWindow();
    command("TYPE VELDRA.ANS");
    colour(Blue);
    for (const MenuItem& item : kMenu) printLine(item.text);
    printLine("[Q] DONE");
    colour(White);
    printLine("Select the ones which you will be doing while in VELDrA");
    for (;;) {
        uint8_t key = m.readKey();
        if (key == 0) {
            m.readKey();  // the second code of a key without a character
            m.bell();
            continue;
        }
        char letter = platform::asciiUpper(char(key));
        if (letter == 'Q') return;
        const MenuItem* item = std::find_if(std::begin(kMenu), std::end(kMenu),
                                            [&](const MenuItem& i) { return i.letter == letter; });
        if (item == std::end(kMenu)) {
            m.bell();
            continue;
        }
        bool& flag = interests.*(item->flag);
        flag = !flag;
        screen().gotoXY(1, item->row);
        colour(flag ? LightBlue : Blue);
        printLine(item->text);
    }
}

void aboutYourself(ApplicationRecord& record) {
    screen().clearWindow();
    command("TYPE VELDrA.ANS");
    colour(White);
    printLine("Heres 5 lines where yah get to tell us a little bit about yourself.");
    printLine("Put anything that might give you a better chance of getting into");
    printLine("VELDrA here.");
    for (std::string& line : record.aboutLines) {
        colour(LightBlue);
        print(">");
        colour(Blue);
        line = readAnswer();
    }
}

// ---- the work folder -------------------------------------------------------------

[[noreturn]] void fileError(int err) {
    platform::fatalError(platform::dosErrorText(err), ProgramName, "writing VELDRA.APP");
}

void writeApplicationFile(const ApplicationRecord& record) {
    std::string text = applicationText(record);
    int fd;
    {
        platform::EndingSignalsHeld held;
        // The work folder is new: a file already in it is not this run's to empty.
        fd = open(ApplicationFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) noteOwnFile(ApplicationFile);
    }
    if (fd < 0) fileError(errno);
    if (int err = platform::writeAll(fd, text)) {
        close(fd);
        fileError(err);
    }
    if (close(fd) != 0) fileError(errno);
}

bool isWorkFolder(const char* path, const WorkFolder& work) {
    struct stat st{};
    return lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && platform::sameFile(st, work.dev, work.ino);
}

void sayInTheWay() {
    colour(White);
    printLine("There is a TEMP here already. JOINFORM works in a TEMP of its own and never");
    printLine("touches yours: move or rename it, then re-run this Program.");
}

bool atStart(const WorkFolder& work) {
    struct stat here{}, start{};
    return stat(".", &here) == 0 && fstat(work.startFd, &start) == 0 && platform::sameFile(here, start);
}

// The regular files DEL *.* would remove from the current folder.
std::set<std::string> fileNames() {
    std::set<std::string> names;
    for (const platform::FoundFile& f : platform::findFiles("*.*")) names.insert(f.name);
    return names;
}

std::string firstWord(std::string_view s) {
    size_t start = s.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    size_t end = s.find_first_of(" \t", start);
    return std::string(s.substr(start, end == std::string_view::npos ? end : end - start));
}

// The archive's name in the closing message: as typed, unless the archiver made it under
// another (it takes what comes before the first blank); the ".ZIP" it adds alone is no
// difference.
std::string sentName(const std::string& typed) {
    std::string made = platform::archiveNameFor(typed.substr(0, typed.find_first_of(" \t")));
    return made == typed || made == typed + ".ZIP" ? typed : made;
}

// The files COPY finds for the sample, with their sizes: what must be in TEMP, whole,
// before the archive is made. None when it names nothing that is there.
std::vector<std::pair<std::string, off_t>> sampleFiles(std::string_view includePath) {
    std::vector<std::pair<std::string, off_t>> files;
    std::string name = firstWord(includePath);
    if (name.empty() || platform::badDosName(name)) return files;
    struct stat st{};
    if (platform::hasWildcard(name)) {
        for (const platform::FoundFile& f : platform::findFiles(name))
            if (stat(f.path.c_str(), &st) == 0) files.emplace_back(f.name, st.st_size);
    } else if (std::string path = platform::resolveDosName(name); stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        files.emplace_back(platform::lastPartOf(path), st.st_size);
    }
    return files;
}

// Every file of the sample was copied into TEMP whole.
bool sampleCopied(const std::vector<std::pair<std::string, off_t>>& files, const std::set<std::string>& added) {
    for (const auto& [name, size] : files) {
        struct stat st{};
        if (!added.count(name) || lstat(name.c_str(), &st) != 0 || st.st_size != size) return false;
    }
    return true;
}

// The sample is one file: a folder (the work folder, the starting folder or any other)
// would put every file in it into the archive.
bool namesAFolder(std::string_view includePath) {
    std::string name = firstWord(includePath);
    if (name.empty() || platform::badDosName(name) || platform::hasWildcard(name)) return false;
    struct stat st{};
    return stat(platform::resolveDosName(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool within(const std::string& path, const std::string& folder) {
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

// Where the archiver will put the archive, and what stood there before.
struct ArchiveSpot {
    std::string path;
    bool existed = false;
    struct stat before {};
};

// The archive lands in the starting folder or below it, never in TEMP (which is emptied)
// and never over anything but a file; names the archiver refuses anyway pass.
bool archiveStaysHome(std::string_view zipName, const WorkFolder& work, ArchiveSpot& spot) {
    std::string name = firstWord("..\\" + std::string(zipName));
    if (platform::badDosName(name) || platform::hasWildcard(name)) return true;
    spot.path = platform::archivePathFor(name);
    if (spot.path.empty()) return true;
    char* real = realpath(platform::directoryOf(spot.path).c_str(), nullptr);
    if (!real) return true;  // no such folder: the archiver makes nothing
    std::string dir = real;
    free(real);
    if (work.startPath.empty() || !within(dir, work.startPath) || within(dir, work.startPath + "/" + WorkName))
        return false;
    if (lstat(spot.path.c_str(), &spot.before) == 0) {
        if (!S_ISREG(spot.before.st_mode)) return false;
        spot.existed = true;
    }
    return true;
}

bool archiveMade(const ArchiveSpot& spot) {
    struct stat st{};
    if (spot.path.empty() || lstat(spot.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The archiver writes a new file and renames it over the old one.
    return !spot.existed || !platform::sameFile(st, spot.before);
}

int saveApplication(const ApplicationRecord& record, WorkFolder& work) {
    colour(White);
    printLine("Saving Information...");
    if (!makeWorkFolder(work)) return 1;
    if (!enterWorkFolder(work)) return 1;
    writeApplicationFile(record);

    print("WHERE IS THE ANSi/Gif/Program/MOD YOU WISH TO INCLUDE? ");
    std::string includePath = readAnswer();
    print("WHAT WILL YOU CALL THE APPLICATION ZIP NAME?           ");
    std::string zipName = readAnswer();

    // What this run puts into TEMP: the application and whatever the copy adds.
    std::set<std::string> ours = fileNames();
    std::string copyLine = "COPY " + includePath;
    std::set<std::string> made{ApplicationFile};
    if (copyLine.size() <= platform::MaxCommandLine && namesAFolder(includePath)) {
        printLine("A folder cannot be the sample: " + includePath);
    } else {
        // A sample that is not there is only the copy's complaint; one that is there but
        // does not reach TEMP whole (a full disk) leaves the archive unmade.
        const auto sample = sampleFiles(includePath);
        std::set<std::string> added;
        {
            platform::EndingSignalsHeld held;  // what the copy adds is noted before a signal ends the run
            command(copyLine);
            for (const std::string& n : fileNames())
                if (!ours.count(n) && made.insert(n).second) {
                    noteOwnFile(n);
                    added.insert(n);
                }
        }
        if (!sampleCopied(sample, added)) {
            printLine("No archive was made: the sample could not be copied whole into TEMP.");
            return 1;
        }
    }

    std::string zipLine = "..\\PKZIP ..\\" + zipName + " *.* >NUL";
    ArchiveSpot spot;
    bool home = zipLine.size() > platform::MaxCommandLine || archiveStaysHome(zipName, work, spot);
    if (!home) {
        printLine("A ZIP can only be made in this folder: " + zipName);
        printLine("No archive was made.");
        return 1;
    }
    command(zipLine);
    if (!archiveMade(spot)) {
        // The archiver writes it whole or not at all: an older one stays as it was.
        std::string name = platform::archiveNameFor(firstWord(zipName));
        printLine("No archive was made: " + name + " could not be written.");
        if (spot.existed) printLine("The one that was there is as it was.");
        return 1;
    }

    bool strangers = false;
    for (const std::string& n : fileNames())
        if (!made.count(n)) strangers = true;
    if (!strangers) command("echo Y|DEL *.* >NUL");
    command("cd..");
    // Only the folder this run made is removed, from where it was made.
    if (!atStart(work) && fchdir(work.startFd) != 0) return 1;
    if (!strangers && isWorkFolder(WorkName, work)) command("RD TEMP");
    if (strangers) printLine("TEMP holds files JOINFORM did not put there: it is left as it is.");

    printLine("Done.");
    printLine("Now Send " + sentName(zipName) + " to any VELDrA Site, and We'll look over it!");
    return 0;
}

}  // namespace

std::string applicationText(const ApplicationRecord& r) {
    std::string out;
    auto line = [&](std::string_view label, std::string_view answer = {}) {
        out += label;
        out += answer;
        out += "\r\n";
    };
    line("NAME    :", r.firstName + " " + r.lastName);
    line("ALiAS   :", r.alias);
    line("ADDRESS :", r.address);
    line("PROViNCE:", r.province);
    line("VOiCE   :", r.voiceNumber);
    line("DATA    :", r.dataNumber);
    line("GENDER  :", r.gender);
    line("BORN ON :", r.bornOn);
    line("AGE     :", r.age);
    line("");
    line("S/HE WiLL BE iNTERRESTED iN CREATiNG:");
    if (r.interests.gifs) line("   Gif's");
    if (r.interests.ansis) line("   Ansi's");
    if (r.interests.mods) line("   Mod's");
    if (r.interests.programs) line("   Programs");
    line("");
    line("S/HE WROTE ABOUT HERSELF:");
    for (const std::string& about : r.aboutLines) line(">", about);
    return out;
}

// The run is over, whichever way: what is left in TEMP now is left on purpose.
WorkFolder::~WorkFolder() {
    if (workSide.startFd.load() == startFd && startFd >= 0) {
        platform::setEndingSignalHook(nullptr);
        workSide.startFd.store(-1);
        workSide.tempFd.store(-1);
        workSide.count.store(0);
    }
    if (tempFd >= 0) close(tempFd);
    if (startFd >= 0) close(startFd);
}

void openStartingFolder(WorkFolder& work) {
    work.startFd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    char* real = realpath(".", nullptr);
    work.startPath = real ? real : "";
    free(real);
}

bool workFolderInTheWay() {
    struct stat st{};
    return lstat(platform::resolveDosName(WorkName).c_str(), &st) == 0 || errno != ENOENT;
}

bool makeWorkFolder(WorkFolder& work) {
    if (workFolderInTheWay()) {
        sayInTheWay();
        return false;
    }
    struct stat st{};
    {
        platform::EndingSignalsHeld held;  // a TEMP made is noted before a signal ends the run
        command("MD TEMP");
        if (lstat(WorkName, &st) == 0 && S_ISDIR(st.st_mode)) {
            work.dev = st.st_dev;
            work.ino = st.st_ino;
            workSide.dev = st.st_dev;
            workSide.ino = st.st_ino;
            workSide.count.store(0);
            workSide.tempFd.store(-1);
            workSide.startFd.store(work.startFd);
            platform::setEndingSignalHook(takeBackWork);
            return true;
        }
    }
    colour(White);
    printLine("The work folder TEMP could not be made: nothing was saved.");
    return false;
}

bool enterWorkFolder(WorkFolder& work) {
    command("CD TEMP");
    if (isWorkFolder(".", work)) {
        work.tempFd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        workSide.tempFd.store(work.tempFd);
        return true;
    }
    colour(White);
    printLine("The work folder TEMP could not be entered: nothing was saved.");
    if (fchdir(work.startFd) == 0 && isWorkFolder(WorkName, work)) rmdir(WorkName);
    return false;
}

int joinformMain() {
    platform::setProgramName(ProgramName);
    usePrintArea();
    WorkFolder work;
    openStartingFolder(work);
    // Said before anything is asked, so that no answers are typed in vain.
    if (workFolderInTheWay()) {
        sayInTheWay();
        return 1;
    }

    command("ANSI.COM >NUL");
    command("TYPE VELDRA.ANS");
    colour(Blue);
    printLine("Welcome New Member, This is VELDrA's Automated New-User Application");
    printLine("generator, written by one of the many members who are");
    printLine("currently working with VELDrA, we hope to see you as part of the");
    printLine("VELDrA force soon, thanx.");
    printLine("");

    std::string hasArt = askQuestion("DO YOU HAVE AN ANSi FOR THE PACK");
    if (hasArt.empty() || platform::asciiUpper(hasArt[0]) != 'Y') {
        colour(Blue);
        printLine("Please Obtain one of your good ansi's, then re-run this");
        printLine("Program.");
        return 0;
    }

    ApplicationRecord record;
    for (const Question& q : kQuestions) record.*(q.field) = askQuestion(q.text);
    interestMenu(record.interests);
    aboutYourself(record);
    // Every way out that did not finish (a refusal, a fatal report, no keyboard left)
    // takes back what this run put into TEMP, so that the next run can start.
    try {
        int code = saveApplication(record, work);
        if (code != 0) takeBackWork();
        return code;
    } catch (const platform::ProgramEnd&) {
        takeBackWork();
        throw;
    }
}

}  // namespace joinform
