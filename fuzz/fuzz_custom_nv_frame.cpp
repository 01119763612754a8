// Binary custom-NV frames as they arrive on the serial port, answered in
// place in the reader's buffer.
#include <string.h>

#include <vector>

#include "ata/ata_custom_nv.h"
#include "fuzz_phone.h"

namespace {
constexpr size_t kReaderBuffer = 8192;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_phone::setUp();
  if (size > kReaderBuffer) return 0;
  // Exactly the reader's room, so a reply that overruns it is caught.
  std::vector<char> frame(kReaderBuffer);
  memcpy(frame.data(), data, size);
  const int count = static_cast<int>(size);
  if (is_custom_nv_frame(frame.data(), count)) {
    hex_cmd_opt_custom_nv(frame.data(), count, static_cast<int>(frame.size()));
  }
  return 0;
}
