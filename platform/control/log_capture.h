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

}  // namespace sim_log
