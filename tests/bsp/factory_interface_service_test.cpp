// The simulated phone's factory-interface service through the library's
// client: each kind of position reaches the facade and the node, the NV item
// or the record behind it; positions the facade does not offer answer their
// kind's failure.
#include "services/factory_interface_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bsp/bspFactoryComm.h"
#include "services/customnv_service.h"
#include "services/qcrinvopt_service.h"
#include "support/sim_root.h"
#include "utils/factoryInterfaceUtils.h"

namespace {

std::string yes(bool b) { return b ? "true" : "false"; }

class FactoryInterfaceService : public ::testing::Test {
 protected:
  // The NV services are registered before the facade is built, and the facade exists before the
  // factory-interface service is given its address.
  void SetUp() override {
    sim_services::registerCustomNvService();
    sim_services::registerQcriNvOptService();
    facade = std::make_unique<bspFactoryComm>();
    sim_services::registerFactoryInterfaceService(facade.get());
  }

  // The service receives only a raw pointer, so the fixture keeps ownership and the facade stays
  // alive for the whole test body.
  std::unique_ptr<bspFactoryComm> facade;
  // Built together with the fixture, and so before SetUp registers the service that its calls go
  // to.
  factoryInterfaceUtils client;
};

struct Case {
  const char* kind;
  // Each operation folds its results into one string, so numbers, texts, flags and output
  // arguments all go through the same comparison.
  std::function<std::string(factoryInterfaceUtils&)> op;
  std::string expected;
};

TEST_F(FactoryInterfaceService, EachKindReachesTheFacade) {
  sim_root::writeNode("/sys/class/power_supply/battery/capacity", "91\n");
  sim_root::writeNode("/sys/class/power_supply/battery/health", "Good\n");
  const Case kCases[] = {
      {"number from a node", [](factoryInterfaceUtils& u) {
         return std::to_string(u.get_battery_capacity()); }, "91"},
      {"text from a node", [](factoryInterfaceUtils& u) { return u.get_battery_health(); },
       "Good"},
      {"text with an argument", [](factoryInterfaceUtils& u) { return u.getChargeIC_Info(2); },
       "pmic_rev_2.0"},
      {"four camera texts",
       [](factoryInterfaceUtils& u) {
         std::string a, b, c, d;
         const bool ok = u.get_MainCameraInfo(a, b, c, d);
         return yes(ok) + " " + a + " " + b + " " + c + " " + d;
       },
       "true main_50m_a1 0x38e1 5A3C9E01B7D24F68 0x01"},
      {"text set and read back through the product record",
       [](factoryInterfaceUtils& u) {
         std::string sn = "OEM77";
         const bool set = u.set_OemPhoneSn(sn);
         std::string out;
         const bool got = u.get_OemPhoneSn(out);
         return yes(set) + yes(got) + " " + out.substr(0, out.find('\0'));
       },
       "truetrue OEM77"},
      {"renamed position: open_node_led reaches node_Led",
       [](factoryInterfaceUtils& u) {
         sim_root::writeNode("/sys/class/leds/green/brightness", "");
         const bool ok = u.open_node_led(true, 0x00FF00);
         return yes(ok) + " " + sim_root::readNode("/sys/class/leds/green/brightness");
       },
       "true 0255"},
      {"NV item the facade does not wrap, through the store",
       [](factoryInterfaceUtils& u) {
         const bool set = u.set_hardwareVer("HW_B2");
         return yes(set) + " " + u.get_hardwareVer().substr(0, 5);
       },
       "true HW_B2"},
      {"run-in vector through the store",
       [](factoryInterfaceUtils& u) {
         const bool set = u.setRuninTestResult(true) && u.setRuninTestTimes(3);
         return yes(set) + " " + std::to_string(u.getRuninTestResult()) + " " +
                std::to_string(u.getRuninTestTimes());
       },
       "true 100 3"},
      {"test result bit in NV",
       [](factoryInterfaceUtils& u) {
         const bool set = u.setTestResultToNV(4, true);
         return yes(set) + yes(u.getTestResultFromNV(4)) + yes(u.getTestResultFromNV(5));
       },
       "truetruefalse"},
      {"text of a hardware-information reader the facade owns",
       [](factoryInterfaceUtils& u) { return u.get_main_board_temp() + " " + u.get_un(); },
       "31500 P1A26B000123"},
      {"driver-node number and text the facade owns",
       [](factoryInterfaceUtils& u) {
         return std::to_string(u.vibrator_cali()) + " " + u.getVibVendor() + " " +
                yes(u.is_usb_3_0());
       },
       "170 haptic_a1 true"},
      {"driver-node text set and read back",
       [](factoryInterfaceUtils& u) {
         const bool set = u.set_copr("COPR77");
         return yes(set) + " " + u.get_copr();
       },
       "true COPR77"},
      {"amplifier calibration record as four texts",
       [](factoryInterfaceUtils& u) {
         std::vector<std::string> out;
         const bool ok = u.get_smartpa_cali_data(out);
         std::string all = yes(ok);
         for (const std::string& t : out) all += " " + t;
         return all;
       },
       "true 7.25 780 7.31 774"},
      {"amplifier record that holds too few fields",
       [](factoryInterfaceUtils& u) {
         sim_root::writeNode("/mnt/vendor/persist/audio/smartpa_cali", "7.25\n");
         std::vector<std::string> out;
         const bool ok = u.get_smartpa_cali_data(out);
         return yes(ok) + std::to_string(out.size());
       },
       "false4"},
      {"no facade operation: its kind's failure",
       [](factoryInterfaceUtils& u) { return yes(u.ctrl_led(1, 255)); }, "false"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.op(client), c.expected) << c.kind;
}

}  // namespace
