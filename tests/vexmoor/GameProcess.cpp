/*
 * Starts the game in a given folder, follows it until it exits, and reads back what it wrote.
 * Output goes to files rather than pipes, so the game cannot block on a full pipe and a test can
 * look at the text while it runs. running() is where a finished process is collected and its
 * status stored; waitExit() and the destructor both build on it. The xdotool helpers go through
 * the shell and turn failure into an empty optional.
 */
#include "tests/vexmoor/GameProcess.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace vexmoor::testing {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexmoor-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempFolder::write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
}

GameProcess::GameProcess(const std::filesystem::path& folder) : folder_(folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, (folder / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (folder / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = ZQ_VEXMOOR_EXE;
    std::vector<char*> argv{program.data(), nullptr};
    // posix_spawn returns the error number itself instead of setting errno.
    const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + program);
}

GameProcess::~GameProcess() {
    // running() has just found the process uncollected, so pid_ cannot have been reused for
    // another process when it is killed. The wait then removes the zombie.
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool GameProcess::running() {
    // A process can be collected only once; later calls must answer from the stored status.
    if (status_) return false;
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) != pid_) return true;
    // Exit code 3 is stored as 3, death by SIGKILL as -9.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    return false;
}

std::optional<int> GameProcess::waitExit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The process is checked before the clock, so a limit of zero still polls once.
    while (running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return status_;
}

std::string GameProcess::out() const { return readFile(folder_ / "stdout.txt"); }
std::string GameProcess::err() const { return readFile(folder_ / "stderr.txt"); }

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // For a file that did not open this inserts nothing, which leaves the result empty.
    text << in.rdbuf();
    return text.str();
}

bool haveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

std::optional<std::string> xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    // pclose waits for the command and returns its status; on anything but 0 the output already
    // read is dropped.
    if (pclose(pipe) != 0) return std::nullopt;
    return output;
}

} // namespace vexmoor::testing
