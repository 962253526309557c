#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

extern char** environ;

namespace vexa {

const std::filesystem::path& executableFile() {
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

int startProcess(const std::filesystem::path& exe, const std::vector<std::string>& args) {
    const std::string program = exe.string();
    std::vector<std::string> owned;
    owned.reserve(args.size() + 1);
    owned.push_back(program);
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : owned) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
}

void ignoreBrokenPipes() {
    ::signal(SIGPIPE, SIG_IGN);
}

std::string errorText(int error) {
    return std::strerror(error);
}

}  // namespace vexa
