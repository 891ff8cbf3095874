// heartbeat.cpp — the saver's side of the idle watcher's heartbeat.
#include "platform/common/posix/heartbeat.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace platform::common {

int heartbeatFromEnvironment() {
    const char* value = std::getenv(heartbeatVariable);
    if (value == nullptr || *value == '\0') return -1;
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(value, &end, 10);
    if (errno != 0 || *end != '\0' || fd < 0 || fd > 1 << 20) return -1;
    // Only a socket: a number that names some other descriptor (a file, a terminal) is
    // never written to.
    struct stat info{};
    if (fstat(static_cast<int>(fd), &info) != 0 || !S_ISSOCK(info.st_mode)) return -1;
    return static_cast<int>(fd);
}

void sendHeartbeat(int fd) {
    if (fd < 0) return;
    const int saved = errno;
    const char beat = 'b';
    [[maybe_unused]] const ssize_t n = send(fd, &beat, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    errno = saved;
}

}  // namespace platform::common
