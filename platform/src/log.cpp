// liblog stand-in, kept as the platform's log daemon keeps the log: a line
// costs its caller a format and a store into a bounded ring of the most
// recent lines (which tests read); one writer thread drains the ring to the
// outputs in batches. A writer that falls behind loses the oldest lines and
// says how many; a caller never waits for an output.
#include <android/log.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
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
#include "fd_util.h"
#include "log_transcript.h"

namespace {

// Enough for the lines of one test case; the oldest go first.
constexpr size_t kRingLines = 20000;
// Slots are made a block at a time, as lines come.
constexpr size_t kBlockSlots = 1000;
constexpr size_t kBlocks = kRingLines / kBlockSlots;
// The writer takes at most this many lines before it writes out.
constexpr size_t kBatchLines = 1024;
// An output is written once it holds this much.
constexpr size_t kChunkBytes = 64 * 1024;
// After a short batch the writer lets lines gather this long, so a steady
// trickle costs a write per interval, not one per line.
constexpr long kGatherNs = 1000 * 1000;
// Standard error on a regular file is nobody's to rotate: once the file
// holds this much, lines are no longer echoed to it.
constexpr off_t kEchoFileBytes = 16 << 20;
constexpr int kFlushMs = 2000;
// The writer starts this many lines before the one that starts it: lines
// other callers stored while it was being started lie among them. Earlier
// ones were logged with no output (or they would have started it) and
// are passed over.
constexpr uint64_t kStartBack = 1024;

// Where a line goes, decided when it is logged.
constexpr uint8_t kToEcho = 1;
constexpr uint8_t kToTranscript = 2;

// One line. Neighbouring slots are written by different threads: each has
// cache lines of its own, and its lock is held only to copy a line in or out.
struct alignas(128) Slot {
  std::atomic<bool> busy{false};
  std::atomic<uint64_t> ticket{0};  // 0: never written
  int prio = 0;
  uint8_t outputs = 0;
  pid_t tid = 0;
  struct timespec when = {};
  std::string tag;
  std::string text;
};

void lock(Slot& s) {
  for (int spins = 0; s.busy.exchange(true, std::memory_order_acquire); spins++) {
    if (spins >= 100) sched_yield();  // its holder was preempted
  }
}

void unlock(Slot& s) { s.busy.store(false, std::memory_order_release); }

struct Log {
  // Taken by every caller: a cache line of its own.
  alignas(128) std::atomic<uint64_t> next{1};  // the ticket of the next line
  alignas(128) std::atomic<bool> writerAsleep{false};
  std::atomic<uint64_t> clearedBefore{1};  // lines of lower tickets are cleared
  std::atomic<Slot*> blocks[kBlocks] = {};
  std::atomic<int> echoLevel{ANDROID_LOG_VERBOSE};
  std::atomic<bool> transcriptOn{false};
  std::atomic<bool> writerStarted{false};
  // A forked child has no writer: its callers write their own echo.
  std::atomic<bool> direct{false};
  std::atomic<uint64_t> writtenBefore{1};  // lines of lower tickets are written out
  std::atomic<int> flushWaiters{0};
  uint64_t writerFrom = 1;  // the first line the writer takes
  pid_t pid = 0;
  char pidText[32] = {};  // "(pid): " of the echo
  size_t pidLength = 0;

