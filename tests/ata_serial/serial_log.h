#pragma once
// Log assertions on the message part of a captured line ("func(): text").
#include <string>

#include "control/log_capture.h"

namespace serial_test {

// Lines written by `func` whose message is exactly `text`.
inline int countLogged(const std::string& func, const std::string& text) {
  const std::string tail = func + "(): " + text;
  int n = 0;
  for (const auto& e : sim_log::entries()) {
    if (e.text.size() >= tail.size() &&
        e.text.compare(e.text.size() - tail.size(), tail.size(), tail) == 0) {
      n++;
    }
  }
  return n;
}

inline bool logged(const std::string& func, const std::string& text) {
  return countLogged(func, text) > 0;
}

}  // namespace serial_test
