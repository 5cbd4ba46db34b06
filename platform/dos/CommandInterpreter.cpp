#include "CommandInterpreter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Archiver.h"
#include "ArtText.h"
#include "Ascii.h"
#include "DosFiles.h"
#include "ErrorReport.h"
#include "HostFiles.h"
#include "Machine.h"
#include "ReadLine.h"

namespace platform {

namespace {

// Where a command's output and answers go: the console, or the null device; and the
// text an ECHO before "|" feeds it.
struct CommandIo {
    bool toNul = false;
    bool piped = false;
    std::string input;
    size_t inputPos = 0;

    void out(std::string_view text) const {
        if (!toNul) machine().console().write(text);
    }
    void line(std::string_view text) const {
        out(text);
        out("\r\n");
    }
    // One answer line: from the pipe when there is one, else typed at the keyboard.
    std::string answer() {
        if (piped) {
            size_t end = input.find_first_of("\r\n", inputPos);
            if (end == std::string::npos) end = input.size();
            std::string a = input.substr(inputPos, end - inputPos);
            inputPos = std::min(input.size(), end + 1);
            if (inputPos < input.size() && input[inputPos] == '\n') ++inputPos;
            out(a + "\r\n");
            return a;
        }
        LineInput typed = readLine(127, !toNul);
        return typed.ctrlCTyped ? std::string() : typed.text;
    }
};

using Args = std::vector<std::string>;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

Args words(std::string_view s) {
    Args w;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !isBlank(s[i])) ++i;
        if (i > start) w.emplace_back(s.substr(start, i - start));
    }
    return w;
}

// A name this command may use: none of the characters DOS refuses, no wildcard unless
// the command takes them.
bool usableName(const std::string& name, bool wildcards) {
    return !badDosName(name) && (wildcards || !hasWildcard(name));
}

