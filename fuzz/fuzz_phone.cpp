#include "fuzz_phone.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "ata/ataFactoryComm.h"
#include "control/diag_control.h"
#include "control/hidl_control.h"
#include "control/log_capture.h"
#include "factory_sim/demo_app.h"
#include "services/customnv_service.h"
#include "services/qcrinvopt_service.h"
#include "utils/system_restart.h"

namespace {

// The library's one direct restart (diag factory 3/1 with mode 1) would end
// this sandbox and the run with it: the fuzzed phone notes it instead, as
// the recording stand-ins note the shell's reboot.
int noteRestart(int) {
  FILE* log = fopen("/sim/commands.log", "ae");
  if (log != nullptr) {
    fputs("reboot()\n", log);
    fclose(log);
  }
  return 0;
}

}  // namespace

namespace fuzz_phone {

namespace {

android::sp<sim_services::CustomNvService>& customNv() {
  static android::sp<sim_services::CustomNvService> service;
  return service;
}

// The custom-NV store every input starts from: raw items where the seeds
// read and write, so a read finds data and each input's outcome is its own.
sim_services::CustomNvService::Entries freshCustomNv() {
  using sim_services::CustomNvService;
  std::vector<uint8_t> bytes(64);
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<uint8_t>(i);
  return {{CustomNvService::itemKey(0, 1), bytes}, {CustomNvService::itemKey(3, 2), bytes}};
}

}  // namespace

void setUp() {
  // The capture keeps what the library logs; a long run would fill memory.
  sim_log::clear();
  static bool done = false;
  if (done) {
    customNv()->reset(freshCustomNv());
    return;
  }
  done = true;
  replace_system_restart(&noteRestart);
  const char* flag = getenv("SIM_ROOT");
  if (flag == nullptr || strcmp(flag, "1") != 0 || access("/sim/commands.log", F_OK) != 0) {
    fprintf(stderr, "refusing to run outside sim/sandbox\n");
    _exit(2);
  }
  // The log would cost more than the code under test; FI_LOG_ECHO=1 shows it.
  sim_log::setEcho(getenv("FI_LOG_ECHO") != nullptr);
  // In memory: a file read and rewritten on every call would slow a run to
  // a few dozen inputs a second.
  customNv() = sim_services::registerCustomNvService("");
  customNv()->reset(freshCustomNv());
  sim_services::registerQcriNvOptService();
}

ataFactoryComm* hub() {
  setUp();
  static ataFactoryComm* h = [] {
    ataFactoryComm* made = ataFactoryComm::instantiate();
    static android::sp<demo_app> app = new demo_app();
    ataFactoryComm::registerClient(velqari_pkg,
                                   sim_hidl::remote<ataFactoryComm::IAtaMsgEvent>(app));
    return made;
  }();
  return h;
}

void diagRequest(uint16_t code, const uint8_t* body, size_t size) {
  // Long enough for the slowest handler; a hang is the fuzzer's time-out.
  constexpr int kReplyWaitMs = 20000;
  hub();
  if (size > 4096) return;
  sim_diag::Packet req = {75, 11, static_cast<uint8_t>(code & 0xFF),
                          static_cast<uint8_t>(code >> 8)};
  req.insert(req.end(), body, body + size);
  sim_diag::request(req, kReplyWaitMs);
}

}  // namespace fuzz_phone
