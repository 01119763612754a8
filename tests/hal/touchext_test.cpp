// Touch open/short test: the driver's proc node when it exists, otherwise
// the test library, loaded for one test and always unloaded. The library
// stand-in takes its results from a script file and records its calls.
#include "hal/touchext.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "hal/hal_fixture.h"

namespace {

const char* const kScript = "/sim/tp_openshort.script";
const char* const kCalls = "/sim/tp_openshort.calls";
// Not under /proc: procfs entries cannot be made on a host.
const char* const kProcNode = "/sys/touchscreen/ctp_openshort_test";
const char* const kDevice = "/dev/gt915l_openshort";

// The proc node's path is the same in every configuration built here, so a test chooses between
// node and library by creating the node or not.
std::string confWith(const std::string& input, const std::string& output, const std::string& lib,
                     const std::string& device = kDevice) {
  return R"({"touchext": {"input_dir": ")" + input + R"(", "output_dir": ")" + output +
         R"(", "libopenshort_file": ")" + lib + R"(", "gt915l_openshort_device": ")" + device +
         R"(", "ctp_openshort_proc": ")" + kProcNode + R"("}})";
}

bool loaded(const char* lib) {
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking does not
  // load it. A handle obtained this way still adds a reference, and without the dlclose below this
  // check would itself keep the library loaded.
  void* handle = dlopen(lib, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

class TouchTest : public ::testing::Test {
 protected:
  // Creates the input folder, the output folder and the device, but not the proc node, so a test
  // takes the library path unless it writes the node itself.
  void SetUp() override {
    sim_root::writeNode("/vendor/etc/tp/openshort.ini", "");
    sim_root::writeNode("/data/vendor/tp/.keep", "");
    sim_root::writeNode(kDevice, "");
    sim_root::writeNode(kCalls, "");
  }
  std::string calls() { return sim_root::readNode(kCalls); }
};

// The trace of a complete run. The numbers are the lengths of the folder names, 15 and 16, which
// the library is given along with them.
const char* const kAllSteps =
    "reset_ini_find_dir /vendor/etc/tp/ 15\n"
    "reset_data_save_dir /data/vendor/tp/ 16\n"
    "open_node\n"
    "open_short_test 0\n"
    "close_node\n";

TEST_F(TouchTest, TheProcNodeDecidesWithoutTheLibrary) {
  auto conf = hal_test::confOf(confWith("/vendor/etc/tp/", "/data/vendor/tp/", TP_STUB_PATH));
  touchext touch(conf.get());
  struct Case {
    const char* text;
    bool passed;
  };
  // Only the first 15 bytes count. In the third row they are "0123456789resul", so the result=1
  // that follows is cut off and the test fails.
  const Case kCases[] = {
      {"result=1\n", true},
      {"result=0\n", false},
      {"0123456789result=1", false},  // past the 15 bytes read
      {"", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    sim_root::writeNode(kProcNode, c.text);
    EXPECT_EQ(touch.tpOpenShort(), c.passed);
  }
  // A failing or empty node is final: the library is not tried as a second opinion.
  EXPECT_EQ(calls(), "");
  EXPECT_FALSE(loaded(TP_STUB_PATH));
}

TEST_F(TouchTest, WithoutTheProcNodeTheLibraryRunsWhenItsDeviceExists) {
  auto conf = hal_test::confOf(confWith("/vendor/etc/tp/", "/data/vendor/tp/", TP_STUB_PATH));
  touchext touch(conf.get());
  EXPECT_TRUE(touch.tpOpenShort());
  EXPECT_TRUE(sim_log::containsPart(std::string("ctp_openshort_proc:") + kProcNode + " not exits."));
  // The steps have to run in this order, from setting the folders to closing the node, and the
  // library has to be gone afterwards.
  EXPECT_EQ(calls(), kAllSteps);
  EXPECT_FALSE(loaded(TP_STUB_PATH));

  sim_root::removeNode(kDevice);
  // Emptied so that the steps recorded by the first run are not taken for calls made without the
  // device.
  sim_root::writeNode(kCalls, "");
  EXPECT_FALSE(touch.tpOpenShort());
  EXPECT_TRUE(sim_log::containsPart(std::string("gt9151_openshort_device:") + kDevice + " not exits"));
  EXPECT_EQ(calls(), "");
}

TEST_F(TouchTest, AnEmptyDeviceKeyFailsTheFallback) {
  // The key is present but empty. That is reported when the test runs, and the library is not used
  // even though the device file exists.
  auto conf = hal_test::confOf(confWith("/vendor/etc/tp/", "/data/vendor/tp/", TP_STUB_PATH, ""));
  touchext touch(conf.get());
  EXPECT_FALSE(touch.tpOpenShort());
  EXPECT_TRUE(sim_log::containsPart("gt915l_openshort_device config error."));
  EXPECT_EQ(calls(), "");
}

TEST_F(TouchTest, EachFailingStepStopsTheTestAndUnloads) {
  auto conf = hal_test::confOf(confWith("/vendor/etc/tp/", "/data/vendor/tp/", TP_STUB_PATH));
  touchext touch(conf.get());
  struct Case {
    const char* script;
    const char* log;  // null: no failure line
    const char* calls;
  };
  // The steps signal success differently: the two folder calls must return the length they were
  // given, so 14 against 15 fails, while 0 from open_node is a failure. The trace ends at the
  // failing step, and close_node appears only once the node was opened.
  const Case kCases[] = {
      {"", nullptr, kAllSteps},
      {"reset_ini_find_dir 14", "touchext Reset ini find directory failed!ret:14,lenghth:15",
       "reset_ini_find_dir /vendor/etc/tp/ 15\n"},
      {"reset_data_save_dir -1", "Reset rawdata save directory failed!ret:-1, strlen:16",
       "reset_ini_find_dir /vendor/etc/tp/ 15\nreset_data_save_dir /data/vendor/tp/ 16\n"},
      {"open_node 0", "Open node failed ret:0",
       "reset_ini_find_dir /vendor/etc/tp/ 15\nreset_data_save_dir /data/vendor/tp/ 16\n"
       "open_node\n"},
      {"open_short_test 2", nullptr, kAllSteps},  // the panel fails; closed in order
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    sim_root::writeNode(kScript, c.script);
    sim_root::writeNode(kCalls, "");
    sim_log::clear();
    // Calls the library test directly, so neither the proc node nor the check for the device comes
    // into play.
    const bool passed = touch.gt915l_testOpenshort();
    // Only the empty script passes. A panel that fails, as with "open_short_test 2", runs every
    // step and still returns false.
    EXPECT_EQ(passed, c.script[0] == '\0');
    if (c.log != nullptr) {
      EXPECT_TRUE(sim_log::containsPart(c.log)) << c.log;
    }
    EXPECT_EQ(calls(), c.calls);
    // Checked in every row because each way out has to release the library, the early ones
    // included.
    EXPECT_FALSE(loaded(TP_STUB_PATH));
  }
}

TEST_F(TouchTest, ALibraryWithoutAFunctionIsNeverCalled) {
  auto conf = hal_test::confOf(confWith("/vendor/etc/tp/", "/data/vendor/tp/", TP_STUB_PARTIAL_PATH));
  touchext touch(conf.get());
  // All functions have to be found before the first one is called. Otherwise a run could open the
  // node and then have no close_node to close it with.
  EXPECT_FALSE(touch.gt915l_testOpenshort());
  EXPECT_TRUE(sim_log::containsPart("close_node not found"));
  EXPECT_EQ(calls(), "");
  EXPECT_FALSE(loaded(TP_STUB_PARTIAL_PATH));
}

TEST_F(TouchTest, ConfigurationAndFolderChecksComeBeforeAnyLoad) {
  struct Case {
    std::string input, output, lib;
    const char* log;
  };
  // Both folder names must end in a slash. The input folder has to exist already, while a missing
  // output folder is created, but only one level deep: /data/no/such/ fails because /data/no is
  // missing too. Loading comes last, so no row reaches a library call.
  const Case kCases[] = {
      {"", "/data/vendor/tp/", TP_STUB_PATH, "gt915l_testOpenshort config error."},
      {"/vendor/etc/tp", "/data/vendor/tp/", TP_STUB_PATH, "Invalid input directory!\n"},
      {"/vendor/etc/tp/", "/data/vendor/tp", TP_STUB_PATH, "Invalid input directory!\n"},
      {"/vendor/etc/tp/", "/data/vendor/tp/", "", "gt915l_testOpenshort config error."},
      {"/vendor/etc/none/", "/data/vendor/tp/", TP_STUB_PATH, "Ini dir does not exist!\n"},
      {"/vendor/etc/tp/", "/data/no/such/", TP_STUB_PATH, "mkdir /data/no/such/ failed!\n"},
      {"/vendor/etc/tp/", "/data/vendor/tp/", "/vendor/lib64/none.so", " Open Error:"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.log);
    auto conf = hal_test::confOf(confWith(c.input, c.output, c.lib));
    touchext touch(conf.get());
    EXPECT_FALSE(touch.gt915l_testOpenshort());
    EXPECT_TRUE(sim_log::containsPart(c.log));
    EXPECT_EQ(calls(), "");
  }
}

TEST_F(TouchTest, AMissingOutputFolderIsCreated) {
  // Only the last folder, raw, is missing here. Its parent was made in SetUp, so creating one
  // level is enough and the test goes on to pass.
  auto conf = hal_test::confOf(confWith("/vendor/etc/tp/", "/data/vendor/tp/raw/", TP_STUB_PATH));
  touchext touch(conf.get());
  EXPECT_TRUE(touch.gt915l_testOpenshort());
  EXPECT_TRUE(sim_log::containsPart("Rawdata dumping dir not exist!\n"));
  EXPECT_TRUE(sim_root::exists("/data/vendor/tp/raw"));
}

TEST_F(TouchTest, UnconfiguredKeysAreLogged) {
  auto conf = hal_test::confOf(R"({"touchext": {}})");
  touchext touch(conf.get());
  // These lines are logged when the object is built. The different wording "config error." below
  // appears only when the test is run without the key.
  for (const char* line : {"input_dir config err.", "output_dir config err.",
                           "libopenshort_file config err.", "gt915l_openshort_device config err.",
                           "ctp_openshort_proc config err."})
    EXPECT_TRUE(sim_log::containsPart(line)) << line;
  EXPECT_FALSE(touch.tpOpenShort());
  EXPECT_TRUE(sim_log::containsPart("ctp_openshort_proc config error."));
}

}  // namespace
