// idle_saver.cpp — the saver as a child process. It gets a clean signal mask and the
// default dispositions of the end signals (the watcher blocks them and reads them from a
// signalfd; a child that inherited that would block them too and set up its own), and the
// watcher learns of its end through a pidfd in its one poll.
//
// The child beats once a second on its end of a socket pair (common/posix/heartbeat.h),
// put on descriptor 3 and named in its environment; the watcher reads the beats in its
// poll. Ending a child never waits in the loop: SIGTERM now, SIGKILL once the grace has
// passed (the loop looks at that deadline), the end itself through the pidfd.
#include "idle/idle_sources.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "idle/idle_rules.h"
#include "platform/common/posix/heartbeat.h"

extern char** environ;

namespace platform::wayland::idle {

namespace {

int exitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

// The watcher's environment, with the heartbeat's descriptor named (and any name of it
// the watcher itself was given left out).
std::vector<std::string> childEnvironment() {
    const std::string prefix = std::string(common::heartbeatVariable) + "=";
    std::vector<std::string> out;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) out.emplace_back(*e);
    out.push_back(prefix + std::to_string(common::heartbeatChildFd));
    return out;
}

// Ends the child's beats and pidfd on the watcher's side.
void closeChildFds(SaverChild& child) {
    if (child.pidFd >= 0) close(child.pidFd);
    if (child.beatFd >= 0) close(child.beatFd);
}

// TERM, and CONT after it, so that a stopped child can take the TERM and end cleanly.
void askToEnd(pid_t pid) {
    kill(pid, SIGTERM);
    kill(pid, SIGCONT);
}

}  // namespace

std::int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool startSaverChild(SaverChild& child, const std::vector<std::string>& arguments, std::string& error) {
    std::vector<char*> argv;
    std::string name = "glimmerset";
    argv.push_back(name.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = childEnvironment();
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    int beats[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, beats) != 0) {
        error = std::string("cannot make the Wayland saver's heartbeat: ") + std::strerror(errno);
        return false;
    }
    // dup2 onto itself would keep the close-on-exec flag: the child's end is moved off 3 first.
    if (beats[1] == common::heartbeatChildFd) {
        const int moved = fcntl(beats[1], F_DUPFD_CLOEXEC, common::heartbeatChildFd + 1);
        const int saved = errno;
        close(beats[1]);
        if (moved < 0) {
            close(beats[0]);
            error = std::string("cannot make the Wayland saver's heartbeat: ") + std::strerror(saved);
            return false;
        }
        beats[1] = moved;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, beats[1], common::heartbeatChildFd);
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
    const int r = posix_spawn(&pid, "/proc/self/exe", &files, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    close(beats[1]);  // the child's end is the child's alone
    if (r != 0) {
        close(beats[0]);
        error = std::string("cannot start the Wayland saver: ") + std::strerror(r);
        return false;
    }
    child.pid = pid;
    child.beatFd = beats[0];
    child.lastBeatMs = monotonicMs();  // its start counts as a beat: it has a few seconds to begin
    child.killAtMs = -1;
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

void takeSaverBeats(SaverChild& child) {
    char beat[16];
    bool any = false;
    while (child.beatFd >= 0 && recv(child.beatFd, beat, sizeof beat, MSG_DONTWAIT) > 0) any = true;
    if (any) child.lastBeatMs = monotonicMs();
}

int reapSaverChild(SaverChild& child) {
    int status = 0;
    pid_t r;
    do r = waitpid(child.pid, &status, 0);
    while (r < 0 && errno == EINTR);
    closeChildFds(child);
    child = SaverChild{};
    return r < 0 ? 1 : exitCodeOf(status);
}

void endSaverChild(SaverChild& child) {
    if (child.pid <= 0 || child.killAtMs >= 0) return;
    askToEnd(child.pid);
    child.killAtMs = monotonicMs() + saverStopGraceMs;
}

int saverKillWaitMs(SaverChild& child) {
    if (child.pid <= 0 || child.killAtMs < 0) return -1;
    const std::int64_t left = child.killAtMs - monotonicMs();
    if (left > 0) return static_cast<int>(left);
    kill(child.pid, SIGKILL);  // a saver that hangs must not stay on the screen
    child.killAtMs = monotonicMs() + saverStopGraceMs;  // its end comes through the pidfd
    return static_cast<int>(saverStopGraceMs);
}

void stopSaverChild(SaverChild& child) {
    if (child.pid <= 0) return;
    askToEnd(child.pid);
    if (child.pidFd >= 0) {
        pollfd p{child.pidFd, POLLIN, 0};
        int r;
        do r = poll(&p, 1, saverStopGraceMs);
        while (r < 0 && errno == EINTR);
        if (r == 0) kill(child.pid, SIGKILL);  // a saver that hangs must not keep the watcher
    } else {
        kill(child.pid, SIGKILL);
    }
    reapSaverChild(child);
}

}  // namespace platform::wayland::idle
