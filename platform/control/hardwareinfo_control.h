#pragma once
// The hardware-information driver stand-in. On the simulated phone
// "/dev/hardwareinfo" is a plain file holding the driver's answers as text,
// one per line:
//     <command number> <answer>      e.g.  0x18 QEN_EVT_V01
//     <command number> reject        the driver refuses the request
//     <command number> "<answer>"    quoted, may hold blanks or be empty
// '#' starts a comment line. A command missing from the table is refused.
// ioctl() on a descriptor of that file answers from the table; every other
// ioctl goes to the C library. Without the file there is no device.
#include <string>

namespace sim_hwinfo {

constexpr const char* kDevicePath = "/dev/hardwareinfo";
constexpr unsigned int kRequestBase = 0xC0404800u;  // _IOWR('H', nr, char[64])

// Rewrites the table on the phone; an empty text leaves an empty table.
void writeTable(const std::string& table);
// Removes the device node.
void removeDevice();

}  // namespace sim_hwinfo
