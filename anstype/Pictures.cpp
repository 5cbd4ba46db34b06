#include "Pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>

#include "DosFiles.h"
#include "Picture.h"
#include "PictureMachine.h"
#include "Sauce.h"
#include "ShownName.h"
#include "TempFiles.h"

namespace anstype {

namespace {

// What the file's record asks for, with the command line's say over it.
struct Look {
    platform::PictureStyle style;
    platform::PcFontName font = platform::PcFontName::Vga;
};

Look lookOf(const std::string& file, const std::optional<platform::Sauce>& sauce, const PictureOptions& options) {
    using platform::Sauce;
    Look look;
    look.style.scale = options.scale;
    look.style.cellWidth = options.fontWidth.value_or(
        sauce && sauce->letterSpacing() == Sauce::LetterSpacing::NinePixels ? 9 : 8);
    look.style.aspect = options.aspect.value_or(sauce && sauce->aspect() == Sauce::Aspect::Stretched);
    std::string name = options.font ? *options.font : sauce ? sauce->fontName : "";
    bool known = true;
    look.font = platform::pcFontNamed(name, known);
    if (!known)
        std::fprintf(stderr, "anstype: %s: no font \"%s\" here; drawn in IBM VGA\n", platform::shownName(file).c_str(),
                     platform::shownName(name).c_str());
    return look;
}

// The rows the file draws: a run on a screen that shows nothing.
bool countRows(const std::string& file, int columns, const TypeArt& type, uint64_t& rows) {
    platform::PictureMachine counter(columns);
    platform::installMachine(&counter);
    bool ok = type(file, counter);
    platform::installMachine(nullptr);
    rows = counter.screen().rowsReached();
    return ok;
}

// Where a PNG goes: a file beside its name, renamed into place once whole, or standard output.
class Output {
public:
    explicit Output(std::string name) : name_(std::move(name)) {}
    ~Output() { discard(); }
    const std::string& name() const { return name_; }

    // False with errno set when it cannot be made.
    bool open() {
        if (name_ == "-") {
            fd_ = STDOUT_FILENO;
            return true;
        }
        size_t slash = name_.rfind('/');
        std::string dir = slash == std::string::npos ? "" : name_.substr(0, slash + 1);
        temp_ = dir + ".anstype-png.XXXXXX";
        platform::EndingSignalsHeld held;  // made and noted in one step
        fd_ = mkstemp(temp_.data());
        if (fd_ < 0) {
            temp_.clear();
            return false;
        }
        slot_ = platform::registerTempFile(temp_);
        // mkstemp makes it private; a picture is as readable as any new file.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd_, 0666 & ~mask);
        return true;
    }
    int fd() const { return fd_; }

    // Puts the whole PNG in place; false with errno set when it cannot.
    bool keep() {
        if (temp_.empty()) return true;
        if (close(fd_) != 0 || rename(temp_.c_str(), name_.c_str()) != 0) {
            int err = errno;
            discard();
            errno = err;
            return false;
        }
        fd_ = -1;
        temp_.clear();
        platform::forgetTempFile(slot_);
        return true;
    }

private:
    void discard() {
        if (temp_.empty()) return;
        if (fd_ >= 0) close(fd_);
        unlink(temp_.c_str());
        platform::forgetTempFile(slot_);
        temp_.clear();
        fd_ = -1;
    }

    std::string name_;
    std::string temp_;
    int fd_ = -1;
    int slot_ = -1;
};

}  // namespace

bool readRecord(const std::string& file, std::optional<platform::Sauce>& sauce, const Report& report) {
    if (platform::readSauceOf(file, sauce)) return true;
    report(file, errno);
    return false;
}

int drawPictures(const std::vector<std::string>& files, const PictureOptions& options, const ColumnsOf& columnsOf,
                 const TypeArt& type, const Report& report) {
    platform::removeTempFilesAtEndingSignals();
    // A write past the file size limit then fails with EFBIG, which is reported, instead of
    // ending the program with its temporary file left.
    signal(SIGXFSZ, SIG_IGN);
    std::map<platform::PcFontName, platform::PcFont> fonts;
    int status = 0;
    for (const std::string& file : files) {
        std::optional<platform::Sauce> sauce;
        if (!readRecord(file, sauce, report)) {
            status = 1;
            continue;
        }
        Look look = lookOf(file, sauce, options);
        if (!fonts.contains(look.font)) {
            platform::PcFont font;
            std::string why;
            if (!platform::loadPcFont(platform::pcFontFile(look.font), font, why)) {
                std::fprintf(stderr, "anstype: %s\n", platform::shownName(why).c_str());
                return 1;  // no other file can be drawn either
            }
            fonts[look.font] = std::move(font);
        }
        platform::PcFont& font = fonts[look.font];
        const int columns = columnsOf(file);
        uint64_t rows = 0;
        if (!countRows(file, columns, type, rows)) {
            report(file, errno);
            status = 1;
            continue;
        }
        if (platform::pictureHeight(font, look.style, rows) > platform::MaxHeight) {
            std::fprintf(stderr, "anstype: %s: %llu rows are too tall for a PNG\n", platform::shownName(file).c_str(),
                         static_cast<unsigned long long>(rows));
            status = 1;
            continue;
        }
        Output out(options.output.empty() ? platform::resolveDosName(file) + ".png" : options.output);
        if (!out.open()) {
            report(out.name(), errno);
            status = 1;
            continue;
        }
        platform::PicturePresenter picture(font, look.style, rows, columns, out.fd());
        platform::PictureMachine drawer(columns, &picture);
        platform::installMachine(&drawer);
        bool read = type(file, drawer);
        int readError = errno;
        platform::installMachine(nullptr);
        if (!read) {
            report(file, readError);
            status = 1;
            continue;
        }
        drawer.finish();
        if (!picture.ok() || !out.keep()) {
            report(out.name(), picture.ok() ? errno : picture.error());
            status = 1;
        }
    }
    return status;
}

}  // namespace anstype
