// Diag command 251 with the whole two-level factory table behind it: the
// input is the request after its subsystem header.
#include "fuzz_phone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_phone::diagRequest(251, data, size);
  return 0;
}
