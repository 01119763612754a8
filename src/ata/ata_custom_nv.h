#pragma once
// Binary custom-NV frames on the serial port. A request is
//   4B 0B FD 00 | op u8 | nv_type u8 | id u16 | offset u32 | size u16 or payload | 0A 0D 7E
// (little-endian; op 0 reads size bytes, op 1 writes the payload), and is
// answered in the buffer it arrived in.

// True when the chunk begins with the frame header.
bool is_custom_nv_frame(const char* buf, int count);

// Answers one frame of `length` bytes in place in a buffer of `capacity`
// bytes; the reply length, 0 for no reply. The reply never reaches past
// `capacity`: a read whose data or another op whose echo would not fit is
// refused with status 1. A frame too short for its fields (under 17
// bytes) is refused with status 1 and reaches no service.
int hex_cmd_opt_custom_nv(char* frame, int length, int capacity);
