// idle_saver.cpp — the saver as a child process. It gets a clean signal mask and the
// default dispositions of the end signals (the watcher blocks them and reads them from a
// signalfd; a child that inherited that would block them too and set up its own), and the
// watcher learns of its end through a pidfd in its one poll.
#include "platform/wayland/idle/idle_sources.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace platform::wayland::idle {

namespace {

constexpr int stopGraceMs = 3000;  // the saver ends within a frame or two of SIGTERM

int exitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

}  // namespace

bool startSaverChild(SaverChild& child, const std::vector<std::string>& arguments, std::string& error) {
    std::vector<char*> argv;
    std::string name = "glimmerset";
    argv.push_back(name.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int r = posix_spawn(&pid, "/proc/self/exe", nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (r != 0) {
        error = std::string("cannot start the Wayland saver: ") + std::strerror(r);
        return false;
    }
    child.pid = pid;
    // The system call itself: Debian 12's <sys/pidfd.h> lacks the C linkage C++ needs.
    child.pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (child.pidFd < 0) {
        error = std::string("cannot watch the Wayland saver: ") + std::strerror(errno);
        stopSaverChild(child);
        return false;
    }
    return true;
}

bool saverChildRunning(const SaverChild& child) { return child.pid > 0; }

int reapSaverChild(SaverChild& child) {
    int status = 0;
    pid_t r;
    do r = waitpid(child.pid, &status, 0);
    while (r < 0 && errno == EINTR);
    if (child.pidFd >= 0) close(child.pidFd);
    child = SaverChild{};
    return r < 0 ? 1 : exitCodeOf(status);
}

void stopSaverChild(SaverChild& child) {
    if (child.pid <= 0) return;
    kill(child.pid, SIGTERM);
    if (child.pidFd >= 0) {
        pollfd p{child.pidFd, POLLIN, 0};
        int r;
        do r = poll(&p, 1, stopGraceMs);
        while (r < 0 && errno == EINTR);
        if (r == 0) kill(child.pid, SIGKILL);  // a saver that hangs must not keep the watcher
    } else {
        kill(child.pid, SIGKILL);
    }
    reapSaverChild(child);
}

}  // namespace platform::wayland::idle
