// The progress display: one line redrawn in place with "\r", at most four times a second.
#include "context/progress.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "base/terminal.h"

namespace {

using TClock = std::chrono::steady_clock;

void writeToTerminal(const std::string& bytes) { writeToStream(stderr, bytes); }

TProgressSink defaultSink() { return isTerminal(stderr) ? &writeToTerminal : nullptr; }

// The phase's counters are atomics so that workers advance without a lock; only the thread that
// wins the time check takes the lock to draw.
struct TPhase {
  std::mutex drawLock;
  std::string label;
  std::atomic<int64_t> total{0};
  std::atomic<int64_t> done{0};
  std::atomic<bool> running{false};
  std::atomic<int64_t> nextDrawNanos{0};
  TClock::time_point start;
  size_t drawnWidth = 0;
  bool sinkChosen = false;
  std::atomic<TProgressSink> sink{nullptr};
};

TPhase& phase() {
  static TPhase instance;
  return instance;
}

constexpr int64_t kRedrawNanos = 250'000'000;

int64_t nanosSince(TClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(TClock::now() - start).count();
}

std::string duration(double seconds) {
  const int64_t total = static_cast<int64_t>(seconds + 0.5);
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02d:%02d", static_cast<long long>(total / 3600),
                  static_cast<int>(total / 60 % 60), static_cast<int>(total % 60));
  } else {
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(total / 60), static_cast<int>(total % 60));
  }
  return text;
}

// Caller holds drawLock.
void draw(TPhase& p) {
  const TProgressSink sink = p.sink.load();
  if (sink == nullptr) return;
  // A label may carry outside text: no control byte of it reaches the terminal.
  std::string line = escapeControls(progressLine(p.label, p.done.load(), p.total.load(), nanosSince(p.start) / 1e9));
  const size_t width = line.size();
  // Blanks over what a longer earlier line left behind.
  if (width < p.drawnWidth) line.append(p.drawnWidth - width, ' ');
  p.drawnWidth = width;
  sink("\r" + line);
}

void clearLine(TPhase& p) {
  const TProgressSink sink = p.sink.load();
  if (sink != nullptr && p.drawnWidth > 0) {
    std::string blanks(p.drawnWidth + 2, ' ');
    blanks.front() = '\r';
    blanks.back() = '\r';
    sink(blanks);
  }
  p.drawnWidth = 0;
}

}  // namespace

std::string progressLine(const std::string& label, int64_t done, int64_t total, double elapsedSeconds) {
  std::string line = label + ": " + std::to_string(done);
  if (total > 0) {
    line += " of " + std::to_string(total);
    const int64_t percent = std::min<int64_t>(100, done * 100 / total);
    line += " (" + std::to_string(percent) + "%)";
  }
  if (done <= 0 || elapsedSeconds < 0.1) return line;
  const double rate = done / elapsedSeconds;
  char text[32];
  std::snprintf(text, sizeof text, rate >= 100 ? "%.0f" : "%.1f", rate);
  line += std::string(", ") + text + "/s";
  if (total > done) line += ", " + duration((total - done) / rate) + " left";
  return line;
}

void setProgressSink(TProgressSink sink) {
  TPhase& p = phase();
  std::lock_guard<std::mutex> hold(p.drawLock);
  p.sink = sink;
  p.sinkChosen = true;
}

void resetProgressSink() {
  TPhase& p = phase();
  std::lock_guard<std::mutex> hold(p.drawLock);
  p.sinkChosen = false;
  p.sink = nullptr;
}

void progressStart(const std::string& label, int64_t total) {
  progressEnd();
  TPhase& p = phase();
  std::lock_guard<std::mutex> hold(p.drawLock);
  if (!p.sinkChosen) {
    p.sink = defaultSink();
    p.sinkChosen = true;
  }
  p.label = label;
  p.total = total;
  p.done = 0;
  p.start = TClock::now();
  p.nextDrawNanos = 0;
  p.running = true;
}

void progressAdvance(int64_t steps) {
  TPhase& p = phase();
  if (!p.running.load(std::memory_order_relaxed)) return;
  p.done.fetch_add(steps, std::memory_order_relaxed);
  if (p.sink.load(std::memory_order_relaxed) == nullptr) return;
  const int64_t now = nanosSince(p.start);
  int64_t due = p.nextDrawNanos.load(std::memory_order_relaxed);
  // One thread per interval wins the exchange and draws; the others go on without waiting.
  if (now < due || !p.nextDrawNanos.compare_exchange_strong(due, now + kRedrawNanos)) return;
  std::unique_lock<std::mutex> hold(p.drawLock, std::try_to_lock);
  if (hold.owns_lock() && p.running) draw(p);
}

void progressEnd() {
  TPhase& p = phase();
  std::lock_guard<std::mutex> hold(p.drawLock);
  if (!p.running) return;
  p.running = false;
  clearLine(p);
}
