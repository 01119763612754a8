// The facade's forwarding table over the nodes of the default profile: one
// row per kind of conversion the facade adds (a renamed operation, an
// argument passed on, a fixed argument, a replaced result, a result the
// facade answers itself, a path handed on as a C string, a log line first).
#include "bsp/bspFactoryComm.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "control/log_capture.h"
#include "factorynv/factoryNv.h"
#include "services/customnv_service.h"
#include "services/sensors_service.h"
#include "support/sim_root.h"

namespace {

// A store that records the arguments of the reserved-flag read.
class RecordingNv : public factoryNv {
 public:
  using factoryNv::factoryNv;
  bool get_fac_flag_custor_reserved(int index, unsigned char value, int len) override {
    // The call is only noted and answered with true; no stored flag is read, so the test depends
    // on the arguments alone.
    asked.emplace_back(index, value, len);
    return true;
  }
  // One entry for each call, in the order index, value, length.
  std::vector<std::tuple<int, unsigned char, int>> asked;
};

std::string yes(bool b) { return b ? "true" : "false"; }

struct Case {
  const char* kind;
  // Turns any result into text, so that one table can hold operations with different return types.
  std::function<std::string(bspFactoryComm&)> op;
  std::string expected;
};

TEST(FacadeForwarding, EachConversionOverTheProfileNodes) {
  // The two SAR rows take their names from the sensor service, which is registered before the
  // facade is built.
  sim_services::registerSensorServices();
  bspFactoryComm facade;

  const Case kCases[] = {
      {"renamed battery reading: get_battery_capacity reaches get_capacity",
       [](bspFactoryComm& f) {
         sim_root::writeNode("/sys/class/power_supply/battery/capacity", "64\n");
         return std::to_string(f.get_battery_capacity());
       },
       "64"},
      {"text reading unchanged",
       [](bspFactoryComm& f) {
         sim_root::writeNode("/sys/class/power_supply/battery/status", "Discharging\n");
         return f.get_battery_status();
       },
       "Discharging"},
      {"hardware-information item", [](bspFactoryComm& f) { return f.get_BatteryID(); },
       "battery_id_a1_4500mah"},
      {"argument passed on", [](bspFactoryComm& f) { return f.get_ChargeIC_Info(3); },
       "pmic_rev_3.1"},
      {"fixed sensor type of the first SAR sensor",
       [](bspFactoryComm& f) { return f.get_SarInfo(); }, "sx93"},
      {"fixed sensor type of the second SAR sensor",
       [](bspFactoryComm& f) { return f.get_Sar2Info(); }, "sx93b"},
      {"renamed node write: set_hbm reaches set_drm_hbm",
       [](bspFactoryComm& f) {
         // The write is a statement of its own because the operands of + may be evaluated in
         // either order, and the node has to be read after it.
         const std::string wrote = yes(f.set_hbm(7));
         return wrote + " " + sim_root::readNode("/sys/class/velqari/panel/hbm");
       },
       "true 7"},
      {"path handed on: a missing path has no free space",
       [](bspFactoryComm& f) { return std::to_string(f.getSize("/no/such/dir")); }, "0"},
      {"path handed on: the data partition has free space",
       [](bspFactoryComm& f) { return yes(f.getSize("/data") > 0); }, "true"},
      {"replaced result: node_Led with no exact colour switches all off and is true",
       [](bspFactoryComm& f) {
         // All four nodes are emptied first, so each 0 read back was written by the call and is
         // not an old value.
         for (const char* c : {"red", "green", "blue", "white"}) {
           sim_root::writeNode(std::string("/sys/class/leds/") + c + "/brightness", "");
         }
         // 0x123456 matches none of the colours the facade knows, so no light comes on although
         // the first argument asks for it, and the result is still true.
         std::string out = yes(f.node_Led(true, 0x123456));
         for (const char* c : {"red", "green", "blue", "white"}) {
           out += " " + sim_root::readNode(std::string("/sys/class/leds/") + c + "/brightness");
         }
         return out;
       },
       "true 0 0 0 0"},
      {"fixed answer: writeProxSensorData is false",
       [](bspFactoryComm& f) { return yes(f.writeProxSensorData(1)) + yes(f.writeProxSensorData(0)); },
       "falsefalse"},
      {"fixed answer: do_reset_sensor_cali is true and says so",
       [](bspFactoryComm& f) {
         // Clearing the log first means that a match can only come from the call on the next line.
         sim_log::clear();
         const std::string reset = yes(f.do_reset_sensor_cali(5));
         return reset + yes(sim_log::logged("do_reset_sensor_cali", "do_gsendor_reset_cali"));
       },
       "truetrue"},
      {"answered by the facade: the DDR record is never kept",
       [](bspFactoryComm& f) {
         // The record given holds 3 and 4, but storing it answers false and reading gives zeros in
         // both fields, which join to the text 00.
         const bool stored = f.setDDRTestClass({3, 4});
         const auto r = f.getDDRTestClass();
         return yes(stored) + " " + std::to_string(r.testClass) + std::to_string(r.result);
       },
       "false 00"},
      {"address written to the node file, read from the product record",
       [](bspFactoryComm& f) {
         // Setting and getting use different places: the address lands in the wlan_mac.bin file,
         // yet the getter does not return it, because it reads the product record, which this row
         // does not fill. That is why the last of the three answers is false.
         const bool wrote = f.set_wifi_address("00:11:22:33:44:55");
         const std::string file = sim_root::readNode("/mnt/vendor/efs/wifi/wlan_mac.bin");
         const std::string read = f.get_wifi_address();
         return yes(wrote) + " " + yes(file.find("00:11:22:33:44:55") != std::string::npos) +
                " " + yes(read.find("00:11:22") != std::string::npos);
       },
       "true true false"},
      {"node accessor that logs its name first",
       [](bspFactoryComm& f) {
         sim_root::writeNode("/sys/class/velqari/iris/camera", "iris_ok\n");
         // Cleared after the node is prepared and just before the call, so the log line found
         // belongs to this accessor.
         sim_log::clear();
         const std::string text = f.get_Iris_Camera();
         return text + " " +
                yes(sim_log::logged("get_Iris_Camera", "bspFactoryComm get_Iris_Camera"));
       },
       "iris_ok true"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.op(facade), c.expected) << c.kind;
}

TEST(FacadeForwarding, ReservedFlagReadAsksTheStoreForOneByteFromZero) {
  bspFactoryComm facade;
  // The facade owns its store, so the one it built is deleted before the pointer is replaced. The
  // recorder is built over the same configuration and passes to the facade; the test keeps nv only
  // to look at the calls and does not delete it.
  delete facade.mFactoryNv;
  auto* nv = new RecordingNv(facade.mConf);
  facade.mFactoryNv = nv;
  EXPECT_TRUE(facade.get_fac_flag_for_custor_reserved(9));
  // This stops the test if no call was recorded, since the next line reads the first entry.
  ASSERT_EQ(nv->asked.size(), 1u);
  // Only the index 9 comes from the caller; the facade supplies the value 0 and the length 1
  // itself.
  EXPECT_EQ(nv->asked[0], std::make_tuple(9, static_cast<unsigned char>(0), 1));
}

TEST(FacadeForwarding, ProductFieldGetterGivesTheWholeField) {
  sim_services::registerCustomNvService();
  bspFactoryComm facade;
  std::string sn = "CSN0042";
  ASSERT_TRUE(facade.set_CustomerSN(sn));
  std::string out;
  EXPECT_TRUE(facade.get_CustomerSN(out));
  // The getter returns the full width of the field, zero padding included: 7 characters and 25
  // zero bytes make 32. A caller that wants only the text has to cut it at the first zero byte.
  EXPECT_EQ(out, std::string("CSN0042") + std::string(25, '\0'));
  std::string color = "BLK";
  ASSERT_TRUE(facade.set_oem_color(color));
  EXPECT_TRUE(facade.get_oem_color(out));
  // The colour field is 16 bytes wide, 3 characters and 13 zero bytes. The same string is used
  // again, so this also shows that the getter replaces the earlier 32 bytes instead of adding to
  // them.
  EXPECT_EQ(out, std::string("BLK") + std::string(13, '\0'));
}

}  // namespace
