// Calibration through the calibration service, confirmed in the registry.
#include <chrono>

#include <log/log.h>
#include <vendor/qti/hardware/sensorscalibrate/1.0/ISensorsCalibrate.h>

#include "hal/sensorsCalibrate.h"
#include "sensors_fixture.h"

namespace sensortest {
namespace {

using ::android::sp;
using ::vendor::qti::hardware::sensorscalibrate::V1_0::ISensorsCalibrate;
using Cal = fakes::FakeSensorsCalibrate;

constexpr const char* kAccCal = "vq260_acc_cal";

class SensorsCalibrateTest : public SensorsTest {
 protected:
  void SetUp() override {
    SensorsTest::SetUp();
    writeEntry("sensor_devinfo.gsensor_vq260", kAccCal);
    writeCal(kAccCal, {{"x", 0, 0}, {"y", 0, 0}, {"z", 0, 0}});
    service = new Cal;
    service->answer(Cal::method::SensorsCalibrate).texts = {"calibrate:1"};
    service->registerAsService();
    sensors = make();
    Sensor_rev factory;
    ASSERT_TRUE(sensors->get_sensor_calibration_rev(1, factory));  // makes the default copy
    writeCal(kAccCal, {{"x", 3, 0.1}, {"y", 3, 0.2}, {"z", 3, 0.3}});
  }
  // The service's calibration writes the registry: versions up by `step`.
  void calibrationRaises(int step) {
    service->answer(Cal::method::SensorsCalibrate).during = [this, step] {
      writeCal(kAccCal, {{"x", 3 + step, 0.4}, {"y", 3 + step, 0.5}, {"z", 3 + step, 0.6}});
    };
  }
  static double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }

  sp<Cal> service;
  std::unique_ptr<Sensors> sensors;
};

TEST_F(SensorsCalibrateTest, ConfirmedAtTheFirstReread) {
  calibrationRaises(1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(sensors->do_calibration(1, {}));
  EXPECT_LT(msSince(start), 400);
  std::vector<fakes::Call> calls = service->callsAt(Cal::method::SensorsCalibrate);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"1", "2"}));  // test type 2 by default
  EXPECT_TRUE(sim_log::containsPart("rev2 x_ver:4,y_ver:4,z_ver:4"));
}

TEST_F(SensorsCalibrateTest, NotConfirmedAfterSixRereads) {
  for (int step : {0, 2}) {
    calibrationRaises(step);
    sim_log::clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(sensors->do_calibration(1, {7})) << step;
    EXPECT_GE(msSince(start), 600) << step;
    int readings = 0;
    for (const sim_log::Entry& e : sim_log::entries()) {
      if (e.text.find("rev2 x_ver:") != std::string::npos) ++readings;
    }
    EXPECT_EQ(readings, 12) << step;  // six rereads, each logged with the reading before
    writeCal(kAccCal, {{"x", 3, 0.1}, {"y", 3, 0.2}, {"z", 3, 0.3}});
  }
  EXPECT_EQ(service->callsAt(Cal::method::SensorsCalibrate)[0].args[1], "7");
}

TEST_F(SensorsCalibrateTest, RefusedBeforeTheServiceWhenTheRegistryIsUnusable) {
  // The versions stay at 3 and only the values return to the defaults, so it is the values that
  // get the data refused.
  writeCal(kAccCal, {{"x", 3, 0}, {"y", 3, 0}, {"z", 3, 0}});  // the factory data
  EXPECT_FALSE(sensors->do_calibration(1, {}));
  EXPECT_TRUE(sim_log::containsPart("get_rev error."));
  EXPECT_TRUE(service->calls().empty());
}

TEST_F(SensorsCalibrateTest, ServiceVerdicts) {
  struct Case {
    const char* text;
    bool callBack;
    bool ok;
  };
  const Case kCases[] = {
      {"calibrate:1", true, true}, {"calibrate:0", true, false}, {"1", true, true},
      {"10", true, true},          {"0:1", true, true},         {"calibrate:", true, false},
      {"", true, false},           {"x", true, false},          {"calibrate:1", false, false},
  };
  Sensor methods;
  for (const Case& c : kCases) {
    service->answer(Cal::method::SensorsCalibrate).texts = {c.text};
    service->answer(Cal::method::SensorsCalibrate).callBack = c.callBack;
    EXPECT_EQ(methods.do_calibration(nullptr, 1, {}), c.ok) << c.text << " " << c.callBack;
  }
  EXPECT_EQ(methods.sensor_runtest(nullptr, 4, 3), 0);  // the answer does not count
  EXPECT_EQ(service->calls().back().args, (std::vector<std::string>{"4", "3"}));
}

TEST_F(SensorsCalibrateTest, TypesWithoutVersionsTakeTheServiceAnswer) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(sensors->do_calibration(33171005, {}));
  EXPECT_LT(msSince(start), 100);
  service->answer(Cal::method::SensorsCalibrate).texts = {"sar:0"};
  EXPECT_FALSE(sensors->do_calibration(33171005, {}));
  EXPECT_FALSE(sim_log::containsPart("rev2 x_ver"));
}

TEST_F(SensorsCalibrateTest, LightSensorNeedsOnlyTheXVersion) {
  writeEntry("sensor_devinfo.als_lx11", "lx11_als_cal");
  writeCal("lx11_als_cal", {{"scale", 0, 1}});
  Sensor_rev factory;
  ASSERT_TRUE(sensors->get_sensor_calibration_rev(5, factory));
  writeCal("lx11_als_cal", {{"scale", 2, 1.5}});
  service->answer(Cal::method::SensorsCalibrate).during = [this] {
    writeCal("lx11_als_cal", {{"scale", 3, 1.6}});
  };
  EXPECT_TRUE(sensors->do_calibration(5, {}));
}

TEST_F(SensorsCalibrateTest, MissingOrFailingServiceIsLookedUpAgain) {
  sim_hidl::unregisterService(ISensorsCalibrate::descriptor);
  Sensor methods;
  EXPECT_FALSE(methods.do_calibration(nullptr, 1, {}));
  EXPECT_EQ(methods.sensor_runtest(nullptr, 1, 2), -1);
  bool errorLine = false;
  for (const sim_log::Entry& e : sim_log::entries()) {
    errorLine |= e.prio == ANDROID_LOG_ERROR && e.text == "get ISensorsCalibrate service error.";
  }
  EXPECT_TRUE(errorLine);
  EXPECT_FALSE(getSensorService());

  service->registerAsService();
  EXPECT_TRUE(getSensorService());
  // Taken after the binding above, so the one extra lookup at the end belongs to the recovery.
  const int lookups = sim_hidl::lookupCount(ISensorsCalibrate::descriptor);
  // The failed call is not retried, but it drops the binding, so the next call looks the service
  // up again and succeeds.
  service->failNextCalls();
  EXPECT_FALSE(methods.do_calibration(nullptr, 1, {}));
  EXPECT_TRUE(methods.do_calibration(nullptr, 1, {}));
  EXPECT_EQ(sim_hidl::lookupCount(ISensorsCalibrate::descriptor), lookups + 1);
  EXPECT_TRUE(sensors->do_reset_sensor_cali(1));
  EXPECT_TRUE(sim_log::containsPart("do_gsendor_reset_cali"));
}

}  // namespace
}  // namespace sensortest
