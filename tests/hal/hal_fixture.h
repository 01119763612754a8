#pragma once
// The configuration a device class is built over, written on the phone.
#include <memory>
#include <string>

#include "conf/interfaceConf.h"
#include "control/hardwareinfo_control.h"
#include "control/log_capture.h"
#include "support/sim_root.h"

namespace hal_test {

constexpr const char* kConfPath = "/vendor/etc/velqari/factoryInterfaceConfig.json";

// Writes `json` as the phone's configuration file.
inline void writeConfig(const std::string& json) { sim_root::writeNode(kConfPath, json); }

// Writes `json` as the phone's configuration file (no board layer) and
// returns a configuration read from it; the log starts empty.
inline std::unique_ptr<interfaceConf> confOf(const std::string& json) {
  writeConfig(json);
  sim_hwinfo::writeTable("");
  auto conf = std::make_unique<interfaceConf>();
  sim_log::clear();
  return conf;
}

}  // namespace hal_test
