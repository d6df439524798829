#pragma once
// The GUI's virtual file system: a root folder named "wendel" into which
// real directories are mounted. Fonts, style images and config files are
// looked up in it by relative name; "./name" and "name" are the same file.
// A name is searched in the mounted directories in mount order and the
// first that holds it wins. Lookups stay inside the mounted directories: an
// absolute name or one with a ".." segment throws WendelException.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zq/image/FileSystem.hpp"

namespace zq::wendel {

// One name looked up in a VirtualFolder: the real file it resolved to (in
// the first mounted directory that holds it, else in the first mount), or
// no file at all when nothing is mounted.
class VfsFile : public zq::image::FileEntry {
public:
    VfsFile(std::string name, std::filesystem::path realPath);

    // The normalized name ("./a/b.cfg" gives "a/b.cfg").
    const std::string& name() const { return name_; }
    // The real path; empty when nothing was mounted.
    const std::filesystem::path& realPath() const { return realPath_; }

    // A regular file (or a link to one) exists at the real path.
    bool exists() const override;
    // A stream over the file, or null when it cannot be opened.
    std::unique_ptr<zq::image::InputStream> openRead() override;

private:
    std::string name_;
    std::filesystem::path realPath_;
};

// A linked virtual folder: a name and the real directories mounted into it.
class VirtualFolder : public zq::image::FileSystem {
public:
    explicit VirtualFolder(std::string name);

    const std::string& name() const { return name_; }
    // Mounts an existing real directory (a missing one is not created: it
    // throws WendelException). Directories mounted earlier are searched first.
    void mount(const std::filesystem::path& directory);
    const std::vector<std::filesystem::path>& mounts() const { return mounts_; }

    // The entry of a relative name (always non-null; test exists()). Throws
    // WendelException for an empty or absolute name or a ".." segment.
    std::shared_ptr<zq::image::FileEntry> lookup(std::string_view path) override;
    // The same, typed.
    std::shared_ptr<VfsFile> find(std::string_view path) const;

private:
    std::string name_;
    std::vector<std::filesystem::path> mounts_;
};

// The GUI's file system; on first use resetVfs(".") (the working directory).
std::shared_ptr<VirtualFolder> vfs();
// Drops the old file system and makes an empty folder "wendel" the new one.
void createVfs();
// createVfs, then mount(path).
void resetVfs(const std::filesystem::path& path);
// Mounts a real directory into the GUI's file system (see VirtualFolder::mount).
void mount(const std::filesystem::path& path);

// The relative name with "." segments dropped and separators ("/" or "\")
// made single "/"; throws WendelException for an empty name, an absolute
// name, a drive name ("C:"), a ".." segment or a NUL character.
std::string normalizeVfsName(std::string_view path);

} // namespace zq::wendel
