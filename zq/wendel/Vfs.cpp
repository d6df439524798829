/*
 * Maps relative names onto real files below a list of mounted directories and keeps one current
 * folder for the whole program. A lookup normalizes the name, tries the mounts in the order they
 * were added, then the fallback for the default font face. An accepted name yields a VfsFile even
 * when no file is there, so callers learn of a missing file from exists or from a null openRead.
 * The current folder is created on first use.
 */
#include "zq/wendel/Vfs.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include "zq/wendel/WendelException.hpp"

namespace zq::wendel {

namespace {

// The bytes of one real file.
class FileStream : public zq::image::InputStream {
public:
    explicit FileStream(const std::filesystem::path& path) : in_(path, std::ios::binary) {}
    bool isOpen() const { return in_.is_open(); }

    std::vector<std::uint8_t> readAll() override {
        // The extra parentheses keep this from being parsed as a function declaration. The stream
        // is read to its end, so a second call gives no bytes.
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in_)), std::istreambuf_iterator<char>());
        if (in_.bad()) throwWendelException("Could not read a file of the GUI file system");
        return bytes;
    }
    void close() override { in_.close(); }

private:
    std::ifstream in_;
};

// The default font face is proprietary and not shipped: DejaVu Sans, from
// Debian's fonts-dejavu-core, stands in for it when no mount holds one.
constexpr std::string_view defaultFace = "verdana.ttf";
constexpr const char* defaultFaceStandIn = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::shared_ptr<VirtualFolder>& current() {
    static std::shared_ptr<VirtualFolder> folder;
    return folder;
}

} // namespace

std::string normalizeVfsName(std::string_view path) {
    if (path.empty()) throwWendelException("The GUI file system has no file with an empty name");
    if (path.find('\0') != std::string_view::npos)
        throwWendelException("The GUI file system refuses a name with a NUL character");
    if (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'))
        throwWendelException("The GUI file system refuses the absolute name '{}'", path);
    std::string out;
    std::size_t i = 0;
    // Both kinds of slash separate, and empty or '.' segments vanish: 'gui\./a//b.png' becomes
    // 'gui/a/b.png'. A '..' segment is refused even where 'a/../b' would stay inside the root.
    while (i <= path.size()) {
        std::size_t end = path.find_first_of("/\\", i);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(i, end - i);
        if (segment == "..")
            throwWendelException("The GUI file system refuses the name '{}' that leaves its root", path);
        if (!segment.empty() && segment != ".") {
            if (!out.empty()) out += '/';
            out += segment;
        }
        i = end + 1;
    }
    if (out.empty()) throwWendelException("The GUI file system has no file named '{}'", path);
    return out;
}

VfsFile::VfsFile(std::string name, std::filesystem::path realPath)
    : name_(std::move(name)),
      realPath_(std::move(realPath)) {}

bool VfsFile::exists() const {
    std::error_code error;
    // The error_code overload reports failure as false instead of throwing.
    return !realPath_.empty() && std::filesystem::is_regular_file(realPath_, error);
}

std::unique_ptr<zq::image::InputStream> VfsFile::openRead() {
    if (!exists()) return nullptr;
    auto stream = std::make_unique<FileStream>(realPath_);
    if (!stream->isOpen()) return nullptr;
    return stream;
}

VirtualFolder::VirtualFolder(std::string name) : name_(std::move(name)) {}

void VirtualFolder::mount(const std::filesystem::path& directory) {
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error))
        throwWendelException("Cannot mount '{}' into the GUI file system: no such directory", directory.string());
    mounts_.push_back(directory);
}

std::shared_ptr<zq::image::FileEntry> VirtualFolder::lookup(std::string_view path) { return find(path); }

std::shared_ptr<VfsFile> VirtualFolder::find(std::string_view path) const {
    std::string name = normalizeVfsName(path);
    for (const auto& directory : mounts_) {
        auto file = std::make_shared<VfsFile>(name, directory / name);
        if (file->exists()) return file;
    }
    if (name == defaultFace) {
        auto standIn = std::make_shared<VfsFile>(name, defaultFaceStandIn);
        if (standIn->exists()) return standIn;
    }
    // A miss still names a place in the first mount, or has an empty path when there are no
    // mounts, which exists treats as absent.
    return std::make_shared<VfsFile>(name, mounts_.empty() ? std::filesystem::path() : mounts_.front() / name);
}

std::shared_ptr<VirtualFolder> vfs() {
    // The working directory is mounted only if nothing has created a folder earlier; a mount call
    // made first therefore keeps it out.
    if (!current()) resetVfs(".");
    return current();
}

// Holders of the previous folder keep it, with its mounts; only later vfs calls see the new, empty
// one.
void createVfs() { current() = std::make_shared<VirtualFolder>("wendel"); }

void resetVfs(const std::filesystem::path& path) {
    createVfs();
    mount(path);
}

void mount(const std::filesystem::path& path) {
    if (!current()) createVfs();
    current()->mount(path);
}

} // namespace zq::wendel
