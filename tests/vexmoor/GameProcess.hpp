#pragma once
// The built game as a child process: started in a folder of its own with
// standard output and error captured in files, waited for with a time
// limit, killed if it is still running when the test ends. Also runs
// xdotool and reads its output.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace vexmoor::testing {

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

class GameProcess {
public:
    // Starts the game with the folder as its working directory; throws
    // std::runtime_error when it cannot be started.
    explicit GameProcess(const std::filesystem::path& folder);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // The exit status once the process ended within the limit; nothing
    // when it is still running (or ended by a signal: -signal).
    std::optional<int> waitExit(std::chrono::milliseconds limit);
    bool running();

    std::string out() const;
    std::string err() const;

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The file's whole content; empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);
// Whether xdotool is installed.
bool haveXdotool();
// Runs xdotool with the arguments (fixed words and numbers only): its
// standard output, or nothing when it fails.
std::optional<std::string> xdotool(const std::string& arguments);

} // namespace vexmoor::testing
