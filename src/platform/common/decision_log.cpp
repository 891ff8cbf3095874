// decision_log.cpp — the `--verbose` lines: a switch and one line at a time on stderr.
#include "platform/common/decision_log.h"

#include <atomic>
#include <cstdio>

namespace platform::common {

namespace {
std::atomic<bool> logOn{false};
}  // namespace

void setDecisionLog(bool on) { logOn = on; }

bool decisionLogOn() { return logOn.load(); }

void logDecision(const std::string& line) {
    if (!logOn.load()) return;
    // One call per line, so that lines of two threads never mix within a line.
    std::fprintf(stderr, "glimmerset: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace platform::common
