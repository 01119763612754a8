// Diag requests of subsystem 11 as a station sends them, through the
// registered tables: the first input byte picks the command (52, 54, 252 or
// 253) and the rest is the request after its subsystem header, so every
// command gets a well-addressed request.
#include <iterator>

#include "fuzz_phone.h"

namespace {
const uint16_t kCommands[] = {52, 54, 252, 253};
// Station command 56 wipes user data and ends the process by design.
constexpr uint16_t kStationWipe = 56;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint16_t code = kCommands[data[0] % std::size(kCommands)];
  if (code == 54 && size >= 3 && (data[1] | (data[2] << 8)) == kStationWipe) return 0;
  fuzz_phone::diagRequest(code, data + 1, size - 1);
  return 0;
}
