#pragma once
// Log assertions on the library's lines: "<prefix>, func(): text" (levels 2
// and 3) or "<prefix>,line,func(): text" (level 5).
#include <string>

#include "control/log_capture.h"

namespace diag_test {

inline bool logged(const std::string& func, const std::string& text) {
  const std::string tail = func + "(): " + text;
  for (const auto& e : sim_log::entries()) {
    if (e.text.size() <= tail.size()) continue;
    size_t at = e.text.size() - tail.size();
    char before = e.text[at - 1];
    if ((before == ' ' || before == ',') && e.text.compare(at, tail.size(), tail) == 0) return true;
  }
  return false;
}

}  // namespace diag_test
