// liblog stand-in: logcat's brief form on standard error plus an in-memory
// capture of the most recent lines that tests read; a phone that runs for
// days keeps only those. Like the platform's own, a line costs one write and
// takes no lock that other threads' lines wait for: the capture is a ring of
// slots, each with a lock of its own, filled in the order of a ticket.
#include <android/log.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "control/log_capture.h"

namespace {

// Enough for the lines of one test case; the oldest go first.
constexpr size_t kCaptureLines = 20000;
// Slots are made a block at a time, as lines come.
constexpr size_t kBlockSlots = 1000;
constexpr size_t kBlocks = kCaptureLines / kBlockSlots;

struct Slot {
  std::mutex mu;
  uint64_t ticket = 0;  // 0: never written
  int prio = 0;
  std::string tag;
  std::string text;
};

struct Capture {
  std::atomic<uint64_t> next{1};
  std::atomic<uint64_t> clearedBefore{1};  // lines of lower tickets are cleared
  std::atomic<Slot*> blocks[kBlocks] = {};
  std::atomic<bool> echo{true};
  // "(pid): " of the echo, made once per process.
  char pidText[32] = {};
  size_t pidLength = 0;
};

void notePid(Capture& c) {
  const int n = snprintf(c.pidText, sizeof(c.pidText), "(%d): ", static_cast<int>(getpid()));
  c.pidLength = n > 0 ? static_cast<size_t>(n) : 0;
}

Capture& capture();

// The armed line_hold: the first line that matches stops its writer.
struct Hold {
  std::atomic<bool> armed{false};  // lines are looked at only while set
  std::mutex mu;
  std::condition_variable changed;
  std::string func;
  std::string start;
  uint64_t generation = 0;  // one per hold armed
  bool held = false;
  bool released = false;
};

// Never destroyed, like the capture.
Hold& hold() {
  static auto* h = new Hold;
  return *h;
}

// A line of `func` whose message begins with `start`: "func(): start..."
// right after the prefix's blank or comma.
bool lineOf(const char* text, const std::string& func, const std::string& start) {
  const std::string head = func + "(): " + start;
  for (const char* at = strstr(text, head.c_str()); at != nullptr;
       at = strstr(at + 1, head.c_str())) {
    if (at > text && (at[-1] == ' ' || at[-1] == ',')) return true;
  }
  return false;
}

void holdIfMatched(const char* text) {
  Hold& h = hold();
  if (!h.armed.load(std::memory_order_acquire)) return;
  std::unique_lock<std::mutex> lock(h.mu);
  if (h.held || h.released || !lineOf(text, h.func, h.start)) return;
  h.held = true;
  const uint64_t mine = h.generation;
  h.changed.notify_all();
  h.changed.wait(lock, [&] { return h.released || h.generation != mine; });
}

// The child has this thread alone: a slot lock that another thread held at
// the fork is held by no one there.
void afterFork() {
  Capture& c = capture();
  notePid(c);
  for (std::atomic<Slot*>& b : c.blocks) {
    Slot* slots = b.load();
    if (slots == nullptr) continue;
    for (size_t i = 0; i < kBlockSlots; i++) new (&slots[i].mu) std::mutex();
  }
  // A hold belongs to the parent's test; the child's lines pass.
  Hold& h = hold();
  h.armed.store(false);
  new (&h.mu) std::mutex();
  new (&h.changed) std::condition_variable();
}

// Never destroyed: detached threads may log while the process exits.
Capture& capture() {
  static Capture* c = [] {
    auto* created = new Capture;
    notePid(*created);
    pthread_atfork(nullptr, nullptr, &afterFork);
    return created;
  }();
  return *c;
}

Slot* block(Capture& c, size_t i, bool make) {
  Slot* b = c.blocks[i].load(std::memory_order_acquire);
  if (b != nullptr || !make) return b;
  auto* created = new Slot[kBlockSlots];
  if (c.blocks[i].compare_exchange_strong(b, created, std::memory_order_acq_rel)) return created;
  delete[] created;  // another thread made it first
  return b;
}

void keep(int prio, const char* tag, const char* text) {
  Capture& c = capture();
  const uint64_t ticket = c.next.fetch_add(1);
  const size_t at = (ticket - 1) % kCaptureLines;
  Slot& s = block(c, at / kBlockSlots, true)[at % kBlockSlots];
  std::lock_guard<std::mutex> lock(s.mu);
  if (s.ticket > ticket) return;  // a whole ring of newer lines came first
  s.ticket = ticket;
  s.prio = prio;
  s.tag.assign(tag);
  s.text.assign(text);
}

void echo(int prio, const char* tag, const char* text) {
  static const char kLetters[] = "??VDIWEF";
  char head[2] = {(prio >= 0 && prio <= 7) ? kLetters[prio] : '?', '/'};
  Capture& c = capture();
  const size_t len = strlen(text);
  const bool newline = len == 0 || text[len - 1] != '\n';
  struct iovec parts[5] = {{head, sizeof(head)},
                           {const_cast<char*>(tag), strlen(tag)},
                           {c.pidText, c.pidLength},
                           {const_cast<char*>(text), len},
                           {const_cast<char*>("\n"), newline ? 1u : 0u}};
  ssize_t ignored = writev(STDERR_FILENO, parts, 5);
  (void)ignored;
}

}  // namespace

