#include "Packview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "ArtText.h"
#include "Ascii.h"
#include "Cp437.h"
#include "DosFiles.h"
#include "ErrorReport.h"
#include "HostFiles.h"
#include "Keyboard.h"
#include "Machine.h"
#include "PackReader.h"
#include "ReadLine.h"
#include "Sauce.h"
#include "TempFiles.h"

namespace packview {

namespace {

constexpr uint8_t Enter = 13;
constexpr uint8_t PauseMarker = '@';
constexpr uint8_t CtrlZ = 0x1A;  // a screen's art text ends at its first

enum class ErrorKind { PackNotFound, PackCorrupt, OutOfRoom };

struct Viewer {
    bool decompile = false;
    PackReader pack;
    std::bitset<256> acceptedKeys;
};

// The decompiled file is written under a temporary name beside its final one, so that a
// full disk never leaves a cut copy in place of a file that was already there.
struct OutputFile {
    int fd = -1;
    std::string temp;
    std::string name;
    bool existed = false;
    int tempSlot = -1;  // an ending signal removes the temporary file while it is ours
};

void say(std::string_view text) { platform::machine().screen().write(text); }

// An entry's name as stored: a control code in it (BS, CR) shows its glyph instead of
// moving the cursor.
void sayName(std::string_view name) {
    platform::Screen& screen = platform::machine().screen();
    platform::Screen::Batch piece(screen);
    for (unsigned char c : name) screen.glyph(c);
}

void sayLine(std::string_view text) {
    say(text);
    platform::machine().screen().lineEnd();
}

[[noreturn]] void errorExit(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::PackNotFound: sayLine("VELDRA.PAC not found"); break;
    case ErrorKind::PackCorrupt: sayLine("VELDRA.PAC cut short/corrupted"); break;
    case ErrorKind::OutOfRoom: sayLine("Out of Room"); break;
    }
    platform::endProgram(1);
}

// A pack that is there but cannot be read is named for what it is: "not found" would send
// the user looking for a file that is there.
[[noreturn]] void packUnreadable(const PackReader& pack) {
    std::string what = pack.refusedMode ? platform::notAFile(pack.refusedMode)
                                         : "cannot be read (" + platform::dosErrorText(pack.systemError) + ")";
    sayLine(std::string(PackFileName) + " " + what);
    platform::endProgram(1);
}

[[noreturn]] void generalFailure(int errnoValue, std::string_view position) {
    platform::runtimeError(platform::dosErrorNumber(errnoValue), position);
}

void checkPack(const Viewer& v, PackResult result, std::string_view position) {
    switch (result) {
    case PackResult::Ok: return;
    case PackResult::PackNotFound: errorExit(ErrorKind::PackNotFound);
    case PackResult::PackCorrupt: errorExit(ErrorKind::PackCorrupt);
    case PackResult::SystemError: generalFailure(v.pack.systemError, position);
    case PackResult::PackUnreadable: packUnreadable(v.pack);
    }
}

// One key; a key without a character counts once.
void waitForKey() {
    if (platform::machine().readKey() == 0) platform::machine().readKey();
}

// A pause wants a fresh Enter: keys typed ahead are thrown away, and each key without
// a character among them is answered with "No!".
void pauseForEnter() {
    platform::Machine& m = platform::machine();
    while (m.keyWaiting())
        if (m.readKey() == 0) say("No!");
    while (m.readKey() != Enter) {
    }
}

// A screen is shown as anstype shows its file: nothing from its first Ctrl-Z or its SAUCE
// trailer on, each LF a line end when there is no CR before that point, and the blink bit
// as a bright background where its record says it was drawn with iCE colours.
void showEntry(Viewer& v, int record) {
    platform::ArtTextMeasure measure;
    std::string tail;  // the entry's last bytes, where its record would be
    uint64_t seen = 0;
    PackResult result = visitEntryData(v.pack, record, [&](const uint8_t* data, size_t count) {
        std::string_view piece(reinterpret_cast<const char*>(data), count);
        measure.feed(piece);
        tail.append(piece);
        seen += count;
        if (tail.size() > 2 * platform::SauceLongestTrailer) tail.erase(0, tail.size() - platform::SauceLongestTrailer);
        return true;
    });
    const platform::ArtText art = measure.text();
    const bool converted = art.converted;
    uint64_t textLeft = art.length;
    // A cut entry is reported once what came before the cut is shown.
    if (result != PackResult::PackCorrupt) checkPack(v, result, "showEntry");
    auto sauce = result == PackResult::Ok ? platform::findSauce(tail, seen - tail.size()) : std::nullopt;
    platform::machine().screen().setBrightBackgrounds(sauce && sauce->iceColours());

    platform::AnsiConsole& con = platform::machine().console();
    result = visitEntryData(v.pack, record, [&](const uint8_t* data, size_t count) {
        const char* text = reinterpret_cast<const char*>(data);
        if (textLeft == 0) return false;
        if (count > textLeft) count = static_cast<size_t>(textLeft);
        textLeft -= count;
        for (size_t i = 0; i < count;) {
            if (data[i] == CtrlZ) return false;
            if (data[i] == PauseMarker) {
                pauseForEnter();
                ++i;
                continue;
            }
            // The bytes up to the next pause or the text's end go to the console in one write.
            size_t run = i;
            while (run < count && data[run] != PauseMarker && data[run] != CtrlZ) ++run;
            platform::typeArtText(con, std::string_view(text + i, run - i), converted);
            i = run;
        }
        return true;
    });
    checkPack(v, result, "showEntry");
}

// The temporary file is gone from the disk and from the signal handler's list.
void removeTemp(OutputFile& out) {
    ::unlink(out.temp.c_str());
    platform::forgetTempFile(out.tempSlot);
}

// A cut file stays as far as it got, unless it would take the place of one that was
// there before: then the old one is kept. Either way standard error says which.
void abandonOutput(OutputFile& out, std::string_view why) {
    ::close(out.fd);
    out.fd = -1;
    const std::string name = platform::lastPartOf(out.name);
    if (out.existed || ::rename(out.temp.c_str(), out.name.c_str()) != 0) {
        ::unlink(out.temp.c_str());
        platform::noteForStderr("packview: " + name + " was not written (" + std::string(why) +
                                (out.existed ? "); the file there is as it was" : ")"));
    } else {
        platform::noteForStderr("packview: " + name + " is incomplete (" + std::string(why) + ")");
    }
    platform::forgetTempFile(out.tempSlot);
}

OutputFile createOutput(const std::string& name) {
    OutputFile out;
    // As on DOS, a file whose name differs only in letter case is the one replaced.
    out.name = platform::resolveDosName(name);
    struct stat st {};
    out.existed = ::lstat(out.name.c_str(), &st) == 0;
    // DOS would not create over a read-only file; a rename into its place would.
    if (out.existed && S_ISREG(st.st_mode) && ((st.st_mode & S_IWUSR) == 0 || ::access(out.name.c_str(), W_OK) != 0))
        generalFailure(EACCES, "emitEntry");
    out.fd = platform::createNotedTempBeside(out.name, out.temp, out.tempSlot);
    if (out.fd < 0) generalFailure(errno, "emitEntry");
    return out;
}

// A full disk (or quota, or file size limit) is a short write, the error exit
// OutOfRoom; anything else the system refuses a general failure.
void writeBytes(OutputFile& out, const uint8_t* data, size_t count) {
    int err = platform::writeAll(out.fd, std::string_view(reinterpret_cast<const char*>(data), count));
    if (err == 0) return;
    abandonOutput(out, platform::dosErrorText(err));
    if (err == ENOSPC || err == EDQUOT || err == EFBIG) errorExit(ErrorKind::OutOfRoom);
    generalFailure(err, "emitEntry");
}

void writeEntry(Viewer& v, int record) {
    // A record the reader refuses unread gets no file at all.
    if (!inLayout(packRecord(v.pack, record))) errorExit(ErrorKind::PackCorrupt);
    std::string name = platform::cp437ToUtf8(entryName(packRecord(v.pack, record))) + ".ANS";
    OutputFile out = createOutput(name);
    // Whole blocks of chunks, each written as it comes: what came before a cut stays in
    // the file, as far as it got.
    PackResult result =
        readEntryBlocks(v.pack, record, [&](const uint8_t* data, size_t count) { writeBytes(out, data, count); });
    if (result != PackResult::Ok) {
        abandonOutput(out, result == PackResult::PackCorrupt ? "the pack is cut short"
                                                             : platform::dosErrorText(v.pack.systemError));
        checkPack(v, result, "emitEntry");
    }
    if (::close(out.fd) != 0) {
        int err = errno;
        out.fd = -1;
        removeTemp(out);
        platform::noteForStderr("packview: " + platform::lastPartOf(out.name) + " was not written (" +
                                platform::dosErrorText(err) + ")");
        if (err == ENOSPC || err == EDQUOT) errorExit(ErrorKind::OutOfRoom);
        generalFailure(err, "emitEntry");
    }
    if (::rename(out.temp.c_str(), out.name.c_str()) != 0) {
        int err = errno;
        removeTemp(out);
        generalFailure(err, "emitEntry");
    }
    platform::forgetTempFile(out.tempSlot);
}

void emitEntry(Viewer& v, int record) {
    if (v.decompile)
        writeEntry(v, record);
    else
        showEntry(v, record);
}

void decompileLoop(Viewer& v) {
    for (int i = 1; i <= v.pack.recordCount - 1; ++i) {
        std::string name = entryName(packRecord(v.pack, i));
        say("Writting ");
        sayName(name);
        say(" ... ");
        if (!isPlainFileName(name)) {
            sayLine("Skipped: not a plain file name.");
            continue;
        }
        emitEntry(v, i);
        sayLine("Done.");
    }
    sayLine("Decompiled!");
}

void viewLoop(Viewer& v) {
    platform::Machine& m = platform::machine();
    const int records = v.pack.recordCount;
    for (;;) {
        emitEntry(v, 1);
        uint8_t key;
        do key = m.readKey();
        while (!v.acceptedKeys.test(key));
        for (int i = 2; i <= records - 1; ++i) {
            if (packRecord(v.pack, i).hotKey != key) continue;
            emitEntry(v, i);
            waitForKey();
        }
        // With no entries the end marker stands in as record 1.
        if (key == packRecord(v.pack, 1).hotKey) return;
    }
}

}  // namespace

