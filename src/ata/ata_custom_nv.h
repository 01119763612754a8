#pragma once
// Binary custom-NV frames on the serial port. A request is
//   4B 0B FD 00 | op u8 | nv_type u8 | id u16 | offset u32 | size u16 or payload | 0A 0D 7E
// (little-endian; op 0 reads size bytes, op 1 writes the payload), and is
// answered in the buffer it arrived in.

#include <cstddef>

// True when the bytes begin with the frame header; 1 to 3 bytes that are
// the header's first bytes begin a frame too.
bool is_custom_nv_frame(const char* buf, size_t count);
// True when the 3 bytes at `p` are the frame trailer.
bool is_custom_nv_trailer(const char* p);
constexpr size_t kCustomNvFraming = 7;  // header and trailer

// The status-1 reply to a frame that cannot be answered (too long for the
// buffer), built in place; its length, 0 when even that does not fit.
int refuse_custom_nv_frame(char* frame, int length, int capacity);

// Answers one frame of `length` bytes in place in a buffer of `capacity`
// bytes; the reply length, 0 for no reply. The reply never reaches past
// `capacity`: a read whose data or another op whose echo would not fit is
// refused with status 1. A frame too short for its fields (under 17
// bytes) is refused with status 1 and reaches no service.
int hex_cmd_opt_custom_nv(char* frame, int length, int capacity);
