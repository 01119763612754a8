#pragma once
// Client of the hardware-information device "/dev/hardwareinfo": one ioctl
// per item, the driver answering a text of at most 64 bytes (terminated only
// when shorter) in the caller's buffer.
#include <string>

// _IOWR('H', nr, char[64]); the command number goes in the low byte.
constexpr unsigned int HWINFO_REQUEST_BASE = 0xC0404800u;
constexpr unsigned int HWINFO_BOARD_ID = HWINFO_REQUEST_BASE | 0x18u;
constexpr unsigned int HWINFO_ANSWER_SIZE = 64;

// One query into the caller's 64-byte buffer: 0, or -1 when the device does
// not open (buffer untouched) or the request fails (buffer starts "Fail").
int gethwInfoToChar(unsigned int request, char* buf);
// The same operation under its second name.
int gethwInfo(unsigned int request, char* buf);
// The answer as text; empty when the query fails.
std::string gethwInfo(unsigned int request);
