#pragma once
// Request builders and log assertions shared by the diag command suites.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control/diag_control.h"
#include "control/log_capture.h"

namespace diag_test {

using sim_diag::Packet;

inline void putU16(Packet& p, size_t at, uint16_t v) {
  if (p.size() < at + 2) p.resize(at + 2);
  p[at] = static_cast<uint8_t>(v);
  p[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void putU32(Packet& p, size_t at, uint32_t v) {
  if (p.size() < at + 4) p.resize(at + 4);
  for (int i = 0; i < 4; ++i) p[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t u16At(const Packet& p, size_t at) {
  return p.size() < at + 2 ? 0 : static_cast<uint16_t>(p[at] | (p[at + 1] << 8));
}

// The subsystem header of command `code`.
inline Packet header(uint16_t code) {
  Packet p{75, 11};
  putU16(p, 2, code);
  return p;
}

// A factory command request: header, error 0, group, sub-command, type,
// padding, then the payload.
inline Packet facRequest(uint16_t group, uint32_t sub, uint8_t type = 0,
                         const Packet& payload = {0}) {
  Packet p = header(251);
  p.resize(16, 0);
  putU16(p, 6, group);
  putU32(p, 8, sub);
  p[12] = type;
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

// The error reply of a request: the code, then the request's bytes.
inline Packet errorReply(uint8_t code, const Packet& req) {
  Packet p(req.size() + 1);
  p[0] = code;
  std::copy(req.begin(), req.end(), p.begin() + 1);
  return p;
}

// The request with `error` in its error field, as a refusal echoes it.
inline Packet withError(Packet req, uint16_t error) {
  putU16(req, 4, error);
  return req;
}

// True when a captured line's message (after "func(): ") is exactly `text`,
// written by `func` when it is not empty.
inline bool logged(const std::string& text, const std::string& func = "") {
  const std::string tail = (func.empty() ? std::string() : func) + "(): " + text;
  for (const auto& e : sim_log::entries()) {
    if (e.text.size() >= tail.size() &&
        e.text.compare(e.text.size() - tail.size(), tail.size(), tail) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace diag_test
