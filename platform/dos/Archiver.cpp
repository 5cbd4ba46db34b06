#include "Archiver.h"

#include <zip.h>

#include <csignal>

#include "TempFiles.h"

namespace platform {

namespace {

std::string zipComplaint(zip_t* za) { return zip_error_strerror(zip_get_error(za)); }

// A leading dot starts a name, not an extension.
bool hasExtension(std::string_view lastPart) {
    size_t dot = lastPart.rfind('.');
    return dot != std::string_view::npos && dot != 0;
}

int endingSignalPending(zip_t*, void*) {
    sigset_t pending;
    if (sigpending(&pending) != 0) return 0;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        if (sigismember(&pending, sig) == 1) return 1;
    return 0;
}

}  // namespace

std::string archiveNameFor(std::string_view dosName) {
    std::string name(dosName);
    size_t cut = name.find_last_of("\\/:");
    if (!hasExtension(std::string_view(name).substr(cut == std::string::npos ? 0 : cut + 1))) name += ".ZIP";
    return name;
}

std::string archivePathFor(std::string_view dosName) {
    std::string path = resolveDosName(dosName);
    if (path.empty() || path.back() == '/') return {};
    std::string last = lastPartOf(path);
    if (last == "." || last == "..") return {};
    if (!hasExtension(last)) {
        path += ".ZIP";
        // The name with .ZIP may itself exist in another letter case.
        path = resolveDosName(path);
    }
    return path;
}

ArchiveResult addToArchive(const std::string& archivePath, const std::vector<FoundFile>& files) {
    ArchiveResult result;
    // The archive never takes itself in.
    std::vector<const FoundFile*> toAdd;
    for (const FoundFile& f : files)
        if (!sameFile(archivePath, f.path)) toAdd.push_back(&f);
    if (toAdd.empty()) {
        result.complaint = "Nothing to do!";
        return result;
    }

    int err = 0;
    zip_t* za = zip_open(archivePath.c_str(), ZIP_CREATE, &err);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        result.complaint = std::string("Cannot open archive ") + archivePath + ": " + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return result;
    }
    for (const FoundFile* f : toAdd) {
        zip_source_t* src = zip_source_file(za, f->path.c_str(), 0, -1);
        zip_int64_t index = src ? zip_file_add(za, f->name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS) : -1;
        if (index < 0) {
            if (src) zip_source_free(src);
            result.complaint = f->name + ": " + zipComplaint(za);
            zip_discard(za);
            return result;
        }
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
        result.added.push_back(f->name);
    }
    // Every file is read here, into a temporary file that becomes the archive only whole.
    // An ending signal waits meanwhile and cancels the write, so that the archiver removes
    // its temporary file before the signal ends the program.
    platform::EndingSignalsHeld held;
    zip_register_cancel_callback_with_state(za, endingSignalPending, nullptr, nullptr);
    if (zip_close(za) != 0) {
        result.complaint = zipComplaint(za);
        zip_discard(za);
        result.added.clear();
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace platform
