#pragma once
// Bridges from the diag handlers to the AT router: each builds one fresh
// ata_msg_t (result preset to 1), hands it to ata_callback on the hub that
// initDiag recorded, and gives back what the caller reads. The router
// answers in the calling thread. Without a hub the message stays unanswered
// (result 1).
#include <stdint.h>

#include <string>
#include <type_traits>

#include "ata/ata_msg.h"

// Hands a message the caller built to the router; the answer is left in it.
// For messages the bridges below do not build (attached data, other kinds).
void diag_route(ata_msg_t* msg);

// ctrl power words ("power,sleep", "power,poweroff", ...); 1 always: the
// callers report success once the words were handed over.
int send_power_cmd(const char* words);
// ctrl words; the whole answered message.
ata_msg_t send_ctrl_cmd(std::string words);
// query words; the whole answered message (the answer text in msg).
ata_msg_t send_query_cmd(std::string words);
// A plain AT text (special = 1); the whole answered message.
ata_msg_t send_AT_cmd(std::string text);
// A test case: kind "runcase", cmd = id, msg = name; the answered result.
int run_case(int id, const char* name);
// ctrl words with cmd = id; the answered result.
int ctr_velqari(int id, const char* name);

// A status field of type T for a result that decides it whole: 0 for 0,
// else the result's low bits, or 1 when those are 0 (a result of 256 or
// 65536 must not read as passed).
template <typename T>
T result_status(int32_t result) {
  static_assert(std::is_unsigned<T>::value, "a status field is unsigned");
  if (result == 0) return 0;
  const auto low = static_cast<T>(result);
  return low != 0 ? low : T{1};
}
