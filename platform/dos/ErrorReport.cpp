/*
 * Turns errno values into DOS error numbers and texts, and ends the program with a report on the
 * console. The lookups share one table, read by errno or by number. fatalError and breakExit
 * finish through closingPause, which may wait for a key, while runtimeError ends at once; none of
 * the three returns to its caller.
 */
#include "ErrorReport.h"

#include <cerrno>

#include "Machine.h"

namespace platform {

namespace {

struct DosError {
    int errnoValue;
    int number;
    const char* text;
};

// The first row for a number gives that number's text.
constexpr DosError kErrors[] = {
    {ENOENT, 2, "File not found"},
    {ENOTDIR, 3, "Path not found"},
    {ELOOP, 3, "Path not found"},
    {EMFILE, 4, "Too many files"},
    {ENFILE, 4, "Too many files"},
    {EACCES, 5, "Permission denied"},
    {EPERM, 5, "Permission denied"},
    {EROFS, 5, "Path/File access error"},
    {EISDIR, 5, "Path/File access error"},
    {EEXIST, 5, "Path/File access error"},
    {ENOTEMPTY, 5, "Path/File access error"},
    {EBUSY, 5, "Path/File access error"},
    {ETXTBSY, 5, "Path/File access error"},
    {EBADF, 6, "Bad file number"},
    {ENOMEM, 8, "Out of memory"},
    {EXDEV, 17, "Rename across disks"},
    {ENXIO, 21, "Device unavailable"},
    {ENODEV, 21, "Device unavailable"},
    {EIO, 31, "Device I/O error"},
    {ENOSPC, 39, "Disk full"},
    {EDQUOT, 39, "Disk full"},
    {EFBIG, 39, "Disk full"},
    {ENAMETOOLONG, 123, "Bad file name"},
    {EINVAL, 123, "Bad file name"},
    {EILSEQ, 123, "Bad file name"},
};
// Stands in for an errno without a row, 0 included, so lookup has a valid row to return in every
// case.
constexpr DosError kOther = {0, 31, "Device I/O error"};

const DosError& lookup(int errnoValue) {
    for (const DosError& e : kErrors)
        if (e.errnoValue == errnoValue) return e;
    return kOther;
}

// Column 1 means the line is still empty; ending it there would leave a blank line above the
// message.
void newLine() {
    Screen& s = machine().screen();
    if (s.cursorX() != 1) s.lineEnd();
}

[[noreturn]] void closingPause(int exitStatus) {
    Machine& m = machine();
    // Prompt and wait make sense only with a person at both ends; with either side redirected the
    // program ends at once.
    if (!m.inputRedirected() && !m.outputRedirected()) {
        m.screen().write("Hit any key to return to system");
        m.delay(ClosingPauseMs);
        // Keys hit during the delay are thrown away, so that one typed before the message could be
        // read does not dismiss it.
        m.flushKeys();
        if (m.readKey() == 0) m.readKey();  // a key without a character counts once
    }
    endProgram(exitStatus);
}

}  // namespace

std::string dosErrorText(int errnoValue) { return lookup(errnoValue).text; }
int dosErrorNumber(int errnoValue) { return lookup(errnoValue).number; }

// Several errno values share a number, so the text can differ from dosErrorText: EISDIR reads
// "Path/File access error", but its number 5 gives "Permission denied". A number in no row, such
// as 200, is "Unknown error".
std::string dosNumberText(int dosNumber) {
    for (const DosError& e : kErrors)
        if (e.number == dosNumber) return e.text;
    return kOther.number == dosNumber ? kOther.text : "Unknown error";
}

// Builds one line, such as "Disk full in module X at 120"; an empty position leaves out the " at "
// part.
void fatalError(std::string_view text, std::string_view program, std::string_view position) {
    Screen& s = machine().screen();
    newLine();
    std::string line(text);
    line += " in module ";
    line += program;
    if (!position.empty()) {
        line += " at ";
        line += position;
    }
    s.write(line);
    s.lineEnd();
    closingPause(FatalExitStatus);
}

void breakExit(std::string_view /*program*/) {
    Screen& s = machine().screen();
    s.write("*Break*");
    s.lineEnd();
    closingPause(BreakExitStatus);
}

void runtimeError(int errorNumber, std::string_view position) {
    Screen& s = machine().screen();
    newLine();
    std::string line = "Runtime error " + std::to_string(errorNumber);
    if (!position.empty()) {
        line += " at ";
        line += position;
    }
    line += " (" + dosNumberText(errorNumber) + ")";
    s.write(line);
    s.lineEnd();
    // A POSIX exit status keeps 8 bits, so 256 would come out as 0 and look like success. Numbers
    // outside 1 to 255 end as 255.
    endProgram(errorNumber > 0 && errorNumber < 256 ? errorNumber : 255);
}

}  // namespace platform
