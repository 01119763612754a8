#pragma once
// The one length rule of every diag handler: a field is read only when the
// request holds all of it, texts end at the request's end, and a declared
// size that runs past the request is refused. Fields are little-endian and
// unaligned (le_field.h).
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <diagcmd.h>
#include <diagpkt.h>

#include <string>

#include "le_field.h"

namespace diag_request {

// True when the request of `length` bytes holds `width` bytes at `offset`.
inline bool holds(const void* req, size_t length, size_t offset, size_t width) {
  return req != nullptr && offset <= length && width <= length - offset;
}

// Copies the field at `offset` into `out`; false (out untouched) when the
// request does not hold it.
template <typename T>
inline bool read(const void* req, size_t length, size_t offset, T* out) {
  if (!holds(req, length, offset, sizeof(T))) return false;
  *out = le_load<T>(static_cast<const uint8_t*>(req) + offset);
  return true;
}

// The field at `offset`, or `fallback` when the request does not hold it.
template <typename T>
inline T get(const void* req, size_t length, size_t offset, T fallback = T()) {
  T v = fallback;
  read(req, length, offset, &v);
  return v;
}

// The text at `offset`, ended by its NUL or by the end of the request;
// empty when the request ends before `offset`.
inline std::string text(const void* req, size_t length, size_t offset) {
  if (req == nullptr || offset >= length) return std::string();
  const char* p = static_cast<const char*>(req) + offset;
  return std::string(p, strnlen(p, length - offset));
}

// Writes a field into a packet known to hold it.
template <typename T>
inline void put(void* pkt, size_t offset, T value) {
  le_store<T>(static_cast<uint8_t*>(pkt) + offset, value);
}

// Writes a field only when the packet of `length` bytes holds it.
template <typename T>
inline bool putIfHeld(void* pkt, size_t length, size_t offset, T value) {
  if (!holds(pkt, length, offset, sizeof(T))) return false;
  put(pkt, offset, value);
  return true;
}

// A zeroed reply of `length` bytes from the diag library, with the
// subsystem header of command `code` written (75, 11, code), for the
// commands that write their own header; NULL when none was obtained.
inline uint8_t* reply(uint16_t code, size_t length) {
  auto* rsp = static_cast<uint8_t*>(
      diagpkt_subsys_alloc(DIAG_SUBSYS_FACTORY, code, static_cast<unsigned int>(length)));
  if (rsp == nullptr) return nullptr;
  memset(rsp, 0, length);
  rsp[0] = DIAG_CMD_SUBSYS;
  rsp[1] = DIAG_SUBSYS_FACTORY;
  put<uint16_t>(rsp, 2, code);
  return rsp;
}

}  // namespace diag_request