bool isDirectory(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A folder opened by its host path without following a symbolic link in any part: DOS had
// none, and a link would carry a command into a folder the name does not show. -1 with
// errno set when a part is missing, not a folder, or a link.
int openFolderNoLinks(const std::string& path) {
    int fd = open(!path.empty() && path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (size_t pos = 0; fd >= 0 && pos < path.size();) {
        size_t end = std::min(path.find('/', pos), path.size());
        std::string part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        int next = openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int err = errno;
        close(fd);
        errno = err;
        fd = next;
    }
    return fd;
}

// The folder that holds a host path, opened as above, and the path's last part; -1 when
// that folder cannot be reached without a link.
int openParentNoLinks(std::string path, std::string& last) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    last = lastPartOf(path);
    return openFolderNoLinks(directoryOf(path));
}

bool parentReachableNoLinks(const std::string& path) {
    std::string last;
    int fd = openParentNoLinks(path, last);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// Checks the count of names; complains as DOS did when it is wrong.
bool wantNames(const Args& a, size_t n, const CommandIo& io) {
    for (const std::string& name : a)
        if (badDosName(name)) {
            io.line("Invalid filename or file not found");
            return false;
        }
    if (a.size() < n) {
        io.line("Required parameter missing");
        return false;
    }
    if (a.size() > n) {
        io.line("Too many parameters - " + a[n]);
        return false;
    }
    return true;
}

void typeCommand(const Args& a, CommandIo& io) {
    if (!wantNames(a, 1, io)) return;
    if (!usableName(a[0], false)) {
        io.line("Invalid filename or file not found");
        return;
    }
    if (io.toNul) {
        int fd = openDos(a[0], O_RDONLY);
        if (fd >= 0) close(fd);
        return;
    }
    if (!typeFile(a[0], machine().console())) {
        int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            io.line("File not found - " + a[0]);
        else if (err == EISDIR || err == EACCES || err == EPERM)
            io.line("Access denied - " + a[0]);
        else
            io.line(dosErrorText(err) + " reading " + a[0]);
    }
}

void renCommand(const Args& a, CommandIo& io) {
    if (!wantNames(a, 2, io)) return;
    const std::string& newName = a[1];
    if (newName.find_first_of("\\/:") != std::string::npos) {
        io.line("Invalid parameter");  // the new name is a name, never a path
        return;
    }
    if (!usableName(a[0], false) || !usableName(newName, false) || newName == "." || newName == "..") {
        io.line("Duplicate file name or file not found");
        return;
    }
    std::string from = resolveDosName(a[0]);
    std::string to = besidePath(from, newName);
    // DOS names ignore letter case: a file that differs from the new name only in case is
    // the same name, unless it is the file being renamed.
    std::string existing = resolveDosName(to);
    bool taken = exists(existing) && !(sameFile(existing, from) && lastPartOf(from) != newName);
    if (!isRegularFile(from) || taken || !parentReachableNoLinks(from) || renameNoReplace(from, to) != 0)
        io.line("Duplicate file name or file not found");
}

// Deletes through the folder's descriptor, so that nothing outside the folder checked
// is touched.
bool deleteAll(int dirFd, const std::vector<FoundFile>& files, const CommandIo& io) {
    bool ok = true;
    for (const FoundFile& f : files)
        if (unlinkat(dirFd, f.name.c_str(), 0) != 0) ok = false;
    if (!ok) io.line("Access denied");
    return ok;
}

void delCommand(const Args& a, CommandIo& io) {
    if (!wantNames(a, 1, io)) return;
    const std::string& name = a[0];
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::string namePart = lastPartOf(slashed);
    std::string dirPart = slashed.substr(0, slashed.size() - namePart.size());
    int dirFd = openFolderNoLinks(dirPart.empty() ? std::string(".") : resolveDosName(dirPart));
    if (dirFd < 0) {
        io.line("File not found");
        return;
    }
    if (!hasWildcard(name)) {
        std::string part = lastPartOf(resolveDosName(name));
        struct stat st{};
        if (fstatat(dirFd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            io.line("File not found");
        else if (S_ISDIR(st.st_mode))
            io.line("Access denied");
        else if (unlinkat(dirFd, part.c_str(), 0) != 0)
            io.line("Access denied");
        close(dirFd);
        return;
    }
    auto files = findFiles(name);
    if (namePart == "*.*" || namePart == "*") {
        io.out("All files in directory will be deleted!\r\nAre you sure (Y/N)?");
        std::string answer = io.answer();
        std::string_view t = trim(answer);
        if (t.empty() || asciiUpper(t[0]) != 'Y') {
            close(dirFd);
            return;
        }
    }
    if (files.empty())
        io.line("File not found");
    else
        deleteAll(dirFd, files, io);
    close(dirFd);
}

void mdCommand(const Args& a, CommandIo& io) {
    if (!wantNames(a, 1, io)) return;
    std::string last;
    int dirFd = usableName(a[0], false) ? openParentNoLinks(resolveDosName(a[0]), last) : -1;
    if (dirFd < 0 || mkdirat(dirFd, last.c_str(), 0777) != 0) io.line("Unable to create directory");
    if (dirFd >= 0) close(dirFd);
}

void cdCommand(const Args& a, CommandIo& io) {
    if (a.empty()) {
        char buf[4096];
        if (getcwd(buf, sizeof buf)) io.line(buf);
        return;
    }
    if (!wantNames(a, 1, io)) return;
    int fd = usableName(a[0], false) ? openFolderNoLinks(resolveDosName(a[0])) : -1;
    if (fd < 0 || fchdir(fd) != 0) io.line("Invalid directory");
    if (fd >= 0) close(fd);
}

void rdCommand(const Args& a, CommandIo& io) {
    if (!wantNames(a, 1, io)) return;
    std::string last;
    int dirFd = usableName(a[0], false) ? openParentNoLinks(resolveDosName(a[0]), last) : -1;
    if (dirFd < 0 || unlinkat(dirFd, last.c_str(), AT_REMOVEDIR) != 0)
        io.line("Invalid path, not directory,\r\nor directory not empty");
    if (dirFd >= 0) close(dirFd);
}

// Copies one file into the current directory under its own name: through a hidden
// temporary file, so that a failed copy leaves nothing and an existing file is never
// replaced.
int copyInto(const FoundFile& src) {
    int in = openDos(src.path, O_RDONLY);
    if (in < 0) return errno;
    struct stat st{};
    fstat(in, &st);
    std::string tmpl;
    int out = createTempBeside(src.name, tmpl);
    if (out < 0) {
        int err = errno;
        close(in);
        return err;
    }
    int err = 0;
    char buf[65536];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0) {
            err = errno;
            break;
        }
        if (n == 0) break;
        err = writeAll(out, std::string_view(buf, static_cast<size_t>(n)));
        if (err) break;
    }
    close(in);
    if (!err) {
        timespec times[2] = {st.st_atim, st.st_mtim};  // DOS COPY keeps the file's date
        futimens(out, times);
    }
    if (close(out) != 0 && !err) err = errno;
    if (!err) err = renameNoReplace(tmpl, src.name);
    if (err) unlink(tmpl.c_str());
    return err;
}

void copyCommand(const Args& a, CommandIo& io) {
    if (!wantNames(a, 1, io)) return;
    const std::string& name = a[0];
    std::vector<FoundFile> sources;
    bool several = hasWildcard(name);
    if (several) {
        sources = findFiles(name);
    } else {
        std::string path = resolveDosName(name);
        if (isDirectory(path)) {
            several = true;
            sources = findFiles(path + "/*.*");
        } else if (struct stat st{}; stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            sources.push_back({lastPartOf(path), path});  // never a device or a pipe
        }
    }
    if (sources.empty()) {
        io.line("File not found - " + name);
        io.line("        0 file(s) copied");
        return;
    }
    int copied = 0;
    for (const FoundFile& f : sources) {
        if (several) io.line(f.name);
        std::string existing = resolveDosName(f.name);
        if (sameFile(f.path, existing)) {
            io.line("File cannot be copied onto itself");
        } else if (exists(existing)) {
            io.line("File exists - " + f.name);
        } else if (int err = copyInto(f); err != 0) {
            io.line(dosErrorText(err) + " - " + f.name);
        } else {
            ++copied;
        }
    }
    io.line("        " + std::to_string(copied) + " file(s) copied");
}

// The archiver: the first name is the archive (".ZIP" added when it has no extension),
// the others are files of the current directory, "*.*" when none is given.
void archiveCommand(const Args& a, CommandIo& io) {
    if (a.empty()) {
        io.line("Nothing to do!");
        return;
    }
    std::string archive = usableName(a[0], false) ? archivePathFor(a[0]) : std::string();
    if (archive.empty() || !parentReachableNoLinks(archive)) {
        io.line("Invalid zipfile name - " + a[0]);
        return;
    }
    Args patterns(a.begin() + 1, a.end());
    if (patterns.empty()) patterns.push_back("*.*");
    std::vector<FoundFile> files;
    for (const std::string& pattern : patterns) {
        if (!usableName(pattern, true) || pattern.find_first_of("\\/:") != std::string::npos) {
            io.line("Invalid file pattern - " + pattern);
            continue;
        }
        for (FoundFile& f : findFiles(pattern)) {
            bool dup = std::any_of(files.begin(), files.end(), [&](const FoundFile& g) { return g.name == f.name; });
            if (!dup) files.push_back(std::move(f));
        }
    }
    bool existed = access(archive.c_str(), F_OK) == 0;
    ArchiveResult r = addToArchive(archive, files);
    if (!r.ok) {
        io.line(r.complaint);
        return;
    }
    io.line((existed ? "Updating ZIP: " : "Creating ZIP: ") + asciiUpper(lastPartOf(archive)));
    for (const std::string& n : r.added) io.line("  Adding: " + n);
}

void echoCommand(std::string_view text, CommandIo& io) {
    if (trim(text).empty())
        io.line("ECHO is on");
    else
        io.line(text);
}

// The console's escape interpretation is there from the start: loading it again is
// accepted and says nothing.
void ansiCommand(const Args&, CommandIo&) {}

struct Builtin {
    const char* name;
    void (*run)(const Args&, CommandIo&);
};

constexpr Builtin kBuiltins[] = {
    {"TYPE", typeCommand}, {"REN", renCommand},   {"RENAME", renCommand}, {"DEL", delCommand},
    {"ERASE", delCommand}, {"MD", mdCommand},     {"MKDIR", mdCommand},   {"CD", cdCommand},
    {"CHDIR", cdCommand},  {"RD", rdCommand},     {"RMDIR", rdCommand},   {"COPY", copyCommand},
};

// Programs named by their file name, in whatever directory the line names them.
constexpr Builtin kPrograms[] = {
    {"ANSI", ansiCommand},
    {"PKZIP", archiveCommand},
};

const Builtin* findBuiltin(const std::string& word) {
    for (const Builtin& b : kBuiltins)
        if (word == b.name) return &b;
    return nullptr;
}

const Builtin* findProgram(const std::string& word) {
    std::string name = word;
    std::replace(name.begin(), name.end(), '\\', '/');
    name = lastPartOf(name);
    for (const char* ext : {".COM", ".EXE"})
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ext) == 0) name.resize(name.size() - 4);
    for (const Builtin& b : kPrograms)
        if (name == b.name) return &b;
    return nullptr;
}

