#pragma once
// The body of a raw custom-NV request, the same in the serial port's binary
// frames and in diag command 253: after the transport's 4-byte header,
//   op u8 | nv_type u8 | id u16 | offset u32 | size u16 | data...
// little-endian. Each transport keeps its own framing (the serial trailer,
// the diag packet's length) and its own rule for what a write carries: the
// frame writes all the data up to its trailer, the diag request the
// declared size of it.
#include <stddef.h>
#include <stdint.h>

#include "le_field.h"

struct custom_nv_request {
  uint8_t op = 0;      // 0 read, 1 write
  uint8_t nvType = 0;
  uint16_t id = 0;
  int32_t offset = 0;  // passed through as the service's int
  uint16_t size = 0;   // bytes to read, or the declared bytes of a write
  const uint8_t* data = nullptr;  // what follows the fields
  size_t dataLen = 0;
};

constexpr size_t kCustomNvOpOffset = 4;
constexpr size_t kCustomNvTypeOffset = 5;
constexpr size_t kCustomNvIdOffset = 6;
constexpr size_t kCustomNvItemOffset = 8;
constexpr size_t kCustomNvSizeOffset = 12;
constexpr size_t kCustomNvDataOffset = 14;

// Decodes the request in the first `length` bytes of `pkt` (the transport's
// framing after them excluded). The one bounds rule: every field lies inside
// those bytes; false (out untouched) when they are too short.
inline bool decode_custom_nv_request(const uint8_t* pkt, size_t length, custom_nv_request* out) {
  if (pkt == nullptr || out == nullptr || length < kCustomNvDataOffset) return false;
  out->op = pkt[kCustomNvOpOffset];
  out->nvType = pkt[kCustomNvTypeOffset];
  out->id = le_load<uint16_t>(pkt + kCustomNvIdOffset);
  out->offset = static_cast<int32_t>(le_load<uint32_t>(pkt + kCustomNvItemOffset));
  out->size = le_load<uint16_t>(pkt + kCustomNvSizeOffset);
  out->data = pkt + kCustomNvDataOffset;
  out->dataLen = length - kCustomNvDataOffset;
  return true;
}