std::string decompilePassword() {
    const char* set = std::getenv("PACKVIEW_PASSWORD");
    if (!set || !*set) return DefaultPassword;
    // The setting is UTF-8 text; the typed line is CP437 as the keyboard gives it, so the
    // setting goes through the same decoding.
    platform::KeyDecoder decoder;
    bool untypeable = false;
    decoder.onRefused = [&] { untypeable = true; };
    decoder.feed(set, 0);
    decoder.expire(UINT64_MAX / 2);
    std::string codes;
    while (decoder.keyWaiting() && codes.size() < 255) codes.push_back(static_cast<char>(decoder.nextKey()));
    // A character that no key gives: the setting cannot be typed, and none matches it.
    return untypeable ? std::string() : codes;
}

int findSwitch(const std::vector<std::string>& params, std::string_view switchName) {
    int found = 0;
    for (size_t i = 0; i < params.size(); ++i) {
        std::string p = platform::asciiUpper(params[i]);
        if (p.size() == switchName.size() + 1 && (p[0] == '/' || p[0] == '-') && p.substr(1) == switchName)
            found = static_cast<int>(i + 1);
    }
    return found;
}

std::vector<std::string> splitParameters(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    for (const std::string& arg : args) {
        std::string word;
        for (unsigned char c : arg) {
            if (c > 32) {
                word.push_back(static_cast<char>(c));
            } else if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
        }
        if (!word.empty()) words.push_back(word);
    }
    return words;
}

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

