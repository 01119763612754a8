// The calibration registry: versions, the factory-state copy, the light
// sensor's coefficients and the accelerometer calibration text file.
#include "sensors_fixture.h"

#include <android/log.h>
#include <sys/stat.h>

namespace sensortest {
namespace {

// The entry names end in the model word, which is the first word of the sensor's listed name:
// "vq260 Accelerometer" gives vq260 and "lx11 Ambient Light" gives lx11.
constexpr const char* kAccEntry = "sensor_devinfo.gsensor_vq260";
constexpr const char* kAccCal = "vq260_acc_cal";
constexpr const char* kAlsEntry = "sensor_devinfo.als_lx11";
constexpr const char* kAlsCal = "lx11_als_cal";
constexpr const char* kAccTextFile = "/mnt/vendor/persist-brelo/sensor/accel_cal_data.txt";

// Each read starts from a fresh result, so a version left from an earlier read cannot pass for a
// new one.
Sensor_rev unread() { return Sensor_rev(); }

class SensorsRegistryTest : public SensorsTest {
 protected:
  void SetUp() override {
    // The base must run first, since it registers the manager and writes the configuration that
    // make() depends on. Only the entry file is written here; each test supplies the calibration
    // file it needs.
    SensorsTest::SetUp();
    writeEntry(kAccEntry, kAccCal);
    sensors = make();
  }
  std::unique_ptr<Sensors> sensors;
};

TEST_F(SensorsRegistryTest, FactoryStateMakesAByteForByteDefaultCopy) {
  writeCal(kAccCal, {{"x", 0, 0.5}, {"y", 0, -0.25}, {"z", 0, 9.8}});
  const std::string original = registryFile(kAccCal);
  Sensor_rev rev = unread();
  const mode_t mask = umask(077);
  EXPECT_TRUE(sensors->get_sensor_calibration_rev(1, rev));
  EXPECT_EQ(umask(mask), 077u);
  struct stat copy;
  ASSERT_EQ(stat((std::string(kRegistry) + kAccCal + "_default").c_str(), &copy), 0);
  EXPECT_EQ(copy.st_mode & 07777, 0664u);  // whatever the process's mask
  EXPECT_EQ(rev.x.ver, 0);
  EXPECT_EQ(rev.y.ver, 0);
  EXPECT_EQ(rev.z.ver, 0);
  EXPECT_FLOAT_EQ(rev.y.data, -0.25f);
  EXPECT_EQ(rev.z.type, "flt");
  EXPECT_EQ(registryFile(std::string(kAccCal) + "_default"), original);
  EXPECT_TRUE(sim_log::containsPart(std::string("backup cal_file:") + kAccCal + " to " + kRegistry +
                                    kAccCal + "_default"));
}

TEST_F(SensorsRegistryTest, VersionsAgainstTheDefaultCopy) {
  writeCal(kAccCal, {{"x", 0, 0.5}, {"y", 0, -0.25}, {"z", 0, 9.8}});
  Sensor_rev factory = unread();
  // All versions are 0, so this read makes the default copy with 0.5, -0.25 and 9.8. Both rows
  // below are compared with that copy.
  ASSERT_TRUE(sensors->get_sensor_calibration_rev(1, factory));

  struct Case {
    std::vector<item> items;
    int ver;  // what every version reads back as
    bool unchanged;
  };
  // A raised version counts only if the data moved too. In the second row z goes from 9.8 to 9.75,
  // and then all three versions stay 1, including those of the unchanged x and y.
  const Case kCases[] = {
      {{{"x", 1, 0.5}, {"y", 1, -0.25}, {"z", 1, 9.8}}, -1, true},   // same data
      {{{"x", 1, 0.5}, {"y", 1, -0.25}, {"z", 1, 9.75}}, 1, false},  // new data
  };
  for (const Case& c : kCases) {
    sim_log::clear();
    writeCal(kAccCal, c.items);
    Sensor_rev rev = unread();
    EXPECT_TRUE(sensors->get_sensor_calibration_rev(1, rev));
    EXPECT_EQ(rev.x.ver, c.ver);
    EXPECT_EQ(rev.y.ver, c.ver);
    EXPECT_EQ(rev.z.ver, c.ver);
    EXPECT_EQ(sim_log::containsPart("data not change,set ver to -1"), c.unchanged);
  }

  // The calibration file still holds the last row, version 1 with new data. Without a copy there
  // is nothing to compare it with, so even that reads back as -1.
  sim_root::removeNode(std::string(kRegistry) + kAccCal + "_default");
  Sensor_rev rev = unread();
  EXPECT_TRUE(sensors->get_sensor_calibration_rev(1, rev));
  EXPECT_EQ(rev.x.ver, -1);
  EXPECT_TRUE(sim_log::containsPart("_default error,set ver to -1"));
}

TEST_F(SensorsRegistryTest, LightSensorComparesVersionsAndReadsCoefficients) {
  writeEntry(kAlsEntry, kAlsCal);
  // The light sensor's file has the single item "scale", which is returned in x. No item fills y,
  // so its version is -1.
  writeCal(kAlsCal, {{"scale", 0, 1.25}});
  Sensor_rev rev = unread();
  ASSERT_TRUE(sensors->get_sensor_calibration_rev(5, rev));
  EXPECT_EQ(rev.x.ver, 0);
  EXPECT_EQ(rev.y.ver, -1);

  // Equal versions: no calibration, whatever the data.
  sim_root::writeNode(std::string(kRegistry) + kAlsCal + "_default", calFile(kAlsCal, {{"scale", 2, 1}}));
  // The data differs, 3.5 against 1, but both files have version 2, so the result is -1. For the
  // accelerometer it is the data that decides.
  writeCal(kAlsCal, {{"scale", 2, 3.5}});
  rev = unread();
  sensors->get_sensor_calibration_rev(5, rev);
  EXPECT_EQ(rev.x.ver, -1);
  // Version 1 differs from the copy's 2 and is therefore kept, although it is the lower one. The
  // test is for a difference, not for an increase.
  writeCal(kAlsCal, {{"scale", 1, 1.25}});
  rev = unread();
  sensors->get_sensor_calibration_rev(5, rev);
  EXPECT_EQ(rev.x.ver, 1);
  // The coefficient is the scale in thousandths: 1.25 gives 1250.
  EXPECT_EQ(sensors->read_als_calibration_coef(), 1250);

  // The leak variant: its own entry file, used once.
  writeEntry(std::string(kAlsEntry) + "_leak", "lx11_als_leak_cal");
  sim_root::writeNode(std::string(kRegistry) + "lx11_als_leak_cal",
                      calFile("lx11_als_leak_cal", {{"scale", 2, 0.75}, {"leak", 2, 0.0425}}));
  // This comes from the item "leak", not from "scale", and the fraction is dropped: 0.0425 is 42.5
  // thousandths and reads as 42. Reading it directly leaves the ordinary coefficient at 1250, as
  // the next line shows.
  EXPECT_EQ(sensors->read_als_leak_calibration_coef(), 42);
  EXPECT_EQ(sensors->read_als_calibration_coef(), 1250);
  rev = unread();
  // The extra argument {0} selects the leak entry and sets als_leak. The next coefficient read
  // then returns the leak value and clears the flag, so the order of these calls matters.
  sensors->get_sensor_calibration_rev(5, {0}, rev);
  EXPECT_TRUE(sensors->als_leak);
  EXPECT_EQ(sensors->read_als_calibration_coef(), 42);
  EXPECT_FALSE(sensors->als_leak);
}

// The coefficient is the float field times 1000, in float: decimal values
// that float holds just below themselves must not lose their last unit.
TEST_F(SensorsRegistryTest, LightCoefficientIsTheFloatTimesAThousand) {
  writeEntry(kAlsEntry, kAlsCal);
  const struct Case {
    double data;
    int32_t coef;
  } kCases[] = {{0.7, 700},   {1.234, 1234}, {2.01, 2010}, {0.29, 290},
                {-0.7, -700}, {1.25, 1250},  {0.0004, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.data);
    writeCal(kAlsCal, {{"scale", 1, c.data}});
    EXPECT_EQ(sensors->read_als_calibration_coef(), c.coef);
  }
}

TEST_F(SensorsRegistryTest, ProximityItemsAndUnsupportedTypes) {
  writeCal("lx11_ps_cal", {{"near_threshold", 4, 120}});
  Sensor_rev rev = unread();
  // Called with the file's path, so no entry file is needed. The single item "near_threshold" is
  // returned in x, while y and z stay at -1.
  EXPECT_TRUE(__get_Sensor_rev_from_file(8, std::string(kRegistry) + "lx11_ps_cal", "lx11_ps_cal", rev));
  EXPECT_EQ(rev.x.ver, 4);
  EXPECT_FLOAT_EQ(rev.x.data, 120);
  EXPECT_EQ(rev.y.ver, -1);
  EXPECT_EQ(rev.z.ver, -1);

  // An unsupported type is refused with false. A supported type whose files are unusable still
  // returns true, as the next test shows.
  for (int type : {33171005, 65610, 33171055, 2}) {
    sim_log::clear();
    EXPECT_FALSE(sensors->get_sensor_calibration_rev(type, rev)) << type;
    EXPECT_TRUE(sim_log::containsPart("type:" + std::to_string(type) + " nonsupport rev"));
  }
}

TEST_F(SensorsRegistryTest, UnusableRegistryFilesLeaveTheVersions) {
  struct Case {
    const char* entryText;  // null: no entry file
    const char* calText;
  };
  const Case kCases[] = {
      {nullptr, nullptr},
      {"not json", nullptr},
      {R"({"other": {}})", nullptr},
      {R"({"sensor_devinfo.gsensor_vq260": {"cal_path": {"data": "../../../data/escape"}}})", nullptr},
      {R"({"sensor_devinfo.gsensor_vq260": {"cal_path": {"data": "vq260_acc_cal"}}})", nullptr},
      {R"({"sensor_devinfo.gsensor_vq260": {"cal_path": {"data": "vq260_acc_cal"}}})",
       R"({"vq260_acc_cal": {"x": {"ver": "zero", "data": []}, "y": 7}})"},
  };
  for (const Case& c : kCases) {
    const std::string entryPath = std::string(kRegistry) + kAccEntry;
    // A row removes each file it does not supply, so that files left by the row before cannot
    // serve this one.
    if (c.entryText) sim_root::writeNode(entryPath, c.entryText); else sim_root::removeNode(entryPath);
    const std::string calPath = std::string(kRegistry) + kAccCal;
    if (c.calText) sim_root::writeNode(calPath, c.calText); else sim_root::removeNode(calPath);
    Sensor_rev rev = unread();
    // True means only that the type is supported. Callers have to look at the versions to learn
    // whether anything was read: here "zero" is no number and 7 is no object, so both x and y stay
    // at -1.
    EXPECT_TRUE(sensors->get_sensor_calibration_rev(1, rev)) << (c.entryText ? c.entryText : "-");
    EXPECT_EQ(rev.x.ver, -1);
    EXPECT_EQ(rev.y.ver, -1);
    EXPECT_FALSE(sim_root::exists("/data/escape_default"));
  }
}

TEST_F(SensorsRegistryTest, AccelerometerTextFile) {
  writeSection(R"({"acc_cali_result_file_path": "/data/vendor/sensor/acc_cali"})");
  sensors = make();
  sim_root::writeNode("/data/vendor/sensor/acc_cali", "x: 0.5, y: -1, z: 9.807");

  // Missing file: refused, nothing created.
  sim_root::removeNode(kAccTextFile);
  EXPECT_FALSE(sensors->write_AccCaliData_toFile());
  EXPECT_TRUE(sim_log::containsPart("read_file fail data = "));
  EXPECT_FALSE(sim_root::exists(kAccTextFile));

  // 500000 -> 208830, -1000000 -> -417660, 9807000 -> 4096000 (x 4096 / 9807).
  struct Case {
    const char* old;
    const char* line;
  };
  const Case kCases[] = {
      {"", "-417660 208830 4096000 0 0 0"},
      {"1 2 3 4 5 6\n", "-417660 208830 4096000 4 5 6"},
      {"11 12 13 14", "-417660 208830 4096000 14 0 0"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 39 40",
       "-417660 208830 4096000 4 5 6"},
      {"1\t2\t3\t4\t5\t6\n", "-417660 208830 4096000 4 5 6"},
      {" 1  2\t 3 4\r\n5 6", "-417660 208830 4096000 4 5 6"},
  };
  for (const Case& c : kCases) {
    sim_root::writeNode(kAccTextFile, c.old);
    EXPECT_TRUE(sensors->write_AccCaliData_toFile()) << c.old;
    EXPECT_EQ(sim_root::readNode(kAccTextFile), c.line) << c.old;
  }
}

TEST_F(SensorsRegistryTest, AccelerometerTextFileKeepsItsLineWithoutThreeValues) {
  writeSection(R"({"acc_cali_result_file_path": "/data/vendor/sensor/acc_cali"})");
  sensors = make();
  const char* const kResults[] = {nullptr, "", "x: 0.5, y: -1"};  // nullptr: missing
  for (const char* result : kResults) {
    SCOPED_TRACE(result ? result : "missing");
    if (result) sim_root::writeNode("/data/vendor/sensor/acc_cali", result);
    else sim_root::removeNode("/data/vendor/sensor/acc_cali");
    sim_root::writeNode(kAccTextFile, "-417660 208830 4096000 4 5 6");
    sim_log::clear();
    EXPECT_FALSE(sensors->write_AccCaliData_toFile());
    EXPECT_EQ(sim_root::readNode(kAccTextFile), "-417660 208830 4096000 4 5 6");
    bool errorLine = false;
    for (const auto& e : sim_log::entries())
      errorLine |= e.prio == ANDROID_LOG_ERROR && e.text.find("values, 3 needed") != std::string::npos;
    EXPECT_TRUE(errorLine);
  }
}

TEST(SensorsRegistryFunctions, ChecksByType) {
  Sensor_rev zero;
  zero.x.ver = zero.y.ver = zero.z.ver = 0;
  Sensor_rev xyOnly = zero;
  // Type 1 needs all three versions at 0 before a default is saved, so a z of 3 prevents it. Type
  // 8 ignores z and still asks for the copy.
  xyOnly.z.ver = 3;
  EXPECT_TRUE(__check_need_save_default(1, zero));
  EXPECT_TRUE(__check_need_save_default(4, zero));
  EXPECT_FALSE(__check_need_save_default(1, xyOnly));
  EXPECT_TRUE(__check_need_save_default(8, xyOnly));
  EXPECT_FALSE(__check_need_save_default(65610, zero));

  // The two differ first in a version only, then in data only. Types 1 and 8 look at the data and
  // type 5 at the version, so each change is seen by one kind and missed by the other.
  Sensor_rev a = zero, b = zero;
  b.x.ver = 4;
  EXPECT_TRUE(__check_rev_data_is_equal(1, a, b));   // data compared
  EXPECT_FALSE(__check_rev_data_is_equal(5, a, b));  // version compared
  b = a;
  b.z.data = 1;
  EXPECT_FALSE(__check_rev_data_is_equal(8, a, b));
  EXPECT_TRUE(__check_rev_data_is_equal(5, a, b));
  // An unsupported type never counts as equal here, even when a value is compared with itself.
  EXPECT_FALSE(__check_rev_data_is_equal(33171005, a, a));
}

}  // namespace
}  // namespace sensortest
