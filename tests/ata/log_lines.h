#pragma once
// Log assertions on the message part of a line (after the "func(): " prefix).
#include <string>

#include "control/log_capture.h"

namespace ata_test {

// True when some captured line ends in "(): " followed by exactly `text`.
inline bool logged(const std::string& text) {
  const std::string tail = "(): " + text;
  for (const auto& e : sim_log::entries()) {
    if (e.text.size() >= tail.size() &&
        e.text.compare(e.text.size() - tail.size(), tail.size(), tail) == 0) {
      return true;
    }
  }
  return false;
}

// True when a line with exactly `text` was written by function `func`.
inline bool loggedBy(const std::string& func, const std::string& text) {
  const std::string tail = func + "(): " + text;
  for (const auto& e : sim_log::entries()) {
    if (e.text.size() >= tail.size() &&
        e.text.compare(e.text.size() - tail.size(), tail.size(), tail) == 0) {
      return true;
    }
  }
  return false;
}

// Number of captured lines whose message is exactly `text`.
inline int countLogged(const std::string& text) {
  const std::string tail = "(): " + text;
  int n = 0;
  for (const auto& e : sim_log::entries()) {
    if (e.text.size() >= tail.size() &&
        e.text.compare(e.text.size() - tail.size(), tail.size(), tail) == 0) {
      ++n;
    }
  }
  return n;
}

}  // namespace ata_test
