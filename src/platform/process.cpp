/*
 * Starts other programs with posix_spawn, waits for them through process descriptors and reads
 * /proc to find running executables. Both start functions build an argv over strings they own
 * until the spawn call returns, and hand back an error number instead of leaving it in errno. The
 * pid from startFedProcess can go to waitForExitCode, which first waits with a limit in
 * waitForProcessEnd and then collects the exit status with waitpid.
 */
#include "platform/process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

extern char** environ;

namespace vexa {

const std::filesystem::path& executableFile() {
    // The lambda runs on the first call only; a failed read is kept too, as an empty path, and is
    // not tried again.
    static const std::filesystem::path file = [] {
        std::error_code error;
        std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::filesystem::path() : path;
    }();
    return file;
}

unsigned currentProcessId() {
    return unsigned(getpid());
}

// The pointers lead into the strings' own storage, so owned must stay alive and unchanged for as
// long as the result is used.
std::vector<char*> argumentPointers(std::vector<std::string>& owned) {
    std::vector<char*> argv;
    for (std::string& arg : owned) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return argv;
}

int startProcess(const std::filesystem::path& exe, const std::vector<std::string>& args) {
    const std::string program = exe.string();
    std::vector<std::string> owned;
    owned.reserve(args.size() + 1);
    owned.push_back(program);
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv = argumentPointers(owned);
    // The log and the sockets are not close-on-exec everywhere: the new process gets none of them.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

int startFedProcess(const std::vector<std::string>& args, int input, int output, int& pid) {
    if (args.empty()) {
        return EINVAL;
    }
    std::vector<std::string> owned = args;
    std::vector<char*> argv = argumentPointers(owned);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they were added: the duplicates must come before the closing
    // step, which would otherwise close input and output when they are 3 or higher.
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, output, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // This process ignores SIGPIPE; the child should not inherit that.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The default set above takes effect only when this flag is given.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // On a failed start pid becomes -1, which waitForExitCode turns away; the EINVAL return above
    // leaves pid untouched.
    pid = error == 0 ? int(child) : -1;
    return error;
}

int waitForExitCode(int pid, int timeoutMs) {
    // A pid of 0 or below would make waitpid match a whole group of children, so it is refused
    // first. After a timeout the child is not reaped, and a later call can still collect it.
    if (pid <= 0 || waitForProcessEnd(unsigned(pid), timeoutMs) == ProcessWait::TimedOut) {
        return -1;
    }
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = ::waitpid(pid_t(pid), &status, 0);
    } while (reaped < 0 && errno == EINTR);
    if (reaped != pid_t(pid) || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

ProcessWait waitForProcessEnd(unsigned pid, int timeoutMs) {
    // The descriptor becomes readable when the process ends. Polling it does not reap, so it also
    // works for processes that are not children, and a child's status is left for waitpid.
    const int handle = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (handle < 0) {
        return ProcessWait::Ended;
    }
    pollfd wait{handle, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&wait, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    ::close(handle);
    return ready == 0 ? ProcessWait::TimedOut : ProcessWait::Ended;
}

int countOtherProcessesOf(const std::filesystem::path& exe) {
    const std::string self = std::to_string(getpid());
    int count = 0;
    // With an error code given, an unreadable /proc yields an empty range and a count of 0 instead
    // of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Process directories are named by digits alone: "1234" passes, "self" does not.
        if (name == self || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code linkError;
        const std::filesystem::path running = std::filesystem::read_symlink(entry.path() / "exe", linkError);
        // A link that cannot be read, as for a process of another user, is not counted.
        if (!linkError && running.native() == exe.native()) {
            ++count;
        }
    }
    return count;
}

void ignoreBrokenPipes() {
    ::signal(SIGPIPE, SIG_IGN);
}

std::string errorText(int error) {
    return std::strerror(error);
}

}  // namespace vexa
