// liblog stand-in: logcat's brief form on standard error plus an in-memory
// capture of the most recent lines that tests read; a phone that runs for
// days keeps only those.
#include <android/log.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "control/log_capture.h"

namespace {

// Enough for the lines of one test case; the oldest go first.
constexpr size_t kCaptureLines = 20000;

struct Capture {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  std::deque<sim_log::Entry> lines;
  std::atomic<bool> echo{true};
};

Capture& capture() {
  static Capture* c = [] {
    auto* created = new Capture;
    // A child forked while another thread logs must not inherit a held lock.
    pthread_atfork([] { pthread_mutex_lock(&capture().lock); },
                   [] { pthread_mutex_unlock(&capture().lock); },
                   [] { pthread_mutex_unlock(&capture().lock); });
    return created;
  }();
  return *c;
}

char priorityLetter(int prio) {
  static const char kLetters[] = "??VDIWEF";
  return (prio >= 0 && prio <= 7) ? kLetters[prio] : '?';
}

}  // namespace

extern "C" int __android_log_write(int prio, const char* tag, const char* text) {
  if (tag == nullptr) tag = "";
  if (text == nullptr) text = "";
  Capture& c = capture();
  if (c.echo.load()) {
    std::string line;
    line += priorityLetter(prio);
    line += '/';
    line += tag;
    line += '(' + std::to_string(getpid()) + "): ";
    line += text;
    if (line.empty() || line.back() != '\n') line += '\n';
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
  }
  pthread_mutex_lock(&c.lock);
  if (c.lines.size() >= kCaptureLines) c.lines.pop_front();
  c.lines.push_back({prio, tag, text});
  pthread_mutex_unlock(&c.lock);
  return 1;
}

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  return __android_log_write(prio, tag, buf);
}

namespace sim_log {

std::vector<Entry> entries() {
  Capture& c = capture();
  pthread_mutex_lock(&c.lock);
  std::vector<Entry> copy(c.lines.begin(), c.lines.end());
  pthread_mutex_unlock(&c.lock);
  return copy;
}

void clear() {
  Capture& c = capture();
  pthread_mutex_lock(&c.lock);
  c.lines.clear();
  pthread_mutex_unlock(&c.lock);
}

bool contains(const std::string& text) {
  for (const Entry& e : entries())
    if (e.text == text) return true;
  return false;
}

bool containsPart(const std::string& part) {
  for (const Entry& e : entries())
    if (e.text.find(part) != std::string::npos) return true;
  return false;
}

void setEcho(bool on) { capture().echo.store(on); }

}  // namespace sim_log
