// Diag command 251 with the whole two-level factory table behind it: the
// input is the request after its subsystem header.
#include <string.h>

#include "ata_qcom/qen_diag_fac.h"
#include "fuzz_phone.h"

namespace {

// Rows whose every run waits seconds by design (0/20 gives each of its two
// check services 2 s, 0/31 flushes every file system of the machine and
// waits 1 s): one such input costs thousands of others, and its mutations
// keep hitting it, so the run would spend most of its time asleep. The unit
// suites cover both rows; their refusals take the same checks as any row.
struct Row {
  uint16_t group;
  uint32_t sub;
};
constexpr Row kWaitingRows[] = {{0, 20}, {0, 31}};

// The four bytes of the subsystem header that diagRequest puts before the input.
constexpr size_t kSubsysHeader = 4;

bool addressesWaitingRow(const uint8_t* data, size_t size) {
  if (size + kSubsysHeader < kFacLevel2Offset + sizeof(uint32_t)) return false;
  uint16_t group;
  uint32_t sub;
  memcpy(&group, data + kFacLevel1Offset - kSubsysHeader, sizeof(group));
  memcpy(&sub, data + kFacLevel2Offset - kSubsysHeader, sizeof(sub));
  for (const Row& r : kWaitingRows) {
    if (r.group == group && r.sub == sub) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (addressesWaitingRow(data, size)) return 0;
  fuzz_phone::diagRequest(251, data, size);
  return 0;
}
