// heartbeat.h — a saver's proof that its loop still turns, for the idle watcher that runs
// it as a child: one message a second on a socket the watcher hands down.
//
// The watcher puts its end of a socket pair on a descriptor of the child and names that
// descriptor in GLIMMERSET_HEARTBEAT_FD. The beat comes from the loop's thread, the one
// that reads the user's return and ends the run: a show that is stopped, or whose loop is
// wedged, falls silent, while one busy drawing (the worker's part) keeps beating. The
// descriptor stays open across a tuning's REPEAT, so the new run beats on.
//
// A beat never blocks and never raises SIGPIPE: a watcher that is gone, or one that reads
// late, costs the saver nothing.
#pragma once

#include <cstdint>

namespace platform::common {

constexpr const char* heartbeatVariable = "GLIMMERSET_HEARTBEAT_FD";
constexpr int heartbeatChildFd = 3;       // where the watcher puts it in the child
constexpr std::int64_t heartbeatMs = 1000;

// The descriptor GLIMMERSET_HEARTBEAT_FD names, when it is a socket; -1 otherwise (no
// watcher: a saver started by anyone else beats nowhere).
int heartbeatFromEnvironment();
// Sends one beat on `fd` (nothing when -1).
void sendHeartbeat(int fd);

}  // namespace platform::common
