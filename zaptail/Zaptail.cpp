// The trimming run, one step after the other as the trimmer has always taken them. The
// lines are read and written by TextLines.h, what a line shows is told by LineScan.h, and
// the file chores and the ways out that did not finish are in FileChores.h.
#include "Zaptail.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ArtText.h"
#include "ErrorReport.h"
#include "FileChores.h"
#include "LineScan.h"
#include "Machine.h"
#include "RunCommand.h"
#include "Sauce.h"
#include "TextLines.h"

namespace zaptail {

namespace {

constexpr uint8_t LightBlueOnBlack = 0x09, LightGreyOnBlack = 0x07;

void say(std::string_view text) { platform::machine().screen().write(text); }

void sayLine(std::string_view text) {
    say(text);
    platform::machine().screen().lineEnd();
}

void setColour(uint8_t attribute) { platform::machine().screen().setAttribute(attribute); }
void setForeground(uint8_t fg) { platform::machine().screen().setForeground(fg); }

// Up to a second; a key ends it at once and stays for whoever reads next.
void pause() { platform::machine().waitForKeyPress(1000); }

// A command line that is too long ends the run as the interpreter would, but through the
// run's own way out, which puts the file back and names it.
void runCommand(const std::string& line, std::string_view position, std::string_view file) {
    if (line.size() > platform::MaxCommandLine)
        fail("Illegal function call", position, file, "the name is too long for the commands");
    platform::RunCommand(line, position);
}

// Whether the file is converted art, by the platform's rule.
bool convertedArt(int fd, std::string_view file) {
    bool converted = false;
    if (!platform::isConvertedArt(fd, converted)) failErrno(errno, "counting pass", file);
    return converted;
}

// The trailer with the record's file size set to the text's, and its line count to the
// result's where it counted the file's lines (or one more, for the row the cursor ends
// on); a count that speaks of the picture (art drawn by moving the cursor) stays.
std::string updatedSauce(const platform::Sauce& sauce, uint64_t textSize, long linesBefore, long linesAfter) {
    uint32_t size = textSize <= UINT32_MAX ? static_cast<uint32_t>(textSize) : sauce.fileSize;
    uint16_t lines = sauce.tInfo[1];
    const long margin = lines - linesBefore;
    if ((margin == 0 || margin == 1) && linesAfter + margin <= UINT16_MAX)
        lines = static_cast<uint16_t>(linesAfter + margin);
    return sauce.updated(size, lines);
}

// What the counting pass learns about the lines, for the final copy's count.
struct LineFacts {
    long lines = 0;
    // The last line that shows something, which no cut may reach, the file's last too.
    long lastShowing = 0;
    // Empty lines before it, and the first two after it.
    long emptyBefore = 0, firstEmptyAfter = 0, secondEmptyAfter = 0;
    // A result already ends with the reset line: it is no art, and the result gets one.
    bool endsWithReset = false;

    void add(bool empty, const LineScan& scan, bool ended) {
        ++lines;
        if (scan.shows()) {
            lastShowing = lines;
            emptyBefore = emptySoFar;
            firstEmptyAfter = secondEmptyAfter = 0;
        } else if (empty) {
            ++emptySoFar;
            if (!firstEmptyAfter) firstEmptyAfter = lines;
            else if (!secondEmptyAfter) secondEmptyAfter = lines;
        }
        endsWithReset = scan.isResetLine() && ended;
    }
    long artLines() const { return endsWithReset ? lines - 1 : lines; }

