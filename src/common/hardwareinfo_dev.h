#pragma once
// Client of the hardware-information device "/dev/hardwareinfo": one ioctl
// per item, the driver answering a text of at most 64 bytes (terminated only
// when shorter) in the caller's buffer.
#include <string>

#include "hardwareinfo_items.h"

constexpr unsigned int HWINFO_BOARD_ID = hwinfo_request(hwinfo_item::board_id);

// One query into the caller's 64-byte buffer: 0, or -1 when the device does
// not open (buffer untouched) or the request fails (buffer starts "Fail").
int gethwInfoToChar(unsigned int request, char* buf);
// The same operation under its second name.
int gethwInfo(unsigned int request, char* buf);
// The answer as text; empty when the query fails.
std::string gethwInfo(unsigned int request);
