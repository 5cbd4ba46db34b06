/*
 * Maps DOS file names onto host paths and does the host file work behind them: finding, opening,
 * renaming, reading and making temporary files. A typed name goes through resolveDosName, which
 * settles it part by part against what is on disk. openDos puts its refusals before that step and
 * has dosOpenError sort out the errno after it, while findFiles resolves just the directory and
 * matches the last part as a pattern. Nothing is cached, so a path reflects the disk at the moment
 * it was resolved.
 */
#include "DosFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "Cp437.h"

#include "Ascii.h"
#include "TempFiles.h"
#include "Machine.h"

namespace platform {

namespace {

// Pure ASCII and the empty string pass, so just a part with high bytes that do not decode is taken
// for CP437. The loop moves on by the length decodeUtf8 reports for each whole character.
bool isUtf8(std::string_view s) {
    char32_t cp = 0;
    size_t len = 0;
    for (; !s.empty(); s.remove_prefix(len))
        if (decodeUtf8(s, cp, len) != Utf8::Whole) return false;
    return true;
}

// An empty dir means the current directory and adds nothing, so "A.TXT" stays relative instead of
// becoming "/A.TXT"; a dir that ends in "/" gets no second one.
std::string join(const std::string& dir, std::string_view part) {
    if (dir.empty()) return std::string(part);
    if (dir.back() == '/') return dir + std::string(part);
    return dir + "/" + std::string(part);
}

// Directory entries in name order, without "." and "..". Sets errno when unreadable.
bool listDirectory(const std::string& dir, std::vector<std::string>& names) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d)) {
        std::string_view n = e->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
    }
    closedir(d);
    // readdir gives no useful order. Sorting by byte value puts capitals first, so with "FOO" and
    // "foo" both on disk, a typed "Foo" settles on "FOO" each time.
    std::sort(names.begin(), names.end());
    return true;
}

// One part of a name: "*" takes the rest of the part, whatever follows it in the pattern
// (A*B.ANS is A*.ANS, as in DOS); "?" one character or nothing at the end.
bool matchPart(std::string_view pat, std::string_view s) {
    for (size_t i = 0;; ++i) {
        if (i == pat.size()) return i >= s.size();
        if (pat[i] == '*') return true;
        if (pat[i] == '?') {
            if (i < s.size()) continue;
            // Past the name's end only "?"s, and then perhaps a "*", may be left.
            size_t rest = pat.find_first_not_of('?', i);
            return rest == std::string_view::npos || pat[rest] == '*';
        }
        if (i >= s.size()) return false;
        if (asciiUpper(pat[i]) != asciiUpper(s[i])) return false;
    }
}

// A dot in first place starts no extension, so ".profile" is all base. "README." and "README" both
// give an empty extension and therefore match each other.
void splitExtension(std::string_view name, std::string_view& base, std::string_view& ext) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        base = name;
        ext = {};
    } else {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
    }
}

}  // namespace

// Example: "C:\art\PIC.ANS" becomes "/art/PIC.ANS", and with "Art" and "pic.ans" on disk it grows
// from "/" to "/Art" to "/Art/pic.ans". "C:pic.ans" has no slash after the drive and stays
// relative.
std::string resolveDosName(std::string_view dosName) {
    std::string s(dosName);
    std::replace(s.begin(), s.end(), '\\', '/');
    if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) s.erase(0, 2);
    if (s.empty()) return {};
    std::string cur = s[0] == '/' ? "/" : "";
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = s.find('/', pos);
        if (end == std::string::npos) end = s.size();
        std::string_view part(s.data() + pos, end - pos);
        pos = end + 1;
        if (part.empty()) continue;
        // A name typed on the PC is CP437; the host names its files in UTF-8.
        std::string host;
        // The raw bytes are tried first, so a host file whose name really holds such bytes can
        // still be reached. host is declared outside this block because part goes on pointing into
        // it for the rest of the pass.
        if (!isUtf8(part) && !exists(join(cur, part))) {
            host = cp437ToUtf8(part);
            part = host;
        }
        std::string exact = join(cur, part);
        if (part == "." || part == ".." || exists(exact)) {
            cur = exact;
            continue;
        }
        std::vector<std::string> names;
        std::string match;
        // A directory that is missing or unreadable is no error here: the part is kept as typed
        // and the walk goes on, which lets a name that does not exist yet be resolved before it is
        // created.
        if (listDirectory(cur, names)) {
            for (const auto& n : names)
                if (equalsIgnoringCase(n, part)) {
                    match = n;
                    break;
                }
        }
        cur = match.empty() ? exact : join(cur, match);
    }
    // The walk drops empty parts and with them a closing slash, so it is put back here; a bare "/"
    // stays single.
    if (!s.empty() && s.back() == '/' && cur.back() != '/') cur += '/';
    return cur;
}

