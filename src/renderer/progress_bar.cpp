// progress_bar.cpp — the renderer's progress line: drawn in place, cleared before messages.
#include "renderer/progress_bar.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "platform/common/output_file.h"

#ifdef _WIN32
// A console takes no escape sequence unless asked to: spaces over the whole line.
const char kProgressBarClear[] =
    "\r                                                                               \r";
static_assert(sizeof kProgressBarClear == kProgressBarColumns + 3);
#else
const char kProgressBarClear[] = "\r\033[K";
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRedraws = 100;         // about this many over the run
constexpr long long kRedrawMs = 500;  // and at least this often, for the clock's sake
// The first steps carry the set-up and the caches warming: an estimate from them alone
// would promise far too much or too little.
constexpr long long kEstimateAfterMs = 1000;

struct ProgressBar {
    bool active = false;
    int total = 0;
    Clock::time_point started, lastDrawn;
    std::mutex lock;  // the worker draws; message boxes and the end clear from other threads
};
ProgressBar bar;

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// 0:07, 12:34, 1:02:03.
std::string clockText(long long ms) {
    const long long s = ms / 1000;
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

}  // namespace

std::string progressBarLine(int steps, int total, long long elapsedMs) {
    std::string times = "  ";
    times += clockText(elapsedMs);
    if (steps >= total) {
        times += " taken";
    } else if (steps > 0 && elapsedMs >= kEstimateAfterMs) {
        times += ", about ";
        times += clockText(elapsedMs * (total - steps) / steps);
        times += " left";
    }
    std::string count = " ";
    count += std::to_string(steps);
    count += '/';
    count += std::to_string(total);
    constexpr char head[] = "rendering [";
    const int room = kProgressBarColumns - static_cast<int>(sizeof head - 1 + 1 + count.size() + times.size());
    const int width = room < 10 ? 10 : room > 40 ? 40 : room;
    const int filled = total > 0 ? static_cast<int>(static_cast<long long>(steps) * width / total) : width;
    std::string line = head;
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(width - filled), ' ');
    line += ']';
    line += count;
    line += times;
    if (line.size() > static_cast<std::size_t>(kProgressBarColumns)) line.resize(kProgressBarColumns);
    return line;
}

bool startProgressBar(int total, bool stderrIsTerminal) {
    std::lock_guard<std::mutex> g(bar.lock);
    bar.active = stderrIsTerminal && total >= kProgressBarLeast;
    bar.total = total;
    bar.started = bar.lastDrawn = Clock::now();
    return bar.active;
}

void drawProgressBar(int steps) {
    std::lock_guard<std::mutex> g(bar.lock);
    if (!bar.active) return;
    const int every = bar.total / kRedraws > 0 ? bar.total / kRedraws : 1;
    const bool last = steps >= bar.total;
    if (steps % every != 0 && !last && msSince(bar.lastDrawn) < kRedrawMs) return;
    bar.lastDrawn = Clock::now();
    const std::string line = progressBarLine(steps, bar.total, msSince(bar.started));
    // Padded to the full width: whatever a longer line left is overwritten, with no escape
    // sequence a console would show as text.
    std::fprintf(stderr, "\r%-*s", kProgressBarColumns, line.c_str());
    if (last) {
        std::fputc('\n', stderr);  // the finished bar stays, as the run's record
        bar.active = false;
    }
    std::fflush(stderr);
    endSignalLineClear.store(last ? nullptr : kProgressBarClear);
}

void clearProgressBar() {
    std::lock_guard<std::mutex> g(bar.lock);
    if (endSignalLineClear.load() == nullptr) return;  // no bar up
    std::fputs(kProgressBarClear, stderr);
    std::fflush(stderr);
    endSignalLineClear.store(nullptr);
}
