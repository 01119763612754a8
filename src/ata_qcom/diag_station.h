#pragma once
// Diag command 54: the serial-number and station commands. Each numbered
// command answers one text value (at most 511 characters).
//
// Request: u8 75, u8 11, u16 54, u16 command number; command 58 adds u16
// word length, u16 size (logged only) and the carrier word at offset 10.
// Reply (value length + 13 bytes): u8 75, u8 11, u16 54, u16 command
// number, u16 value length, u16 0, u16 status (0 when the value is not
// empty, 1 when it is), the value and a NUL. Numbers without a command get
// no reply; a request too short for its fields is refused with error reply
// 20.
#include <string>

// The value stored under `key` in fac_value_map (a missing key is entered
// empty); empty for a NULL key.
std::string get_value(const char* key);
std::string get_value(std::string key);

// Loads the wlan driver in test mode and starts "ptt_ffbm" (command 60).
void wifi_set_prop();
