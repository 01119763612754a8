#pragma once
// Command codes of the diag protocol that the phone's diag clients use.
#include <stdint.h>

// First byte of a packet.
enum : uint8_t {
  DIAG_CMD_BAD_COMMAND = 19,    // error reply: the command is not served
  DIAG_CMD_BAD_PARAMETER = 20,  // error reply: the request is malformed
  DIAG_CMD_NV_READ = 38,
  DIAG_CMD_NV_WRITE = 39,
  DIAG_CMD_SUBSYS = 75,         // subsystem command: u8 75, u8 subsystem id, u16 command code
};

// Subsystem ids (byte 1 of a subsystem command).
enum : uint8_t {
  DIAG_SUBSYS_FACTORY = 11,
  DIAG_SUBSYS_FS = 19,
};

// Command code of a dispatch table that serves subsystem commands.
#define DIAGPKT_SUBSYS_TABLE_CODE 0xFF
