#pragma once
// A phone with sensor services: the boot mode node, a sensor manager and a
// sensors HAL serving one list, the calibration service, the section
// "sensor" of the configuration and the calibration registry files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "conf/interfaceConf.h"
#include "control/hidl_control.h"
#include "control/log_capture.h"
#include "hal/Sensors.h"
#include "support/fakes/fake_sensors.h"
#include "support/sim_root.h"

namespace sensortest {

constexpr const char* kBootModeNode = "/sys/class/BOOT/BOOT/boot/boot_mode";
constexpr const char* kConfPath = "/vendor/etc/velqari/factoryInterfaceConfig.json";
constexpr const char* kRegistry = kSensorRegistryDir;

// The phone's sensors: names with a model word and further words.
inline std::vector<fakes::SensorInfo> phoneSensors() {
  return {
      fakes::sensorInfo(1, 1, "vq260 Accelerometer"), fakes::sensorInfo(2, 4, "vq260 Gyroscope"),
      fakes::sensorInfo(3, 5, "lx11 Ambient Light"),  fakes::sensorInfo(4, 8, "lx11 Proximity"),
      fakes::sensorInfo(5, 33171005, "sx93 SAR"),    fakes::sensorInfo(6, 65610, "sx93b SAR"),
  };
}

// A calibration file body: one member named after the file, one item per
// axis with its version and value.
struct item {
  const char* name;
  int ver;
  double data;
};
std::string calFile(const std::string& calName, const std::vector<item>& items);

class SensorsTest : public testing::Test {
 protected:
  void SetUp() override;

  void setBootMode(const std::string& mode) { sim_root::writeNode(kBootModeNode, mode + "\n"); }
  // The configuration file with this "sensor" section (JSON text).
  void writeSection(const std::string& section);
  // A Sensors object over a fresh configuration.
  std::unique_ptr<Sensors> make();

  // Registry files: the entry file of `entry` naming `calName`, and the
  // calibration file itself.
  void writeEntry(const std::string& entry, const std::string& calName);
  void writeCal(const std::string& calName, const std::vector<item>& items);
  std::string registryFile(const std::string& name) { return sim_root::readNode(kRegistry + name); }

  android::sp<fakes::FakeSensorManager> manager;
  std::unique_ptr<interfaceConf> conf;
};

}  // namespace sensortest
