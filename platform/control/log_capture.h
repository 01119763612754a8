#pragma once
// Test control of the log stand-in: the most recent 20000 lines written
// through liblog are kept in memory until cleared.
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
// Lines are echoed to standard error unless silenced.
void setEcho(bool on);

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