int packviewMain(const std::vector<std::string>& args) {
    Viewer v;
    v.decompile = findSwitch(splitParameters(args), "DECOMPILE") == 1;

    sayLine("Compiled Pack Viewer v1.00");
    sayLine("Coded by the VELDRA tool kit crew");
    sayLine("Screens drawn by the artists of VELDRA");
    sayLine("");
    say("Push Enter to Continue: ");

    platform::Machine& m = platform::machine();
    if (!v.decompile) {
        for (;;) {
            uint8_t key = m.readKey();
            if (key == Enter) break;
            if (key == 0) m.readKey();
        }
    } else {
        platform::LineInput typed = platform::readLine(255, false);
        // Ctrl+C gives up on the password: that is a wrong one.
        if (typed.ctrlCTyped) m.screen().lineEnd();
        const std::string password = decompilePassword();
        if (typed.ctrlCTyped || password.empty() || typed.text != password) v.decompile = false;
    }

    checkPack(v, openPack(v.pack, platform::resolveDosName(PackFileName)), "openPack");
    checkPack(v, readPackHead(v.pack), "readPackHead");
    for (int i = 1; i <= v.pack.recordCount; ++i) v.acceptedKeys.set(packRecord(v.pack, i).hotKey);

    if (v.decompile)
        decompileLoop(v);
    else
        viewLoop(v);

    closePack(v.pack);
    return 0;
}

}  // namespace packview
