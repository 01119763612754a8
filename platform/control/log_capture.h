#pragma once
// Control of the log stand-in. Every line written through liblog goes into
// a ring of the most recent 20000 lines, which tests read until cleared;
// one writer thread drains the ring to the outputs: standard error (the
// echo) and a transcript file.
#include <stddef.h>

#include <string>
#include <vector>

namespace sim_log {

struct Entry {
  int prio;
  std::string tag;
  std::string text;
};

std::vector<Entry> entries();
void clear();
// True when some captured line's text equals `text` exactly.
bool contains(const std::string& text);
// True when some captured line's text contains `part`.
bool containsPart(const std::string& part);

// Lines of priority `prio` (ANDROID_LOG_*) and above are echoed to standard
// error in logcat's brief form ("I/tag(pid): text"); ANDROID_LOG_SILENT
// echoes none. All lines are echoed until this is called.
void setEchoLevel(int prio);
// setEchoLevel(ANDROID_LOG_VERBOSE) or (ANDROID_LOG_SILENT).
void setEcho(bool on);
// Every line, of every priority, also goes to `path` in logcat's threadtime
// form ("MM-DD hh:mm:ss.mmm  pid  tid P tag: text"), rotated into
// `path`.1 ... `path`.`olderFiles` at `fileBytes`. An empty path ends the
// transcript. False, with the reason in `error`, when it cannot be opened.
bool setTranscript(const std::string& path, size_t fileBytes, int olderFiles, std::string* error);
// Waits (up to two seconds) until the lines logged before the call are
// written out; the writer does not outlive _exit, so call it before.
void flush();

// The library's lines end in "func(): message". Lines whose message is
// exactly `text`, written by the function `func`; an empty `func` stands for
// any function.
inline int countLogged(const std::string& func, const std::string& text) {
  const std::string tail = func + "(): " + text;
  int n = 0;
  for (const Entry& e : entries()) {
    if (e.text.size() < tail.size()) continue;
    const size_t at = e.text.size() - tail.size();
    if (e.text.compare(at, tail.size(), tail) != 0) continue;
    // "func" must not be the end of a longer name.
    if (!func.empty() && at > 0 && e.text[at - 1] != ' ' && e.text[at - 1] != ',') continue;
    ++n;
  }
  return n;
}

inline bool logged(const std::string& func, const std::string& text) {
  return countLogged(func, text) > 0;
}

// Stops a thread at a logged step: while a hold is armed, the first thread
// to write a line of `func` whose message begins with `start` waits inside
// that write, its line already captured, until the hold is released. A test
// can so let bytes pile up in front of a reader that has just read, and
// fix what its next reads see. One hold at a time; destruction releases.
class line_hold {
 public:
  line_hold(const std::string& func, const std::string& start);
  ~line_hold();
  line_hold(const line_hold&) = delete;
  line_hold& operator=(const line_hold&) = delete;

  // True once a thread is held, within ms.
  bool waitHeld(int ms);
  // Lets the held thread go; a thread that comes later passes.
  void release();
};

}  // namespace sim_log