std::string directoryOf(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string lastPartOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string besidePath(std::string_view path, std::string_view name) {
    if (path.find('/') == std::string_view::npos) return std::string(name);
    return directoryOf(path) + "/" + std::string(name);
}

bool hasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool matchesDosPattern(std::string_view pattern, std::string_view name) {
    // "*" needs this shortcut: split like other patterns it has an empty extension, and would miss
    // "PIC.ANS".
    if (pattern == "*.*" || pattern == "*") return true;
    std::string_view pBase, pExt, nBase, nExt;
    splitExtension(pattern, pBase, pExt);
    splitExtension(name, nBase, nExt);
    return matchPart(pBase, nBase) && matchPart(pExt, nExt);
}

bool badDosName(std::string_view name) {
    if (name.empty()) return true;
    for (unsigned char c : name)
        if (c < 32 || c == '"' || c == '|' || c == '<' || c == '>') return true;
    return false;
}

namespace {

// The link's final target, when it is a file the pattern would find in its own folder.
bool linkToMatch(const std::string& path, std::string_view namePart) {
    // realpath follows the whole chain of links and allocates the result, which is freed once
    // copied. It fails on a dangling link. A link "A.ANS" leading to "B.TXT" is not found by
    // "*.ANS", although its own name matches.
    char* target = realpath(path.c_str(), nullptr);
    if (!target) return false;
    std::string resolved = target;
    std::free(target);
    std::string name = resolved.substr(resolved.rfind('/') + 1);
    struct stat st{};
    return !name.empty() && name[0] != '.' && matchesDosPattern(namePart, name) && stat(resolved.c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

}  // namespace

// An empty result is not proof of failure: a pattern that ends in a slash, or one that matches
// nothing, gives it too.
std::vector<FoundFile> findFiles(std::string_view dosPattern, Links links) {
    std::string pattern(dosPattern);
    std::replace(pattern.begin(), pattern.end(), '\\', '/');
    size_t slash = pattern.rfind('/');
    std::string dirPart = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
    std::string namePart = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    std::string dir = dirPart.empty() ? "" : resolveDosName(dirPart);

    std::vector<FoundFile> found;
    std::vector<std::string> names;
    if (namePart.empty() || !listDirectory(dir, names)) return found;
    for (const auto& n : names) {
        // Hidden names have to be dropped here, since "*" would match them; this also keeps the
        // dot-named files of createTempBeside out of the results.
        if (n[0] == '.' || !matchesDosPattern(namePart, n)) continue;
        std::string path = join(dir, n);
        struct stat st{};
        // An entry can vanish between the listing and this call; it is then passed over.
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode) || (S_ISLNK(st.st_mode) && links == Links::ToMatches && linkToMatch(path, namePart)))
            found.push_back({n, path});
    }
    return found;
}

// A bad name wins over whatever err says. The check of the directory may change errno, but err is
// a copy, so the caller's value comes back intact.
int dosOpenError(std::string_view dosName, int err) {
    if (badDosName(dosName) || hasWildcard(dosName)) return EINVAL;
    if (err != ENOENT) return err;
    std::string dir = directoryOf(resolveDosName(dosName));
    struct stat st{};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ENOTDIR;
    return err;
}

// Opening a file is where file work begins that may take long: what the program wrote
// before it is shown first.
int openDos(std::string_view dosName, int flags, unsigned mode) {
    beforeLongWork();
    // The host allows "*" and "?" in file names, so without this test a pattern could open or
    // create a file literally called "*.ANS".
    if (badDosName(dosName) || hasWildcard(dosName)) {
        errno = EINVAL;
        return -1;
    }
    int fd = openRegular(resolveDosName(dosName), flags, mode);
    if (fd < 0) {
        // DOS opens files, not directories or devices: those are refused as access.
        errno = errno == ENODEV ? EACCES : dosOpenError(dosName, errno);
        return -1;
    }
    return fd;
}

std::string notAFile(unsigned mode) {
    if (S_ISREG(mode)) return {};
    const char* what = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a FIFO"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : "something else";
    return std::string("is ") + what + ", not a file";
}

// False stands for any lstat failure, such as a directory that may not be searched. A dangling
// link counts as present, so resolveDosName keeps its spelling.
bool exists(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa{}, sb{};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sameFile(sa, sb);
}

int renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two mean the flag or the call is not supported. Any other error, EEXIST above all, is
    // the answer itself and must not reach the fallback.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace rename: a hard link cannot replace either.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    // The old name goes last, so the file has at least one name throughout.
    unlink(from.c_str());
    return 0;
}

int createTempBeside(const std::string& target, std::string& tempPath) {
    beforeLongWork();
    // For "ART/PIC.ANS" the template is "ART/.PIC.ANS.XXXXXX"; mkostemp overwrites the X's in
    // place, leaving the real name in tempPath. Being in the same directory keeps the later rename
    // on one file system.
    tempPath = besidePath(target, "." + lastPartOf(target) + ".XXXXXX");
    int fd = mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // The umask can be read just by setting it, hence the second call to restore it. mkostemp
    // makes the file private to its owner; with a umask of 022 it becomes 0644.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

int createNotedTempBeside(const std::string& target, std::string& tempPath, int& slot) {
    int fd = -1, err = 0;
    {
        // Held for this block only: a signal between making the file and noting it would leave the
        // file behind. errno is saved inside, as registering and releasing may change it.
        EndingSignalsHeld held;
        fd = createTempBeside(target, tempPath);
        err = errno;
        slot = fd < 0 ? -1 : registerTempFile(tempPath);
    }
    errno = err;
    return fd;
}

bool readToCtrlZ(int fd, const std::function<bool(std::string_view)>& text) {
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        std::string_view chunk(buf, static_cast<size_t>(n));
        // With no Ctrl-Z, substr takes the whole chunk. Otherwise the bytes before it are still
        // handed over, perhaps none, before reading stops. The view is good only during the call
        // to text, and a chunk may end in mid-line.
        size_t eof = chunk.find('\x1a');
        if (!text(chunk.substr(0, eof)) || eof != std::string_view::npos) return true;
    }
}

}  // namespace platform