    // The final copy's count: KeepCount, but never short of the last line that shows
    // something, never a reset line of an earlier run, and never so many empty lines
    // after the last one that shows that a second run would cut one more: a result is
    // what a second run keeps as it is.
    long keepCount(long emptyCount) const {
        long keep = std::min(std::max(lines - emptyCount, lastShowing), artLines());
        if (keep <= lastShowing) return keep;
        const long unbounded = keep;
        long limit = emptyBefore >= 2   ? lastShowing
                     : emptyBefore == 1 ? (firstEmptyAfter ? firstEmptyAfter - 1 : unbounded)
                                        : (secondEmptyAfter ? secondEmptyAfter - 1 : unbounded);
        return std::max(lastShowing, std::min(keep, limit));
    }

private:
    long emptySoFar = 0;
};

void showCredits() {
    struct CreditLine {
        const char* author;
        const char* label;
        const char* value;
    };
    constexpr CreditLine lines[] = {
        {"Ink Ghost            ", "SysOp    : ", "The Lantern BBS"},
        {"                     ", "President: ", "Halftone Union"},
        {"                     ", "Artist   : ", "VELDRA:"},
    };
    setForeground(4);
    sayLine("");
    sayLine("ZAPTAiL, the ANSi trimmer of VELDRA");
    for (const CreditLine& l : lines) {
        setForeground(15);
        say(l.author);
        setForeground(7);
        say("- ");
        setForeground(1);
        say(l.label);
        setForeground(9);
        sayLine(l.value);
    }
}

}  // namespace

int zaptailMain(const std::vector<std::string>& args) {
    platform::setProgramName(ProgramName);

    // The file to trim.
    const std::string targetName = takeTargetName(args);
    if (targetName.empty()) {
        setColour(LightBlueOnBlack);
        sayLine("You MUST specify a filename!");
        sayLine(" ex. ZAPTAIL KOOLFiLE.ANS");
        return platform::UsageExitStatus;
    }

    // The file as it is now.
    armInterruption(targetName);
    setColour(LightBlueOnBlack);
    sayLine("This is your current ANSi:");
    pause();
    setColour(LightGreyOnBlack);
    runCommand("type " + targetName, "first display", targetName);
    setColour(LightBlueOnBlack);
    sayLine("Editing ANSi");

    // Counting pass. The text ends at the first Ctrl-Z or the SAUCE trailer, which is kept
    // aside for the result.
    LineFacts facts;
    bool converted = false;
    std::optional<platform::Sauce> sauce;
    FileId original;
    {
        Descriptor in(openForReading(targetName, "counting pass"));
        struct stat st{};
        fstat(in.fd, &st);
        original = idOf(st);
        refuseWhatWouldLoseTheFile(targetName, original);
        knowOriginal(original);
        converted = convertedArt(in.fd, targetName);
        sauce = platform::readSauce(in.fd);
        Descriptor out(createWorkFile("counting pass", original));
        LineReader reader(in.fd, "counting pass", targetName, converted, sauce ? sauce->offset : UINT64_MAX);
        while (!reader.atEnd()) {
            LineScan scan;
            bool empty = reader.readLine([&](std::string_view piece) { scan.feed(piece); });
            facts.add(empty, scan, reader.lineEnded());
        }
    }
    const long lineCount = facts.lines;
    const uint64_t textEnd = sauce ? sauce->offset : UINT64_MAX;

    // First copy: every line but the last, unless that one shows something.
    const long onceCutLines = facts.lastShowing == lineCount ? lineCount : lineCount - 1;
    FileId onceCut;
    {
        Descriptor in(openForReading(targetName, "first copy"));
        Descriptor out(reopenWorkFile("first copy"));
        LineReader reader(in.fd, "first copy", targetName, converted, textEnd);
        LineWriter writer(out.fd, "first copy", WorkFile);
        copyLines(reader, writer, onceCutLines);
        onceCut = closeWritten(out, writer, original, "first copy");
        knowOnceCut(onceCut);
    }

    // The file as it was becomes the backup, the once-cut copy takes its name.
    runCommand("ren " + targetName + " " + BackupFile, "backup", targetName);
    if (!holdsUnchanged(BackupFile, original) || holds(targetName, original))
        fail("Path/File access error", "backup", targetName, std::string("could not be renamed ") + BackupFile);
    runCommand(std::string("ren ") + WorkFile + " " + targetName, "backup", targetName);
    if (!holds(targetName, onceCut))
        fail("Path/File access error", "backup", WorkFile, "could not be renamed " + targetName);
    workFileGone();

    // Empty-line count.
    long emptyCount = 0;
    {
        Descriptor in(openForReading(targetName, "empty-line count"));
        LineReader reader(in.fd, "empty-line count", targetName);
        while (!reader.atEnd())
            if (reader.readLine([](std::string_view) {})) ++emptyCount;
        say(" " + std::to_string(emptyCount) + " ");
        platform::machine().screen().lineEnd();
    }

    // Final copy: the first KeepCount lines as LineFacts bounds them, then the reset line.
    // Lines the once-cut copy lacks are in the backup, the file as it was. The SAUCE
    // trailer follows, brought up to date.
    const long keepCount = facts.keepCount(emptyCount);
    const bool fromBackup = keepCount > onceCutLines;
    FileId result;
    {
        Descriptor in(openForReading(fromBackup ? BackupFile : targetName.c_str(), "final copy"));
        Descriptor out(createWorkFile("final copy", original));
        LineReader reader(in.fd, "final copy", fromBackup ? BackupFile : targetName.c_str(), fromBackup && converted,
                          fromBackup ? textEnd : UINT64_MAX);
        LineWriter writer(out.fd, "final copy", WorkFile);
        const long copied = copyLines(reader, writer, keepCount);
        writer.write(ResetTail);
        if (sauce)
            writer.write(updatedSauce(*sauce, writer.written(), lineCount, copied + 1));
        else if (platform::findSauce(writer.lastBytes()))
            writer.write("\x1a");  // the text's end would read as a record and hide its last lines
        result = closeWritten(out, writer, original, "final copy");
    }

    // The finished release.
    setColour(LightBlueOnBlack);
    sayLine("Now look at the finished release.");
    pause();
    setColour(LightGreyOnBlack);
    runCommand(std::string("type ") + WorkFile, "second display", WorkFile);

    // The result takes the file's name. Only the once-cut copy is ever deleted, and only
    // while the backup holds the file as it was.
    if (!holdsUnchanged(BackupFile, original))
        fail("Path/File access error", "result", BackupFile, "changed while the run went on");
    if (!holds(targetName, onceCut)) fail("Path/File access error", "result", targetName, "changed while the run went on");
    if (!holdsUnchanged(WorkFile, result))
        fail("Path/File access error", "result", WorkFile, "changed while the run went on");
    runCommand("del " + targetName, "result", targetName);
    runCommand(std::string("ren ") + WorkFile + " " + targetName, "result", targetName);
    if (!holds(targetName, result)) fail("Path/File access error", "result", WorkFile, "could not be renamed " + targetName);
    workFileGone();

    // Signed off.
    showCredits();
    return 0;
}

}  // namespace zaptail
