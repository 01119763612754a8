// The JSON interface configuration as the phone's vendor partition holds it:
// parsed, then every section asked for with its overrides applied.
#include <stdio.h>

#include "conf/interfaceConf.h"
#include "fuzz_phone.h"

namespace {
const char kConfig[] = "/vendor/etc/velqari/factoryInterfaceConfig.json";
const char* const kSections[] = {"factorynv", "batteryinfo", "hardwareinfo", "driver_node",
                                 "light",     "smartpa",     "systemInfo",   "touchext",
                                 "sensors",   "acm_dev",     "qcom",         ""};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_phone::setUp();
  FILE* f = fopen(kConfig, "we");
  if (f == nullptr) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  interfaceConf conf;
  for (const char* s : kSections) {
    conf.getPlatformConfig(s);
    conf.getConfig(s);
  }
  conf.get_acm_port();
  conf.isNormal();
  return 0;
}