// DOS lets a directory command run straight into its name: "cd..", "cd\", "md\x".
void splitGluedCommand(Args& w) {
    std::string first = asciiUpper(w[0]);
    for (const char* cmd : {"CHDIR", "MKDIR", "RMDIR", "CD", "MD", "RD"}) {
        size_t n = std::char_traits<char>::length(cmd);
        if (first.size() > n && first.compare(0, n, cmd) == 0 && (first[n] == '.' || first[n] == '\\')) {
            w.insert(w.begin() + 1, w[0].substr(n));
            w[0].resize(n);
            return;
        }
    }
}

bool startsWithWord(std::string_view s, std::string_view word) {
    if (s.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (asciiUpper(s[i]) != word[i]) return false;
    return s.size() == word.size() || isBlank(s[word.size()]) || s[word.size()] == '|';
}

// " >NUL" at the very end sends the command's output to the null device.
bool takeNulRedirect(std::string_view& s) {
    constexpr std::string_view nul = ">NUL";
    if (s.size() < nul.size() + 1 || !isBlank(s[s.size() - nul.size() - 1])) return false;
    if (asciiUpper(s.substr(s.size() - nul.size())) != nul) return false;
    s = trim(s.substr(0, s.size() - nul.size()));
    return true;
}

}  // namespace

