// A station line through the whole router: the codec, the system-state
// answers, the command tables (query, ctrl, runcase, reconfig, clear, the
// customer's) and the application client, then the serial reply.
#include "ata/ataFactoryComm.h"
#include "ata/ata_msg.h"
#include "fuzz_phone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ataFactoryComm* hub = fuzz_phone::hub();
  ata_msg_t msg;
  std::string reply;
  if (ATA_format_cmd_string(msg, fuzz_phone::text(data, size))) hub->ata_callback(&msg);
  ATA_result_process(&msg, reply);
  return 0;
}
