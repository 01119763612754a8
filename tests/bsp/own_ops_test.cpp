// The facade's own operations: camera groups, flash health values,
// properties, the modem service, SIM status, shell commands, whole files,
// the payment-key command and the tone analysis.
#include "bsp/bspFactoryComm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/hardwareinfo_control.h"
#include "control/log_capture.h"
#include "control/property_control.h"
#include "hal/hardwareInfo.h"
#include "hal/systemInfo.h"
#include "support/sim_root.h"

namespace {

class FacadeOwn : public ::testing::Test {
 protected:
  bspFactoryComm facade;
};

TEST_F(FacadeOwn, HardwareVersionIsFixed) { EXPECT_EQ(facade.getFactoryHWVersion(), "3.0"); }

TEST_F(FacadeOwn, CameraGroupFillsInfoIdFuseIdSensorIdInOrder) {
  std::string info = "x", id = "x", fuse = "x", sensor = "x";
  EXPECT_TRUE(facade.get_MainCameraInfo2(info, id, fuse, sensor));
  EXPECT_EQ(info, "main2_2m_depth");
  EXPECT_EQ(id, "0x2509");
  EXPECT_EQ(fuse, "F2A9C3D4E5F60718");
  EXPECT_EQ(sensor, "0x03");
}

TEST_F(FacadeOwn, CameraGroupWithoutTheDeviceKeepsOnlyThePropertyFuseId) {
  sim_hwinfo::removeDevice();
  std::string info = "x", id = "x", fuse = "x", sensor = "x";
  EXPECT_TRUE(facade.get_MainCameraInfo(info, id, fuse, sensor));
  EXPECT_EQ(info, "");
  EXPECT_EQ(id, "");
  EXPECT_EQ(fuse, "5A3C9E01B7D24F68");
  EXPECT_EQ(sensor, "");
  std::string fishInfo = "x", fishId = "x";
  EXPECT_TRUE(facade.get_fish_back_CameraInfo(fishInfo, fishId));
  EXPECT_EQ(fishInfo + fishId, "");
}

TEST_F(FacadeOwn, FlashHealthValueIsTheRestOfTheKeysLine) {
  const std::string dateFile = facade.mHardwareInfo->manufactureData;
  const std::string lifeFile = facade.mHardwareInfo->flash_life;
  struct Case {
    const char* text;
    std::string date, lifeA, lifeB;
  };
  const Case kCases[] = {
      {"wManufactureDate = 2026", " 2026", "", ""},
      {"wManufactureDate = 2026\nbDeviceLifeTimeEstA = 0x01\nbDeviceLifeTimeEstB = 0x02\n",
       " 2026", " 0x01", " 0x02"},
      {"bDeviceLifeTimeEstA =0x0B", "", "0x0B", ""},
      {"wmanufacturedate = 2026\nbDeviceLifeTimeEstA= 1", "", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : kCases) {
    sim_root::writeNode(dateFile, c.text);
    sim_root::writeNode(lifeFile, c.text);
    sim_log::clear();
    EXPECT_EQ(facade.get_manufactureData(), c.date) << c.text;
    EXPECT_TRUE(sim_log::logged("get_manufactureData", "get_manufactureData:" + c.date + "\n")) << c.text;
    EXPECT_EQ(facade.get_flash_life_a(), c.lifeA) << c.text;
    EXPECT_EQ(facade.get_flash_life_b(), c.lifeB) << c.text;
  }
}

TEST_F(FacadeOwn, SimCardStatusIsExactlyTrueForSlotZeroOrOne) {
  struct Case {
    int slot;
    const char* value;  // nullptr: unset
    bool expected;
  };
  const Case kCases[] = {
      {0, "true", true},  {1, "true", true},   {1, "TRUE", false},
      {1, nullptr, false}, {0, "truex", false}, {2, "true", false},
  };
  for (const Case& c : kCases) {
    for (const char* p : {"odm.ril.radio.status.sim1", "odm.ril.radio.status.sim2"}) {
      if (c.value != nullptr) {
        sim_props::set(p, c.value);
      } else {
        sim_props::clear(p);
      }
    }
    sim_log::clear();
    EXPECT_EQ(facade.getSimCardStatus(c.slot), c.expected) << c.slot << " " << (c.value ? c.value : "unset");
    EXPECT_EQ(sim_log::logged("getSimCardStatus", "id:2 is error."), c.slot == 2);
  }
}

TEST_F(FacadeOwn, ModemAsksInitToStartTheMuxService) {
  EXPECT_TRUE(facade.ctrModem(true));
  EXPECT_EQ(sim_props::get("ctl.start"), "muxreport.open");
  EXPECT_TRUE(facade.ctrModem(false));
  EXPECT_EQ(sim_props::get("ctl.start"), "muxreport.close");
  sim_props::failNextSet();
  EXPECT_FALSE(facade.ctrModem(true));
}

TEST_F(FacadeOwn, FactoryPropertiesSetAndReadWithTheirDefault) {
  EXPECT_EQ(facade.getFactoryProp("persist.vendor.fac.sample", "none"), "none");
  EXPECT_TRUE(facade.setFactoryProp("persist.vendor.fac.sample", "7"));
  EXPECT_EQ(facade.getFactoryProp("persist.vendor.fac.sample", "none"), "7");
  sim_props::failNextSet();
  EXPECT_FALSE(facade.setFactoryProp("persist.vendor.fac.sample", "8"));
  // A default longer than a property value comes back whole.
  const std::string longDefault(300, 'd');
  EXPECT_EQ(facade.getFactoryProp("persist.vendor.fac.unset", longDefault), longDefault);
}

TEST_F(FacadeOwn, ShellCommandAnswersItsWholeOutput) {
  EXPECT_EQ(facade.run_sh_cmd("echo one; echo two"), "one\ntwo\n");
}

TEST_F(FacadeOwn, FileHelpersReadWholeFilesAndRefuseEmptyContent) {
  const std::string path = "/data/vendor/fac_sources/sample.txt";
  EXPECT_TRUE(facade.save_string_content_to_file(path, "line1\nline2\n"));
  EXPECT_EQ(facade.get_string_content_from_file(path), "line1\nline2");
  EXPECT_FALSE(facade.save_string_content_to_file(path, ""));
  EXPECT_TRUE(sim_root::exists(path));
  EXPECT_EQ(sim_root::readNode(path), "");
}

TEST_F(FacadeOwn, PaymentKeyRunsTheConfiguredCommandWithTheNumber) {
  sim_root::clearCommandLog();
  sim_log::clear();
  EXPECT_EQ(facade.ctrl_wechat_key(7), "");
  EXPECT_EQ(sim_root::commandLog(), "record wechat_key 7\n");
  EXPECT_TRUE(sim_log::logged("ctrl_wechat_key", "ctrl_wechat_key exe_cmd:record wechat_key 7"));
  // Unconfigured: a blank and the number only.
  facade.mSystemInfo->wechat_cmd.clear();
  sim_log::clear();
  facade.ctrl_wechat_key(-3);
  EXPECT_TRUE(sim_log::logged("ctrl_wechat_key", "ctrl_wechat_key exe_cmd: -3"));
}

std::vector<int> tone(double hz, int rate, size_t n) {
  std::vector<int> samples(n);
  for (size_t i = 0; i < n; ++i) {
    samples[i] = static_cast<int>(12000 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
  }
  return samples;
}

TEST_F(FacadeOwn, ToneAnalysisAppendsThreeFrequenciesAndPowersPerCall) {
  std::vector<int> samples = tone(1000, 48000, 8192);
  std::vector<int> freq, power;
  EXPECT_TRUE(facade.appFFT256(48000, samples, 0, freq, power));
  ASSERT_EQ(freq.size(), 3u);
  EXPECT_NEAR(freq[0], 1000, 50);
  EXPECT_GT(power[0], 0);
  EXPECT_TRUE(facade.appFFT256(48000, samples, 2048, freq, power));
  EXPECT_EQ(freq.size(), 6u);
  EXPECT_EQ(power.size(), 6u);
  EXPECT_NEAR(freq[3], 1000, 50);
}

TEST_F(FacadeOwn, ToneAnalysisPastTheBufferReadsOnlyZeros) {
  // Offsets beyond the 8192-sample buffer, and a negative one that becomes
  // 65535 as the analysis's 16-bit offset: nothing outside memory is read.
  std::vector<int> samples = tone(1000, 48000, 100);
  for (int offset : {6000, 65535, -1}) {
    std::vector<int> freq, power;
    EXPECT_TRUE(facade.appFFT256(48000, samples, offset, freq, power)) << offset;
    ASSERT_EQ(power.size(), 3u);
    EXPECT_EQ(power[0], 0) << offset;
  }
}

}  // namespace
