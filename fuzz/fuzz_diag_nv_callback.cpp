// Packets the modem side hands to the diag NV client's data callback,
// whether or not a request is waiting for them.
#include <vector>

#include "diag/diag_nv.h"
#include "fuzz_phone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_phone::setUp();
  std::vector<unsigned char> packet(data, data + size);
  int context = 100;
  process_diag_data(packet.data(), static_cast<int>(packet.size()), &context);
  return 0;
}