  std::mutex mu;                     // the writer's start and sleep, flush's wait
  std::condition_variable wake;      // the writer sleeps on it
  std::condition_variable progress;  // flush waits on it
  std::mutex outputMu;               // the transcript: the writer and setTranscript
  log_transcript transcript;
};

void notePid(Log& l) {
  l.pid = getpid();
  const int n = snprintf(l.pidText, sizeof(l.pidText), "(%d): ", static_cast<int>(l.pid));
  l.pidLength = n > 0 ? static_cast<size_t>(n) : 0;
}

Log& log();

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

// The child has this thread alone: locks other threads held at the fork
// are held by no one there, and the writer is gone.
void afterFork() {
  Log& l = log();
  notePid(l);
  for (std::atomic<Slot*>& b : l.blocks) {
    Slot* slots = b.load();
    if (slots == nullptr) continue;
    for (size_t i = 0; i < kBlockSlots; i++) slots[i].busy.store(false);
  }
  new (&l.mu) std::mutex();
  new (&l.wake) std::condition_variable();
  new (&l.progress) std::condition_variable();
  new (&l.outputMu) std::mutex();
  l.direct.store(true);
  // A hold belongs to the parent's test; the child's lines pass.
  Hold& h = hold();
  h.armed.store(false);
  new (&h.mu) std::mutex();
  new (&h.changed) std::condition_variable();
}

// Never destroyed: detached threads may log while the process exits.
Log& log() {
  static Log* l = [] {
    auto* created = new Log;
    notePid(*created);
    pthread_atfork(nullptr, nullptr, &afterFork);
    return created;
  }();
  return *l;
}

pid_t threadId(const Log& l) {
  thread_local pid_t tid = 0;
  thread_local pid_t of = 0;  // a forked child's thread has a new id
  if (of != l.pid) {
    tid = static_cast<pid_t>(syscall(SYS_gettid));
    of = l.pid;
  }
  return tid;
}

Slot* block(Log& l, size_t i, bool make) {
  Slot* b = l.blocks[i].load(std::memory_order_acquire);
  if (b != nullptr || !make) return b;
  auto* created = new Slot[kBlockSlots];
  if (l.blocks[i].compare_exchange_strong(b, created, std::memory_order_acq_rel)) return created;
  delete[] created;  // another thread made it first
  return b;
}

Slot* slotOf(Log& l, uint64_t ticket, bool make) {
  const size_t at = (ticket - 1) % kRingLines;
  Slot* b = block(l, at / kBlockSlots, make);
  return b == nullptr ? nullptr : &b[at % kBlockSlots];
}

char letter(int prio) {
  static const char kLetters[] = "??VDIWEF";
  return prio >= 0 && prio <= 7 ? kLetters[prio] : '?';
}

void endLine(std::string* out, const std::string& text) {
  if (text.empty() || text.back() != '\n') out->push_back('\n');
}

// logcat's brief form: "I/tag(pid): text".
void appendBrief(const Log& l, std::string* out, int prio, const std::string& tag,
                 const std::string& text) {
  out->push_back(letter(prio));
  out->push_back('/');
  out->append(tag);
  out->append(l.pidText, l.pidLength);
  out->append(text);
  endLine(out, text);
}

// The date and time of one second, made once per second.
struct Clock {
  time_t second = -1;
  char text[32] = "";
};

// logcat's threadtime form: "01-03 17:03:49.123  1234  1250 I tag     : text",
// a text of several lines giving each its own head.
void appendThreadtime(const Log& l, Clock* clock, std::string* out, int prio, pid_t tid,
                      const struct timespec& when, const std::string& tag,
                      const std::string& text) {
  if (when.tv_sec != clock->second) {
    struct tm tm;
    localtime_r(&when.tv_sec, &tm);
    strftime(clock->text, sizeof(clock->text), "%m-%d %H:%M:%S", &tm);
    clock->second = when.tv_sec;
  }
  char head[96];
  int n = snprintf(head, sizeof(head), "%s.%03ld %5d %5d %c ", clock->text, when.tv_nsec / 1000000,
                   static_cast<int>(l.pid), static_cast<int>(tid), letter(prio));
  n = std::max(0, std::min(n, static_cast<int>(sizeof(head)) - 1));
  const size_t end = !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
  size_t at = 0;
  do {
    const size_t nl = std::min(text.find('\n', at), end);
    out->append(head, static_cast<size_t>(n));
    out->append(tag);
    if (tag.size() < 8) out->append(8 - tag.size(), ' ');
    out->append(": ");
    out->append(text, at, nl - at);
    out->push_back('\n');
    at = nl + 1;
  } while (at <= end);
}

// The writer thread's own state.
struct Writer {
  uint64_t cursor = 1;   // the next line to take
  uint64_t dropped = 0;  // lines lost since the last that was written
  bool echoCapped = false;
  Clock clock;
  std::string echo;
  std::string transcript;
};

void format(const Log& l, Writer* w, uint8_t outputs, int prio, pid_t tid,
            const struct timespec& when, const std::string& tag, const std::string& text) {
  if ((outputs & kToEcho) != 0) appendBrief(l, &w->echo, prio, tag, text);
  if ((outputs & kToTranscript) != 0)
    appendThreadtime(l, &w->clock, &w->transcript, prio, tid, when, tag, text);
}

uint8_t outputsFor(const Log& l, int prio) {
  return (prio >= l.echoLevel.load(std::memory_order_relaxed) ? kToEcho : 0) |
         (l.transcriptOn.load(std::memory_order_relaxed) ? kToTranscript : 0);
}

// A gap is never silent: its size goes out before the line after it, to
// the same outputs.
void noteDropped(const Log& l, Writer* w, uint8_t outputs) {
  if (w->dropped == 0) return;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  format(l, w, outputs, ANDROID_LOG_WARN, threadId(l), now, "log",
         std::to_string(w->dropped) + " lines lost: the log writer fell behind");
  w->dropped = 0;
}

// Takes up to kBatchLines lines in ticket order, stopping at one that is
// claimed but not yet stored; the count of tickets passed.
size_t drain(Log& l, Writer* w) {
  const uint64_t head = l.next.load();
  if (head - w->cursor > kRingLines) {  // a whole ring of newer lines came first
    w->dropped += head - kRingLines - w->cursor;
    w->cursor = head - kRingLines;
  }
  size_t taken = 0;
  for (; w->cursor < head && taken < kBatchLines; w->cursor++, taken++) {
    Slot* s = slotOf(l, w->cursor, false);
    if (s == nullptr || s->ticket.load() < w->cursor) break;
    lock(*s);
    if (s->ticket.load(std::memory_order_relaxed) == w->cursor) {
      if (s->outputs != 0) {
        noteDropped(l, w, s->outputs);
        format(l, w, s->outputs, s->prio, s->tid, s->when, s->tag, s->text);
      }
    } else {
      w->dropped++;  // overwritten before it was taken
    }
    unlock(*s);
  }
  return taken;
}

void writeEcho(const Log& l, Writer* w) {
  if (w->echo.empty()) return;
  struct stat st;
  if (fstat(STDERR_FILENO, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kEchoFileBytes) {
    if (!w->echoCapped) {
      std::string notice;
      appendBrief(l, &notice, ANDROID_LOG_WARN, "log",
                  "standard error is a file of " + std::to_string(kEchoFileBytes >> 20) +
                      " MB: no more lines are echoed to it");
      write_counted(STDERR_FILENO, notice.data(), notice.size());
    }
    w->echoCapped = true;
  } else {
    w->echoCapped = false;
    write_counted(STDERR_FILENO, w->echo.data(), w->echo.size());
  }
  w->echo.clear();
}

void writeTranscript(Log& l, Writer* w) {
  if (w->transcript.empty()) return;
  std::string error;
  bool failed = false;
  {
    std::lock_guard<std::mutex> hold(l.outputMu);
    if (l.transcript.isOpen() &&
        !l.transcript.write(w->transcript.data(), w->transcript.size(), &error)) {
      l.transcriptOn.store(false);
      failed = true;
    }
  }
  w->transcript.clear();
  if (!failed) return;
  std::string notice;
  appendBrief(l, &notice, ANDROID_LOG_ERROR, "log",
              "transcript " + error + ": no more lines kept there");
  write_counted(STDERR_FILENO, notice.data(), notice.size());
}

void writeOut(Log& l, Writer* w, bool all) {
  if (all || w->echo.size() >= kChunkBytes) writeEcho(l, w);
  if (all || w->transcript.size() >= kChunkBytes) writeTranscript(l, w);
}

void sleepUntilLines(Log& l, Writer* w) {
  std::unique_lock<std::mutex> hold(l.mu);
  for (;;) {
    // Seen by a caller that stores a line after this, or that caller's
    // ticket is seen here: either way the line is not left lying. Raised
    // again before every wait: a caller late from an earlier sleep may
    // have taken it down and woken this one for nothing.
    l.writerAsleep.store(true);
    if (l.next.load() != w->cursor) break;
    l.wake.wait(hold);
  }
  l.writerAsleep.store(false);
}

void* writerMain(void*) {
  Log& l = log();
  Writer w;
  w.cursor = l.writerFrom;
  for (;;) {
    const size_t taken = drain(l, &w);
    const bool caughtUp = taken < kBatchLines;
    writeOut(l, &w, caughtUp);
    if (!caughtUp) continue;
    l.writtenBefore.store(w.cursor);
    if (l.flushWaiters.load() > 0) {
      std::lock_guard<std::mutex> hold(l.mu);
      l.progress.notify_all();
    }
    if (taken > 0 || l.next.load() != w.cursor) {
      const struct timespec gather = {0, kGatherNs};
      nanosleep(&gather, nullptr);
      continue;
    }
    sleepUntilLines(l, &w);
  }
  return nullptr;
}

void flushAtExit() { sim_log::flush(); }

// The writer begins with the line of ticket `from`; false when no thread
// could be started.
bool startWriter(Log& l, uint64_t from) {
  std::lock_guard<std::mutex> hold(l.mu);
  if (l.writerStarted.load()) return true;
  l.writerFrom = from;
  l.writtenBefore.store(from);
  // The writer takes no signal: a process that waits for its signals in
  // one thread (sigwait) is not disturbed.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attr, &writerMain, nullptr) == 0;
  pthread_attr_destroy(&attr);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!started) return false;
  pthread_setname_np(thread, "logd");
  atexit(&flushAtExit);
  l.writerStarted.store(true, std::memory_order_release);
  return true;
}

// Without a writer (a forked child, or no thread to be had) the caller
// writes its echo itself, in one write.
void echoNow(const Log& l, int prio, const char* tag, const char* text) {
  char head[2] = {letter(prio), '/'};
  const size_t len = strlen(text);
  const bool newline = len == 0 || text[len - 1] != '\n';
  struct iovec parts[5] = {{head, sizeof(head)},
                           {const_cast<char*>(tag), strlen(tag)},
                           {const_cast<char*>(l.pidText), l.pidLength},
                           {const_cast<char*>(text), len},
                           {const_cast<char*>("\n"), newline ? 1u : 0u}};
  ssize_t ignored = writev(STDERR_FILENO, parts, 5);
  (void)ignored;
}

void keep(int prio, const char* tag, const char* text) {
  Log& l = log();
  const uint8_t outputs = outputsFor(l, prio);
  const uint64_t ticket = l.next.fetch_add(1);
  Slot& s = *slotOf(l, ticket, true);
  lock(s);
  if (s.ticket.load(std::memory_order_relaxed) <
      ticket) {  // else a whole ring of newer lines came first
    s.prio = prio;
    s.outputs = outputs;
    s.tid = threadId(l);
    clock_gettime(CLOCK_REALTIME, &s.when);
    s.tag.assign(tag);
    s.text.assign(text);
    s.ticket.store(ticket, std::memory_order_release);
  }
  unlock(s);

  if (l.direct.load(std::memory_order_relaxed)) {
    if ((outputs & kToEcho) != 0) echoNow(l, prio, tag, text);
    return;
  }
  if (!l.writerStarted.load(std::memory_order_acquire)) {
    if (outputs == 0) return;
    if (!startWriter(l, ticket > kStartBack ? ticket - kStartBack : 1)) {
      if ((outputs & kToEcho) != 0) echoNow(l, prio, tag, text);
      return;
    }
  }
  // Once started, the writer takes every line, so that it never lags
  // behind lines nobody asked to see.
  if (l.writerAsleep.load() && l.writerAsleep.exchange(false)) {
    std::lock_guard<std::mutex> hold(l.mu);
    l.wake.notify_one();
  }
}

}  // namespace

