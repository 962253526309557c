/*
 * Runs a program through posix_spawn and polls until it ends or its time is up. runChild prepares
 * the redirections, signal state and process group, then hands the pid to waitFor, which relies on
 * that group to kill the child together with its descendants still in it. The other functions
 * supply an environment to pass on and a fresh folder.
 */
#include "platform/child_process.h"

#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace vexa {
namespace {

// Reaps pid, killing its group at the deadline; the end as the child's status tells it.
ChildEnd waitFor(pid_t pid, double timeoutSeconds) {
    ChildEnd end;
    end.started = true;
    // A steady clock keeps the limit unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            end.timedOut = true;
            // A negative pid addresses the whole process group, whose number equals the child's
            // pid because of the spawn flags in runChild. The blocking wait afterwards reaps the
            // child and leaves no zombie.
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) {
        end.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}

}  // namespace

ChildEnd runChild(const std::vector<std::string>& argv, const ChildOptions& options, double timeoutSeconds) {
    if (argv.empty()) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order added. The files are opened before the change of folder, so
    // relative output paths count from this process's folder, not the child's.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, options.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, options.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!options.folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    }
    // The child gets default signal dispositions and no blocked signals, whatever we were left.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // The signal sets above take effect only with these flags. The group attribute stays at its
    // default of 0, which makes the child leader of a new group.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    // posix_spawn takes pointers to non-const char, so it gets copies, which live until the call
    // returns.
    std::vector<std::string> args = argv;
    std::vector<std::string> envs = options.environment;
    std::vector<char*> argp = argumentPointers(args);
    std::vector<char*> envp = argumentPointers(envs);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, args[0].c_str(), &actions, &attr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return failed != 0 ? ChildEnd{} : waitFor(pid, timeoutSeconds);
}

std::vector<std::string> environmentEntries() {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        entries.emplace_back(*e);
    }
    return entries;
}

std::filesystem::path makeUniqueFolder(const std::filesystem::path& prefix) {
    // mkdtemp replaces the six X characters in place, so pattern holds the real name afterwards.
    std::string pattern = prefix.string() + "XXXXXX";
    return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

}  // namespace vexa
