// A temporary folder for one test, removed with everything in it afterwards. By default
// it is also the test's current directory while it lives; ScratchDir(ScratchDir::Stay)
// leaves the current directory alone.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// Makes a uniquely named folder on construction and deletes it on destruction, changing the
// process's current directory in between unless told to stay. Both public constructors hand over
// to the private one, which does the work. The members path(), operator/ and files() start from
// root, while the static helpers take a name as it is given. A bare name therefore reaches this
// folder only while it is the current directory.
struct ScratchDir {
    std::filesystem::path root;
    std::filesystem::path oldCwd;
    bool entered = true;

    enum StayWhereYouAre { Stay };
    ScratchDir() : ScratchDir(true) {}
    explicit ScratchDir(StayWhereYouAre) : ScratchDir(false) {}
    ~ScratchDir() {
        // Goes back first, or the process would be left standing in a deleted directory.
        if (entered) std::filesystem::current_path(oldCwd);
        std::error_code ec;
        // A test may have taken the owner's rights off the folder, and without them its entries
        // could not be listed or removed. Errors go to ec, since a destructor must not throw over
        // a failed cleanup.
        std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string path() const { return root.string(); }
    std::filesystem::path operator/(const std::string& name) const { return root / name; }
    // The names in the folder, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(root)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    static void write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool exists(const std::string& name) {
        std::error_code ec;
        // symlink_status() looks at the link itself, so a link whose target is gone still counts
        // as existing.
        return std::filesystem::exists(std::filesystem::symlink_status(name, ec));
    }
    // The names in a directory, sorted, directories marked with a trailing "/".
    static std::string list(const std::string& dir = ".") {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string() + (e.is_directory() ? "/" : ""));
        std::sort(names.begin(), names.end());
        std::string out;
        for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
        return out;
    }
    // Every path below a directory, sorted, directories marked with a trailing "/".
    static std::string tree(const std::string& dir = ".") {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            names.push_back(std::filesystem::relative(e.path(), dir).string() + (e.is_directory() ? "/" : ""));
        std::sort(names.begin(), names.end());
        std::string out;
        for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
        return out;
    }

private:
    explicit ScratchDir(bool enter) : entered(enter) {
        oldCwd = std::filesystem::current_path();
        std::string tmpl = (std::filesystem::temp_directory_path() / "kitdos.XXXXXX").string();
        // mkdtemp() overwrites the six X's in place, so tmpl holds the real folder name only after
        // this call.
        if (!mkdtemp(tmpl.data())) std::abort();
        root = tmpl;
        if (entered) std::filesystem::current_path(root);
    }
};