extern "C" int __android_log_write(int prio, const char* tag, const char* text) {
  if (text == nullptr) text = "";
  keep(prio, tag == nullptr ? "" : tag, text);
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
  Log& l = log();
  const uint64_t from = l.clearedBefore.load();
  std::vector<std::pair<uint64_t, Entry>> kept;
  for (size_t i = 0; i < kBlocks; i++) {
    Slot* b = block(l, i, false);
    if (b == nullptr) continue;
    for (size_t j = 0; j < kBlockSlots; j++) {
      lock(b[j]);
      const uint64_t ticket = b[j].ticket.load(std::memory_order_relaxed);
      if (ticket >= from) kept.push_back({ticket, {b[j].prio, b[j].tag, b[j].text}});
      unlock(b[j]);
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
  Log& l = log();
  l.clearedBefore.store(l.next.load());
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

void setEchoLevel(int prio) { log().echoLevel.store(prio); }

void setEcho(bool on) { setEchoLevel(on ? ANDROID_LOG_VERBOSE : ANDROID_LOG_SILENT); }

bool setTranscript(const std::string& path, size_t fileBytes, int olderFiles, std::string* error) {
  Log& l = log();
  std::lock_guard<std::mutex> hold(l.outputMu);
  l.transcriptOn.store(false);
  l.transcript.close();
  if (path.empty()) return true;
  if (!l.transcript.open(path, fileBytes, olderFiles, error)) return false;
  l.transcriptOn.store(true);
  return true;
}

void flush() {
  Log& l = log();
  if (!l.writerStarted.load() || l.direct.load()) return;
  const uint64_t target = l.next.load();
  std::unique_lock<std::mutex> hold(l.mu);
  l.flushWaiters++;
  l.progress.wait_for(hold, std::chrono::milliseconds(kFlushMs),
                      [&] { return l.writtenBefore.load() >= target; });
  l.flushWaiters--;
}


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
