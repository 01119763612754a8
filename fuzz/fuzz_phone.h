#pragma once
// The simulated phone a fuzz target runs against: inside sim/sandbox only
// (the library writes fixed device paths and may ask for a reboot), with the
// reference services of the phone's other processes registered and, where a
// target routes messages, the command hub and a test application client.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

class ataFactoryComm;

namespace fuzz_phone {

// Called at the start of every input: the first call refuses to go on
// outside the sandbox and registers the reference services; every call
// empties the log capture and gives the custom-NV store (kept in memory)
// its fresh items again.
void setUp();
// setUp, then the hub (which registers the diag tables) and the demo client
// of the default package.
ataFactoryComm* hub();

// One request of subsystem 11 command `code` with `body` after its header,
// through the registered tables on a thread of the diag library; bodies
// past 4 KiB are not sent.
void diagRequest(uint16_t code, const uint8_t* body, size_t size);

// The input as text (NUL bytes kept).
inline std::string text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz_phone
