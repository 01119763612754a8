// Sensors over the simulated phone's sensor services and its registry.
#include <gtest/gtest.h>

#include <memory>

#include "conf/interfaceConf.h"
#include "control/log_capture.h"
#include "hal/Sensors.h"
#include "services/sensors_service.h"
#include "support/sim_root.h"

namespace {

// Runs Sensors against the simulated services and the registry files they maintain, where the
// other sensor tests write those files by hand.
class SimSensorsTest : public testing::Test {
 protected:
  void SetUp() override {
    sim_log::clear();
    // The services have to be registered before Sensors is built, because its constructor already
    // tries to load the list.
    sim_services::registerSensorServices();
    conf = std::make_unique<interfaceConf>();
    sensors = std::make_unique<Sensors>(conf.get());
  }
  // Declared before sensors so that it is destroyed after it: Sensors was given a raw pointer to
  // this object.
  std::unique_ptr<interfaceConf> conf;
  std::unique_ptr<Sensors> sensors;
};

TEST_F(SimSensorsTest, TheProfilesSensorsInBothBootModes) {
  for (const char* mode : {"0", "1"}) {
    sim_root::writeNode("/sys/class/BOOT/BOOT/boot/boot_mode", std::string(mode) + "\n");
    // The boot mode is looked at when the list is loaded, so each mode needs a new load after the
    // node is written.
    ASSERT_TRUE(sensors->sensor_init()) << mode;
    EXPECT_TRUE(sim_log::containsPart("sensor size:8")) << mode;
    struct Case {
      int type;
      const char* name;
    };
    const Case kCases[] = {{1, "vq260"}, {4, "vq260"},    {2, "mg305"},      {5, "lx11"},
                           {8, "lx11"},  {6, "pb28"}, {33171005, "sx93"}, {65610, "sx93b"}};
    for (const Case& c : kCases) EXPECT_EQ(sensors->getSensorName(c.type), c.name) << c.type;
  }
}

TEST_F(SimSensorsTest, CalibrationIsConfirmedInTheRegistry) {
  const std::string registry = "/mnt/vendor/persist/sensors/registry/registry/";
  // Read before the calibration, which changes this file. The default copy must match the earlier
  // text.
  const std::string factory = sim_root::readNode(registry + "vq260_acc_cal");
  EXPECT_TRUE(sensors->do_calibration(1, {}));
  EXPECT_EQ(sim_root::readNode(registry + "vq260_acc_cal_default"), factory);
  // Results are given in millionths, so 1000 stands for 0.001 on each axis.
  EXPECT_EQ(sensors->getSensorData(1), (std::vector<int32_t>{1000, 1000, 1000}));
  // A second calibration raises the versions again.
  EXPECT_TRUE(sensors->do_calibration(1, {}));

  EXPECT_TRUE(sensors->do_calibration(4, {}));
  EXPECT_TRUE(sensors->do_calibration(8, {}));
  EXPECT_TRUE(sensors->do_calibration(5, {}));
  // In thousandths, this is a scale of 1.001.
  EXPECT_EQ(sensors->read_als_calibration_coef(), 1001);
  EXPECT_TRUE(sensors->do_calibration(5, {0}));  // the leak entry
  // The calibration with {0} leaves the leak entry selected for the next read, so this is the leak
  // value and not the 1001 from above.
  EXPECT_EQ(sensors->read_als_calibration_coef(), 1);
  EXPECT_TRUE(sensors->do_calibration(33171005, {}));
  EXPECT_EQ(sensors->sensor_runtest(1, 1), 0);
}

}  // namespace