extern "C" int __android_log_write(int prio, const char* tag, const char* text) {
  if (tag == nullptr) tag = "";
  if (text == nullptr) text = "";
  if (capture().echo.load(std::memory_order_relaxed)) echo(prio, tag, text);
  keep(prio, tag, text);
  holdIfMatched(text);
  return 1;
}

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  // The library passes each finished line as the argument of "%s".
  if (fmt != nullptr && strcmp(fmt, "%s") == 0) {
    const char* line = va_arg(ap, const char*);
    va_end(ap);
    return __android_log_write(prio, tag, line);
  }
  char buf[4096] = "";
  if (fmt != nullptr) vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  return __android_log_write(prio, tag, buf);
}

namespace sim_log {

std::vector<Entry> entries() {
  Capture& c = capture();
  const uint64_t from = c.clearedBefore.load();
  std::vector<std::pair<uint64_t, Entry>> kept;
  for (size_t i = 0; i < kBlocks; i++) {
    Slot* b = block(c, i, false);
    if (b == nullptr) continue;
    for (size_t j = 0; j < kBlockSlots; j++) {
      std::lock_guard<std::mutex> lock(b[j].mu);
      if (b[j].ticket >= from) kept.push_back({b[j].ticket, {b[j].prio, b[j].tag, b[j].text}});
    }
  }
  std::sort(kept.begin(), kept.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Entry> lines;
  lines.reserve(kept.size());
  for (auto& k : kept) lines.push_back(std::move(k.second));
  return lines;
}

void clear() {
  Capture& c = capture();
  c.clearedBefore.store(c.next.load());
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

line_hold::line_hold(const std::string& func, const std::string& start) {
  Hold& h = hold();
  std::lock_guard<std::mutex> lock(h.mu);
  h.func = func;
  h.start = start;
  h.generation++;
  h.held = false;
  h.released = false;
  h.changed.notify_all();  // a thread still held by an earlier hold goes
  h.armed.store(true, std::memory_order_release);
}

line_hold::~line_hold() {
  release();
  hold().armed.store(false, std::memory_order_release);
}

bool line_hold::waitHeld(int ms) {
  Hold& h = hold();
  std::unique_lock<std::mutex> lock(h.mu);
  return h.changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return h.held; });
}

void line_hold::release() {
  Hold& h = hold();
  std::lock_guard<std::mutex> lock(h.mu);
  h.released = true;
  h.changed.notify_all();
}

}  // namespace sim_log
