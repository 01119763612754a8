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
// A u16 payload.
inline Packet le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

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

inline uint32_t u32At(const Packet& p, size_t at) {
  return p.size() < at + 4 ? 0 : static_cast<uint32_t>(u16At(p, at) | (u16At(p, at + 2) << 16));
}

// An FTM request (command 52): header, the ID, 4 unread bytes, the data.
inline Packet ftmRequest(uint16_t id, const Packet& data = {}) {
  Packet p = header(52);
  putU16(p, 4, id);
  p.resize(10, 0xEE);
  p.insert(p.end(), data.begin(), data.end());
  return p;
}

// A station request (command 54), with the carrier word fields of command
// 58 when `word` is given.
inline Packet stationRequest(uint16_t cmd) {
  Packet p = header(54);
  putU16(p, 4, cmd);
  return p;
}
inline Packet switchRequest(const std::string& word, uint16_t declared) {
  Packet p = stationRequest(58);
  putU16(p, 6, declared);
  putU16(p, 8, 0);
  p.insert(p.end(), word.begin(), word.end());
  return p;
}
inline Packet switchRequest(const std::string& word) {
  return switchRequest(word, static_cast<uint16_t>(word.size()));
}

// A station reply: header, the command, the value's length, 0, the status
// (1 for an empty value), the value and a NUL.
inline Packet stationReply(uint16_t cmd, const std::string& value) {
  Packet p = header(54);
  putU16(p, 4, cmd);
  putU16(p, 6, static_cast<uint16_t>(value.size()));
  putU16(p, 8, 0);
  putU16(p, 10, value.empty() ? 1 : 0);
  p.insert(p.end(), value.begin(), value.end());
  p.push_back(0);
  return p;
}

// An FTM reply of `length` bytes with `status` and the data from offset 12.
inline Packet ftmReply(uint16_t id, uint16_t status, const Packet& data = {}, size_t length = 12) {
  Packet p = header(52);
  putU16(p, 4, id);
  putU32(p, 6, 0);
  putU16(p, 10, status);
  p.insert(p.end(), data.begin(), data.end());
  p.resize(length < p.size() ? p.size() : length, 0);
  return p;
}

// FTM 5: read `max` bytes of the file `name` from `offset`.
inline Packet ftmReadRequest(uint32_t offset, uint16_t max, const std::string& name) {
  Packet data;
  putU32(data, 0, offset);
  putU16(data, 4, max);
  data.insert(data.end(), name.begin(), name.end());
  data.push_back(0);
  return ftmRequest(5, data);
}

// FTM 6: write (or append) `content` to the file `name`; `declared` other
// than -1 is the size field in place of the content's length.
inline Packet ftmWriteRequest(const std::string& name, uint8_t append, const std::string& content,
                              int declared = -1) {
  Packet data(name.begin(), name.end());
  data.push_back(0);
  data.push_back(append);
  putU16(data, data.size(), static_cast<uint16_t>(declared < 0 ? content.size() : declared));
  data.insert(data.end(), content.begin(), content.end());
  return ftmRequest(6, data);
}

// The 1046-byte reply of an FTM read: file size, offset, count and the bytes.
inline Packet ftmReadReply(uint16_t status, uint32_t fileSize, uint32_t offset,
                           const std::string& content) {
  Packet data;
  putU32(data, 0, fileSize);
  putU32(data, 4, offset);
  putU16(data, 8, static_cast<uint16_t>(content.size()));
  data.insert(data.end(), content.begin(), content.end());
  return ftmReply(5, status, data, 1046);
}

// A factory handler's reply of `length` bytes before its work: the request's
// header (error 0, group, sub-command, type 0), then zeros.
inline Packet facReply(uint16_t group, uint32_t sub, size_t length) {
  Packet p = facRequest(group, sub, 0, {});
  p.resize(length, 0);
  return p;
}

// Copies `text` into the packet at `at`.
inline Packet& putText(Packet& p, size_t at, const std::string& text) {
  if (p.size() < at + text.size()) p.resize(at + text.size());
  std::copy(text.begin(), text.end(), p.begin() + at);
  return p;
}

// A handler's reply after its work: status `status` at 16, `text` from 17.
inline Packet facStatusReply(uint16_t group, uint32_t sub, size_t length, uint8_t status,
                             const std::string& text = "") {
  Packet p = facReply(group, sub, length);
  p[16] = status;
  return putText(p, 17, text);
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

}  // namespace diag_test
