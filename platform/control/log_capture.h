#pragma once
// Test control of the log stand-in: every line written through liblog is
// kept in memory until cleared.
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

}  // namespace sim_log
