// Programs and functions that tests run as child processes: started with
// their standard descriptors and current folder where the test wants them,
// waited for with or without a time limit, and killed. A child that is
// still running when its object ends is killed with SIGKILL, so that no
// test leaves processes behind. The status of an ended child is its exit
// status, or 128 + the signal that ended it, as a shell tells it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace child_process {

// A program with its arguments and where its standard descriptors lead.
// Unless said otherwise it inherits the test's descriptors, current folder
// and environment; a program named without a slash is looked for on PATH.
class TCommand {
public:
    explicit TCommand(std::vector<std::string> arguments) : FArguments(std::move(arguments)) {}

    // Standard input read from the file at path.
    TCommand& InputFrom(const std::string& path) { return Open(STDIN_FILENO, path, O_RDONLY); }
    // Standard input from one of the test's descriptors, such as a pipe's end.
    TCommand& InputFrom(int descriptor) { return Duplicate(STDIN_FILENO, descriptor); }
    // Standard output into the file at path, made afresh.
    TCommand& OutputTo(const std::string& path) { return Open(STDOUT_FILENO, path, kMadeAfresh); }
    TCommand& OutputTo(int descriptor) { return Duplicate(STDOUT_FILENO, descriptor); }
    // Standard error into the file at path, made afresh.
    TCommand& ErrorsTo(const std::string& path) { return Open(STDERR_FILENO, path, kMadeAfresh); }
    TCommand& InFolder(const std::string& folder) {
        FFolder = folder;
        return *this;
    }
    // The whole environment, as NAME=value entries.
    TCommand& WithEnvironment(std::vector<std::string> entries) {
        FEnvironment = std::move(entries);
        return *this;
    }

    // Starts the program; its process id, or -1 when it could not start.
    pid_t Spawn() const {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (const TRedirect& redirect : FRedirects) {
            if (redirect.Path.empty()) {
                posix_spawn_file_actions_adddup2(&actions, redirect.From, redirect.Target);
            } else {
                posix_spawn_file_actions_addopen(&actions, redirect.Target, redirect.Path.c_str(), redirect.Flags,
                                                 0644);
            }
        }
        if (!FFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, FFolder.c_str());
        std::vector<std::string> arguments = FArguments;
        std::vector<std::string> entries = FEnvironment.value_or(std::vector<std::string>());
        const std::vector<char*> argv = Pointers(arguments);
        const std::vector<char*> envp = Pointers(entries);
        char* const* environment = FEnvironment ? envp.data() : environ;
        pid_t pid = -1;
        if (argv.size() < 2 || posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    const std::string& Program() const { return FArguments.front(); }

private:
    static constexpr int kMadeAfresh = O_WRONLY | O_CREAT | O_TRUNC;

    struct TRedirect {
        int Target;
        std::string Path;  // a file to open, or empty for a descriptor to duplicate
        int Flags = 0;
        int From = -1;
    };

    TCommand& Open(int target, const std::string& path, int flags) {
        FRedirects.push_back({target, path, flags});
        return *this;
    }
    TCommand& Duplicate(int target, int descriptor) {
        FRedirects.push_back({target, "", 0, descriptor});
        return *this;
    }

    // The strings as the null-ended array of pointers that posix_spawn takes.
    static std::vector<char*> Pointers(std::vector<std::string>& strings) {
        std::vector<char*> pointers;
        pointers.reserve(strings.size() + 1);
        for (std::string& text : strings) pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    std::vector<std::string> FArguments;
    std::vector<TRedirect> FRedirects;
    std::string FFolder;
    std::optional<std::vector<std::string>> FEnvironment;
};

// The status of a wait(2) as a shell tells it: the exit status, or 128 + the signal.
inline int StatusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// One child process, started by the constructor.
class TChild {
public:
    explicit TChild(const TCommand& command) : FPid(command.Spawn()) {}
    // The function run in a forked copy of the test, which ends with status 0
    // when the function returns (std::_Exit, so that nothing of the test's
    // runs twice).
    static TChild Fork(const std::function<void()>& body) {
        TChild child;
        child.FPid = ::fork();
        if (child.FPid == 0) {
            body();
            std::_Exit(0);
        }
        return child;
    }
    ~TChild() {
        if (Running()) Kill(SIGKILL);
    }
    TChild(TChild&& other) noexcept
        : FPid(std::exchange(other.FPid, -1)), FStatus(std::exchange(other.FStatus, std::nullopt)) {}
    TChild& operator=(TChild&&) = delete;
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    bool Started() const { return FPid > 0; }
    pid_t Pid() const { return FPid; }

    bool Running() {
        if (!Started() || FStatus) return false;
        int status = 0;
        if (::waitpid(FPid, &status, WNOHANG) != FPid) return true;
        FStatus = StatusOf(status);
        return false;
    }

    // Waits for the end; the status, or -1 when the child never started.
    int Wait() {
        if (!Started()) return -1;
        if (!FStatus) {
            int status = 0;
            while (::waitpid(FPid, &status, 0) < 0) {
                if (errno != EINTR) return -1;
            }
            FStatus = StatusOf(status);
        }
        return *FStatus;
    }

    // Waits for the end at most for the limit, looking every 20 ms; the
    // status, or nothing when the child is still running (or never started).
    std::optional<int> Wait(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (Running() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return FStatus;
    }

    // Sends the signal and waits for the end.
    void Kill(int signal) {
        if (!Started() || FStatus) return;
        ::kill(FPid, signal);
        Wait();
    }

private:
    TChild() = default;

    pid_t FPid = -1;
    std::optional<int> FStatus;
};

// A shell command's status, and what it wrote on standard output.
struct TShellRun {
    int Status = -1;
    std::string Output;
};

// Runs the command line with /bin/sh to its end; status -1 when it could not
// be started or waited for.
inline TShellRun RunShell(const std::string& command) {
    TShellRun run;
    std::fflush(nullptr);  // the test's own buffered output is written once, before the child's
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char block[4096];
    for (std::size_t got = 0; (got = std::fread(block, 1, sizeof block, pipe)) > 0;) run.Output.append(block, got);
    const int status = ::pclose(pipe);
    if (status != -1) run.Status = StatusOf(status);
    return run;
}

// Runs the command to its end; its status, or -1 when it could not start.
inline int Run(const TCommand& command) { return TChild(command).Wait(); }

// Runs the function in a forked copy of the test to its end; its status.
inline int RunForked(const std::function<void()>& body) { return TChild::Fork(body).Wait(); }

}  // namespace child_process
