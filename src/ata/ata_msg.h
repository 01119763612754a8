#pragma once
// One AT command or reply in flight between the serial reader, the diag
// handlers, the router and the command tables, and the line codec that turns
// a station's AT line into a message and an answered message into the
// serial reply.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Fields in wire-documented order. Builders start from a fresh value: every
// field zero or empty and `result` preset to 1 (fail until answered).
struct ata_msg_t {
  int32_t relayA = 0;      // low byte travels to the client and back
  int32_t cmd = 0;         // command or case number; never sent to a client
  int32_t fromAtLine = 0;  // 1 once the codec filled the message
  std::string sub;         // kind: "query", "ctrl", "runcase", "stat", ...
  int32_t relayB = 0;      // like relayA
  int32_t result = 1;      // 0 pass, anything else fail
  std::string msg;         // command words without prefix; then the answer
  std::string pkg;         // client package; empty means velqari_pkg
  uint8_t special = 0;     // 1 for a line that is none of the service's kinds
  uint8_t* data = nullptr; // borrowed binary block, or the client's answer
  uint32_t dataLen = 0;
  // Owner of the copy of a client's answer data that `data` then points to;
  // shared so that copies of the message keep it readable.
  std::shared_ptr<std::vector<uint8_t>> answerData;
};

// Load-time texts of the AT service (defined with the hub's globals).
extern std::string velqari_pkg;                // "com.factory.velqari"
extern std::vector<std::string> at_cmd_prefix; // "AT+", "AT*", "AT@", "ATD", "ATE", "AT$", "AT^"

// The line begins with one of at_cmd_prefix, compared byte for byte.
bool begins_with_at_prefix(const std::string& text);

// Fills fromAtLine, sub, msg and special from one received line; false for a
// line that is no AT command.
bool ATA_format_cmd_string(ata_msg_t& msg, std::string line);
// Replaces `reply` with the serial reply of an answered message; false when
// the message has no reply of this service (reply then left as it was for a
// special line, "\r\nfail\r\n" for an unknown kind).
bool ATA_result_process(ata_msg_t* msg, std::string& reply);

// sub = "query", then every "AT+" erased from msg until none is left.
void toQueryCmd(ata_msg_t* msg);
// sub = "query", msg = text.
void toQueryCmd(ata_msg_t* msg, std::string text);
// sub = "ctrl", then every "AT+" erased from msg until none is left.
void toCtrCmd(ata_msg_t* msg);