bool typeFile(std::string_view dosName, AnsiConsole& console) {
    int fd = openDos(dosName, O_RDONLY);
    if (fd < 0) return false;
    // Converted art would otherwise come out as a staircase.
    bool ok = typeArtFile(fd, console);
    int err = errno;
    close(fd);
    errno = err;
    return ok;
}

void runCommandLine(std::string_view line) {
    // A command may copy, pack or remove for a while without a word.
    beforeLongWork();
    CommandIo io;
    std::string_view rest = trim(line);
    // Only ECHO feeds a pipe; a "|" anywhere else is part of a (bad) name.
    if (startsWithWord(rest, "ECHO")) {
        size_t bar = rest.find('|');
        if (bar != std::string_view::npos) {
            std::string_view text = rest.substr(4, bar - 4);
            if (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
            io.piped = true;
            io.input = std::string(text) + "\r\n";
            rest = trim(rest.substr(bar + 1));
        }
    }
    io.toNul = takeNulRedirect(rest);
    if (rest.empty()) return;

    if (startsWithWord(rest, "ECHO")) {
        std::string_view text = rest.substr(4);
        if (!text.empty()) text.remove_prefix(1);
        echoCommand(text, io);
    } else {
        Args w = words(rest);
        splitGluedCommand(w);
        std::string word = asciiUpper(w[0]);
        Args args(w.begin() + 1, w.end());
        if (const Builtin* b = findBuiltin(word))
            b->run(args, io);
        else if (const Builtin* p = findProgram(word))
            p->run(args, io);
        else
            io.line("Bad command or file name");
    }
}

}  // namespace platform
