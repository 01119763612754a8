// The sensor list by boot mode, names and descriptors, the configured
// calibration results.
#include <android/frameworks/sensorservice/1.0/ISensorManager.h>
#include <android/hardware/sensors/1.0/ISensors.h>

#include "sensors_fixture.h"

namespace sensortest {
namespace {

using ::android::sp;
using ::android::frameworks::sensorservice::V1_0::ISensorManager;
using ::android::hardware::sensors::V1_0::ISensors;

// Needs the exact priority, tag and whole text, while containsPart accepts a fragment from any
// line. Priority 4 is Android's info level.
bool androidLine(int prio, const std::string& text) {
  for (const sim_log::Entry& e : sim_log::entries()) {
    if (e.prio == prio && e.tag == "factoryInterface_common" && e.text == text) return true;
  }
  return false;
}

TEST_F(SensorsTest, BootModeChoosesTheService) {
  struct Case {
    const char* mode;
    bool fromHal;
    const char* line;
  };
  const Case kCases[] = {
      {"1", true, "[Meta] Meta mode boot!"},
      {"0", false, "[Meta] Normal mode boot!"},
      {"7", false, "[Meta] Not Support boot mode! BootMode=7"},
  };
  // The manager from SetUp stays registered beside this service, so only the boot mode can decide
  // which list is used. The lists are told apart by name and by size, one entry against six.
  sp<fakes::FakeSensorsHal> hal = new fakes::FakeSensorsHal;
  hal->setList({fakes::sensorInfo(9, 1, "hal0 Accelerometer")});
  hal->registerAsService();
  for (const Case& c : kCases) {
    sim_log::clear();
    setBootMode(c.mode);
    std::unique_ptr<Sensors> sensors = make();
    EXPECT_TRUE(sensors->inited) << c.mode;
    EXPECT_EQ(sensors->getSensorName(1), c.fromHal ? "hal0" : "vq260") << c.mode;
    EXPECT_TRUE(androidLine(4, c.line)) << c.mode;
    EXPECT_TRUE(sim_log::containsPart(c.fromHal ? "sensor size:1" : "sensor size:6")) << c.mode;
  }
  // Each service was looked up once and then held.
  EXPECT_EQ(sim_hidl::lookupCount(ISensors::descriptor), 1);
  // Modes 0 and 7 each use the manager through their own Sensors object, yet there was one lookup.
  // The handle is therefore kept beyond the life of a single object.
  EXPECT_EQ(sim_hidl::lookupCount(ISensorManager::descriptor), 1);
}

TEST_F(SensorsTest, NamesAndDescriptorsByType) {
  std::vector<fakes::SensorInfo> list = phoneSensors();
  // A nameless accelerometer ahead of the named one.
  list.insert(list.begin(), fakes::sensorInfo(20, 1, ""));
  list.push_back(fakes::sensorInfo(21, 6, "prs1"));
  manager->setList(list);
  std::unique_ptr<Sensors> sensors = make();

  struct Case {
    int type;
    const char* name;
  };
  // The name is cut at the first space: "vq260 Gyroscope" gives vq260, and "prs1", which has no
  // space, is returned whole. Type 2 is not in the list and gives an empty string.
  const Case kCases[] = {{1, "vq260"}, {4, "vq260"}, {5, "lx11"},      {8, "lx11"},
                         {33171005, "sx93"}, {65610, "sx93b"}, {6, "prs1"}, {2, ""}};
  for (const Case& c : kCases) EXPECT_EQ(sensors->getSensorName(c.type), c.name) << c.type;
  // The name search logs the nameless entry and goes on to the next accelerometer. The descriptor
  // search below does not skip it.
  EXPECT_TRUE(sim_log::containsPart("tmpSensor.name is null, type:1"));
  EXPECT_TRUE(sim_log::containsPart("not find sensor real name ,type:2"));

  std::shared_ptr<const sensor_t> acc = sensors->getSensor(1);
  ASSERT_NE(acc, nullptr);
  EXPECT_EQ(acc->handle, 20);  // the first of the type, named or not
  // An empty name becomes a null pointer in the descriptor, so callers have to check it before
  // using it as text.
  EXPECT_EQ(acc->name, nullptr);
  std::shared_ptr<const sensor_t> light = sensors->getSensor(5);
  ASSERT_NE(light, nullptr);
  EXPECT_STREQ(light->name, "lx11 Ambient Light");
  EXPECT_STREQ(light->vendor, "Velqari");
  EXPECT_STREQ(light->stringType, "type.5");
  EXPECT_EQ(light->minDelay, 5000);
  EXPECT_EQ(sensors->getSensor(2), nullptr);
  EXPECT_TRUE(sim_log::containsPart("not find sensor"));
}

TEST_F(SensorsTest, HeldDescriptorOutlivesAReload) {
  std::unique_ptr<Sensors> sensors = make();
  // The descriptor carries plain char pointers, so the text they refer to must live as long as
  // this shared pointer does, even after the list has been replaced.
  std::shared_ptr<const sensor_t> light = sensors->getSensor(5);
  ASSERT_NE(light, nullptr);
  manager->setList({fakes::sensorInfo(1, 1, "other")});
  ASSERT_TRUE(sensors->sensor_init());
  // The reload dropped type 5, so new queries find nothing. Only the pointer held from before
  // still reaches the old entry.
  EXPECT_EQ(sensors->getSensor(5), nullptr);
  EXPECT_STREQ(light->name, "lx11 Ambient Light");  // still the old entry's text
}

TEST_F(SensorsTest, WithoutAServiceNothingIsListedAndTheNextCallLooksAgain) {
  sim_hidl::unregisterService(ISensorManager::descriptor);
  std::unique_ptr<Sensors> sensors = make();
  // Construction succeeds without a service and only leaves inited false. Each query can then try
  // the load again.
  EXPECT_FALSE(sensors->inited);
  EXPECT_EQ(sensors->getSensorName(1), "");
  EXPECT_EQ(sensors->getSensor(1), nullptr);
  EXPECT_TRUE(sim_log::containsPart("sensor init error."));

  manager->registerAsService();
  // No explicit sensor_init() is needed: the query sees that nothing was loaded, finds the service
  // now registered, and loads the list first.
  EXPECT_EQ(sensors->getSensorName(1), "vq260");
  EXPECT_TRUE(sensors->inited);
}

TEST_F(SensorsTest, ManagerErrorResultAndSilentServiceGiveAnEmptyList) {
  manager->setResult(fakes::SensorManagerResult::UNKNOWN_ERROR);
  std::unique_ptr<Sensors> sensors = make();
  // inited says that the service was reached, not that it delivered sensors. An error result
  // therefore gives true with an empty list, and only a failed call or lookup gives false.
  EXPECT_TRUE(sensors->inited);
  EXPECT_TRUE(sim_log::containsPart("get sensor list error."));
  EXPECT_EQ(sensors->getSensorName(1), "");

  manager->setResult(fakes::SensorManagerResult::OK);
  // The call itself succeeds but its callback never runs, so no result arrives. This still counts
  // as a load with an empty list.
  manager->setCallBack(false);
  EXPECT_TRUE(sensors->sensor_init());
  EXPECT_EQ(sensors->getSensor(1), nullptr);
}

TEST_F(SensorsTest, FailedCallOrDeathEmptiesTheHandle) {
  std::unique_ptr<Sensors> sensors = make();
  ASSERT_EQ(sim_hidl::lookupCount(ISensorManager::descriptor), 1);

  // This is a failed call, not an error result: it drops the held handle and clears inited. The
  // load after it looks the service up again, which brings the count to 2.
  manager->failNextCalls();
  EXPECT_FALSE(sensors->sensor_init());
  EXPECT_FALSE(sensors->inited);
  EXPECT_TRUE(sensors->sensor_init());  // looked up again
  EXPECT_EQ(sim_hidl::lookupCount(ISensorManager::descriptor), 2);

  sp<fakes::FakeSensorManager> second = new fakes::FakeSensorManager;
  second->setList({fakes::sensorInfo(1, 1, "next0")});
  // The death notice empties the handle without any call from Sensors. The replacement is
  // registered only afterwards, so the next load must look up again to find "next0".
  manager->die();
  EXPECT_TRUE(sim_log::containsPart("ISensorManager hal died, set mSensorManager to null"));
  second->registerAsService();
  EXPECT_TRUE(sensors->sensor_init());
  EXPECT_EQ(sensors->getSensorName(1), "next0");

  // The HAL handle has no death link: a failed call empties it.
  setBootMode("1");
  sp<fakes::FakeSensorsHal> hal = new fakes::FakeSensorsHal;
  hal->setList({fakes::sensorInfo(1, 1, "hal0")});
  hal->registerAsService();
  EXPECT_TRUE(sensors->sensor_init());
  EXPECT_EQ(sim_hidl::linkCount(hal), 0u);
  hal->failNextCalls();
  // With no death notice for this service, the failure of a call is the only sign that the handle
  // is stale. This load is lost, and the next one makes the second lookup.
  EXPECT_FALSE(sensors->sensor_init());
  EXPECT_TRUE(sensors->sensor_init());
  EXPECT_EQ(sim_hidl::lookupCount(ISensors::descriptor), 2);
}

TEST_F(SensorsTest, AManagerWhoseDeathLinkFailedServesOneLoad) {
  // Without a death link a stale manager would go unnoticed, so the handle is used for the load in
  // progress and then not kept.
  sim_hidl::refuseNextLinks(manager);
  std::unique_ptr<Sensors> sensors = make();
  EXPECT_EQ(sensors->getSensorName(1), "vq260");
  EXPECT_TRUE(sensors->sensor_init());  // not kept: looked up and linked again
  EXPECT_EQ(sim_hidl::lookupCount(ISensorManager::descriptor), 2);
  // Just one link, from the second load. The first was refused and must leave nothing behind.
  EXPECT_EQ(sim_hidl::linkCount(manager), 1u);
}

TEST_F(SensorsTest, ConfigurationKeys) {
  writeSection(R"({"acc_cali_result_file_path": "/data/acc", "sar_sensor_cali_file": "/data/sar",
                   "gyr_cali_result_file_path": 3})");
  std::unique_ptr<Sensors> sensors = make();
  EXPECT_EQ(sensors->acc_cali_result_file_path, "/data/acc");
  EXPECT_EQ(sensors->sar_sensor_cali_file, "/data/sar");
  // A number in the configuration is accepted and read as its text. Only the keys that are absent
  // are reported below.
  EXPECT_EQ(sensors->gyr_cali_result_file_path, "3");
  for (const char* key : {"opt_cali_result_file_path", "sar_2nd_sensor_cali_file",
                          "als_2nd_sensor_cali_file"}) {
    EXPECT_TRUE(sim_log::containsPart(std::string(key) + " config err.")) << key;
  }
  EXPECT_FALSE(sim_log::containsPart("acc_cali_result_file_path config err."));
}

TEST_F(SensorsTest, ResultLineToValues) {
  std::unique_ptr<Sensors> sensors = make();
  struct Case {
    const char* line;
    std::vector<int32_t> values;
  };
  // Values are scaled by 1000000, so 0.125 gives 125000. 5000 would give 5000000000, beyond the
  // 32-bit limit of 2147483647, and is clamped instead of wrapping. A line that lacks a part gives
  // an empty vector, never the values found so far.
  const Case kCases[] = {
      {"x: 0.125, y: -0.5, z: 2", {125000, -500000, 2000000}},
      {"x: -9.8, y: 0, z: 9.80665", {-9800000, 0, 9806650}},
      {"x: 5000, y: -5000, z: 1", {INT32_MAX, INT32_MIN, 1000000}},  // clamped
      {"x: 1, y: 2", {}},                                            // no z
      {"x: 1 y: 2 z: 3", {}},                                        // no comma
      {"x:1,", {}},
      {"", {}},
      {",", {}},
  };
  for (const Case& c : kCases) EXPECT_EQ(sensors->string_to_vec_int(c.line), c.values) << c.line;
}

TEST_F(SensorsTest, CalibrationResultFilesByType) {
  writeSection(R"({"acc_cali_result_file_path": "/data/vendor/sensor/acc_cali",
                   "gyr_cali_result_file_path": "/data/vendor/sensor/gyr_cali",
                   "opt_cali_result_file_path": "/data/vendor/sensor/als_cali"})");
  // Only the first line counts, so the second must not disturb the values. The light sensor's file
  // holds one bare number and gives a single value.
  sim_root::writeNode("/data/vendor/sensor/acc_cali", "x: 0.125, y: -0.5, z: 2\nnext line\n");
  sim_root::writeNode("/data/vendor/sensor/als_cali", "2.5\n");
  std::unique_ptr<Sensors> sensors = make();
  EXPECT_EQ(sensors->getSensorData(1), (std::vector<int32_t>{125000, -500000, 2000000}));
  EXPECT_EQ(sensors->getSensorData(5), (std::vector<int32_t>{2500000}));
  // Two ways to get nothing: the gyroscope has a configured path but no file, while type 8 has no
  // result file to read.
  EXPECT_EQ(sensors->getSensorData(4), std::vector<int32_t>());  // file missing
  EXPECT_TRUE(sim_log::containsPart("read_gyo_calibration_data is null"));
  EXPECT_EQ(sensors->getSensorData(8), std::vector<int32_t>());
  EXPECT_EQ(sensors->read_calibration_data_by_bsp(8), std::vector<int32_t>());
  EXPECT_TRUE(sim_log::containsPart("update later."));

  writeSection("{}");
  // A new object is needed for the emptied section to take effect. The file for type 1 still
  // exists, so an empty result shows that the path comes from the configuration alone.
  std::unique_ptr<Sensors> unconfigured = make();
  EXPECT_EQ(unconfigured->getSensorData(1), std::vector<int32_t>());
  EXPECT_FALSE(unconfigured->writeProxSensorData(1));
}

}  // namespace
}  // namespace sensortest
