// A small disk of its own for one test: a tmpfs mounted on a fresh folder, so that a
// full disk and a read-only folder are real ones (ENOSPC, EROFS), for root too. Mounting
// needs root (or the right to mount); without it the test says why and skips.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

class SmallDisk {
public:
    // kilobytes: the disk's size, rounded up to whole pages by the kernel.
    explicit SmallDisk(int kilobytes) {
        char tmpl[] = "/tmp/kit-disk.XXXXXX";
        if (!mkdtemp(tmpl)) {
            why_ = std::string("no folder to mount on: ") + std::strerror(errno);
            return;
        }
        path_ = tmpl;
        std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0777";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_ = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
            ::rmdir(path_.c_str());
            path_.clear();
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty()) ::rmdir(path_.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ready() const { return mounted_; }
    const std::string& whyNot() const { return why_; }
    const std::string& path() const { return path_; }

    // Fills what room is left with one file of that name, so the next write finds the disk full.
    void fill(const std::string& name = "FILLER") const {
        std::ofstream out(path_ + "/" + name, std::ios::binary);
        std::string block(4096, 'f');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    // The disk becomes read-only, as a folder the program may not write to.
    bool makeReadOnly() const {
        return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    std::string path_;
    std::string why_;
    bool mounted_ = false;
};
