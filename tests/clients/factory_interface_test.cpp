// The factory-interface client: every wrapper reaches its own position with
// its arguments unchanged and turns the answer into its result kind; a
// missing, silent, failing or dying service gives the kind's default.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "control/hidl_control.h"
#include "control/log_capture.h"
#include "support/fakes/fake_factory_interface.h"
#include "utils/factoryInterfaceUtils.h"

using ::interfaces::factoryInterface::V1_0::QEN_CALI_FLAG;

namespace {

using ::android::sp;
using fakes::FakeFactoryInterface;
using U = factoryInterfaceUtils;
using FI = ::interfaces::factoryInterface::V1_0::IFactoryInterface;

std::string yes(bool b) { return b ? "true" : "false"; }

std::string join(const std::vector<std::string>& v) {
  std::string text;
  for (size_t i = 0; i < v.size(); ++i) text += (i ? "," : "") + v[i];
  return text;
}

QEN_CALI_FLAG caliFlag() {
  QEN_CALI_FLAG f{};
  f.cali_gsm = true;
  f.cali_td_multi = true;
  f.cali_5g_multi = true;
  return f;
}
const QEN_CALI_FLAG kCaliFlag = caliFlag();

struct Row {
  int position;
  char kind;
  const char* name;
  std::function<std::string(U&)> call;
  std::vector<std::string> args;
};

// clang-format off
const std::vector<Row> kWrappers = {
    {0, 'S', "getBatteryId", [](U& u) { return u.getBatteryId(); }, {}},
    {1, 'S', "getChargeIC", [](U& u) { return u.getChargeIC(); }, {}},
    {2, 'S', "getChargeIC_Info", [](U& u) { return u.getChargeIC_Info(21); }, {"21"}},
    {3, 'I', "getChargerCurrent", [](U& u) { return std::to_string(u.getChargerCurrent()); }, {}},
    {4, 'I', "getChargerVoltage", [](U& u) { return std::to_string(u.getChargerVoltage()); }, {}},
    {5, 'I', "get_battery_temp", [](U& u) { return std::to_string(u.get_battery_temp()); }, {}},
    {6, 'I', "get_battery_capacity", [](U& u) { return std::to_string(u.get_battery_capacity()); }, {}},
    {7, 'I', "get_battery_voltage", [](U& u) { return std::to_string(u.get_battery_voltage()); }, {}},
    {8, 'S', "get_battery_status", [](U& u) { return u.get_battery_status(); }, {}},
    {9, 'S', "get_battery_health", [](U& u) { return u.get_battery_health(); }, {}},
    {10, 'I', "get_battery_impedance", [](U& u) { return std::to_string(u.get_battery_impedance()); }, {}},
    {12, 'I', "get_wireless_current_now", [](U& u) { return std::to_string(u.get_wireless_current_now()); }, {}},
    {13, 'I', "get_wireless_voltage_now", [](U& u) { return std::to_string(u.get_wireless_voltage_now()); }, {}},
    {14, 'S', "get_wireless_real_type", [](U& u) { return u.get_wireless_real_type(); }, {}},
    {15, 'I', "get_battery_afc_flag", [](U& u) { return std::to_string(u.get_battery_afc_flag()); }, {}},
    {16, 'I', "get_battery_charge_full", [](U& u) { return std::to_string(u.get_battery_charge_full()); }, {}},
    {17, 'I', "get_usb_voltage_now", [](U& u) { return std::to_string(u.get_usb_voltage_now()); }, {}},
    {18, 'I', "get_battery_cycle_count", [](U& u) { return std::to_string(u.get_battery_cycle_count()); }, {}},
    {19, 'D', "get_SN", [](U& u) { std::string o = "old"; bool r = u.get_SN(o); return yes(r) + "|" + o; }, {}},
    {20, 'E', "set_SN", [](U& u) { std::string v = "v20"; return yes(u.set_SN(v)); }, {"v20"}},
    {21, 'D', "get_PhoneSN", [](U& u) { std::string o = "old"; bool r = u.get_PhoneSN(o); return yes(r) + "|" + o; }, {}},
    {22, 'E', "set_PhoneSN", [](U& u) { std::string v = "v22"; return yes(u.set_PhoneSN(v)); }, {"v22"}},
    {23, 'D', "get_CustomerSN", [](U& u) { std::string o = "old"; bool r = u.get_CustomerSN(o); return yes(r) + "|" + o; }, {}},
    {24, 'E', "set_CustomerSN", [](U& u) { std::string v = "v24"; return yes(u.set_CustomerSN(v)); }, {"v24"}},
    {25, 'D', "get_OemPhoneSn", [](U& u) { std::string o = "old"; bool r = u.get_OemPhoneSn(o); return yes(r) + "|" + o; }, {}},
    {26, 'E', "set_OemPhoneSn", [](U& u) { std::string v = "v26"; return yes(u.set_OemPhoneSn(v)); }, {"v26"}},
    {27, 'D', "get_OemCountryCode", [](U& u) { std::string o = "old"; bool r = u.get_OemCountryCode(o); return yes(r) + "|" + o; }, {}},
    {28, 'E', "set_OemCountryCode", [](U& u) { std::string v = "v28"; return yes(u.set_OemCountryCode(v)); }, {"v28"}},
    {29, 'D', "get_cid_string", [](U& u) { std::string o = "old"; bool r = u.get_cid_string(o); return yes(r) + "|" + o; }, {}},
    {30, 'E', "set_cid_string", [](U& u) { std::string v = "v30"; return yes(u.set_cid_string(v)); }, {"v30"}},
    {31, 'D', "get_mid_string", [](U& u) { std::string o = "old"; bool r = u.get_mid_string(o); return yes(r) + "|" + o; }, {}},
    {32, 'E', "set_mid_string", [](U& u) { std::string v = "v32"; return yes(u.set_mid_string(v)); }, {"v32"}},
    {33, 'D', "get_oem_color", [](U& u) { std::string o = "old"; bool r = u.get_oem_color(o); return yes(r) + "|" + o; }, {}},
    {34, 'E', "set_oem_color", [](U& u) { std::string v = "v34"; return yes(u.set_oem_color(v)); }, {"v34"}},
    {35, 'D', "get_oem_sku_99h", [](U& u) { std::string o = "old"; bool r = u.get_oem_sku_99h(o); return yes(r) + "|" + o; }, {}},
    {36, 'E', "set_oem_sku_99h", [](U& u) { std::string v = "v36"; return yes(u.set_oem_sku_99h(v)); }, {"v36"}},
    {37, 'D', "get_oem_sku_80h", [](U& u) { std::string o = "old"; bool r = u.get_oem_sku_80h(o); return yes(r) + "|" + o; }, {}},
    {38, 'E', "set_oem_sku_80h", [](U& u) { std::string v = "v38"; return yes(u.set_oem_sku_80h(v)); }, {"v38"}},
    {39, 'D', "get_oem_sku_51h", [](U& u) { std::string o = "old"; bool r = u.get_oem_sku_51h(o); return yes(r) + "|" + o; }, {}},
    {40, 'E', "set_oem_sku_51h", [](U& u) { std::string v = "v40"; return yes(u.set_oem_sku_51h(v)); }, {"v40"}},
    {41, 'D', "get_ram_num_string", [](U& u) { std::string o = "old"; bool r = u.get_ram_num_string(o); return yes(r) + "|" + o; }, {}},
    {42, 'E', "set_ram_num_string", [](U& u) { std::string v = "v42"; return yes(u.set_ram_num_string(v)); }, {"v42"}},
    {45, 'S', "get_BoardID", [](U& u) { return u.get_BoardID(); }, {}},
    {46, 'S', "get_SecDat", [](U& u) { return u.get_SecDat(); }, {}},
    {47, 'S', "get_CpuFeatureId", [](U& u) { return u.get_CpuFeatureId(); }, {}},
    {53, 'S', "get_hall_sensor_model", [](U& u) { return u.get_hall_sensor_model(); }, {}},
    {54, 'S', "get_nfc_sensor_model", [](U& u) { return u.get_nfc_sensor_model(); }, {}},
    {55, 'S', "get_pressure_sensor_model", [](U& u) { return u.get_pressure_sensor_model(); }, {}},
    {56, 'S', "get_cpuid", [](U& u) { return u.get_cpuid(); }, {}},
    {57, 'S', "get_emmcid", [](U& u) { return u.get_emmcid(); }, {}},
    {58, 'S', "get_chipid", [](U& u) { return u.get_chipid(); }, {}},
    {59, 'S', "get_LcdInfo", [](U& u) { return u.get_LcdInfo(); }, {}},
    {60, 'S', "get_TPInfo", [](U& u) { return u.get_TPInfo(); }, {}},
    {61, 'S', "get_subLcdInfo", [](U& u) { return u.get_subLcdInfo(); }, {}},
    {62, 'S', "get_subTPInfo", [](U& u) { return u.get_subTPInfo(); }, {}},
    {63, 'S', "getTP_LockDown", [](U& u) { return u.getTP_LockDown(); }, {}},
    {64, 'S', "get_SarInfo", [](U& u) { return u.get_SarInfo(); }, {}},
    {66, 'F', "get_MainCameraInfo", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_MainCameraInfo(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {67, 'F', "get_SubCameraInfo", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_SubCameraInfo(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {68, 'F', "get_MainCameraInfo2", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_MainCameraInfo2(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {69, 'F', "get_SubCameraInfo2", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_SubCameraInfo2(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {70, 'F', "get_WideAngleCameraInfo", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_WideAngleCameraInfo(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {71, 'F', "get_IRCameraInfo", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_IRCameraInfo(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {72, 'F', "get_MacroCameraInfo", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_MacroCameraInfo(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {73, 'F', "get_FontWideCameraInfo", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_FontWideCameraInfo(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {76, 'S', "get_FMInfo", [](U& u) { return u.get_FMInfo(); }, {}},
    {80, 'S', "get_hardwareId", [](U& u) { return u.get_hardwareId(); }, {}},
    {81, 'I', "getSize", [](U& u) { return std::to_string(u.getSize(std::string("/p81"))); }, {"/p81"}},
    {82, 'I', "getRomSize", [](U& u) { return std::to_string(u.getRomSize()); }, {}},
    {88, 'S', "get_Flash_fw", [](U& u) { return u.get_Flash_fw(); }, {}},
    {89, 'S', "get_FlashInfo", [](U& u) { return u.get_FlashInfo(); }, {}},
    {90, 'S', "get_ufsId", [](U& u) { return u.get_ufsId(); }, {}},
    {92, 'S', "getSensorName", [](U& u) { return u.getSensorName(921); }, {"921"}},
    {98, 'B', "ctrl_led", [](U& u) { return yes(u.ctrl_led(981, 982)); }, {"981", "982"}},
    {99, 'B', "open_node_led", [](U& u) { return yes(u.open_node_led(true, 992)); }, {"true", "992"}},
    {101, 'B', "lcd_led", [](U& u) { return yes(u.lcd_led(1011)); }, {"1011"}},
    {102, 'I', "get_backlight", [](U& u) { return std::to_string(u.get_backlight()); }, {}},
    {103, 'B', "set_hbm", [](U& u) { return yes(u.set_hbm(1031)); }, {"1031"}},
    {104, 'B', "set_doze", [](U& u) { return yes(u.set_doze(1041)); }, {"1041"}},
    {107, 'B', "opt_back_flashLight", [](U& u) { return yes(u.opt_back_flashLight(true, false)); }, {"true", "false"}},
    {108, 'B', "opt_backlight", [](U& u) { return yes(u.opt_backlight(1081, 1082)); }, {"1081", "1082"}},
    {116, 'S', "getCpuFreq", [](U& u) { return u.getCpuFreq(); }, {}},
    {117, 'S', "get_cpuname", [](U& u) { return u.get_cpuname(); }, {}},
    {118, 'S', "get_pdaf_state", [](U& u) { return u.get_pdaf_state(); }, {}},
    {119, 'S', "get_vibrator", [](U& u) { return u.get_vibrator(); }, {}},
    {120, 'I', "getRamSize", [](U& u) { return std::to_string(u.getRamSize()); }, {}},
    {121, 'S', "getMemType", [](U& u) { return u.getMemType(); }, {}},
    {122, 'B', "start_charge", [](U& u) { return yes(u.start_charge()); }, {}},
    {123, 'B', "stop_charge", [](U& u) { return yes(u.stop_charge()); }, {}},
    {124, 'B', "setTestResultToNV", [](U& u) { return yes(u.setTestResultToNV(1241, false)); }, {"1241", "false"}},
    {125, 'B', "getTestResultFromNV", [](U& u) { return yes(u.getTestResultFromNV(1251)); }, {"1251"}},
    {126, 'B', "writeCurrentMarkBitToNV", [](U& u) { return yes(u.writeCurrentMarkBitToNV(1261, false)); }, {"1261", "false"}},
    {127, 'B', "getCurrentMarkBitFormNV", [](U& u) { return yes(u.getCurrentMarkBitFormNV(1271)); }, {"1271"}},
    {134, 'B', "simtrayIsOk", [](U& u) { return yes(u.simtrayIsOk()); }, {}},
    {135, 'B', "simtray2IsOk", [](U& u) { return yes(u.simtray2IsOk()); }, {}},
    {136, 'I', "simtrayCard", [](U& u) { return std::to_string(u.simtrayCard()); }, {}},
    {137, 'B', "getRFCableStatus", [](U& u) { return yes(u.getRFCableStatus()); }, {}},
    {138, 'I', "flashlightCali", [](U& u) { return std::to_string(u.flashlightCali()); }, {}},
    {139, 'I', "cameraCali", [](U& u) { return std::to_string(u.cameraCali()); }, {}},
    {140, 'I', "cameraVerify", [](U& u) { return std::to_string(u.cameraVerify()); }, {}},
    {141, 'B', "ctrModem", [](U& u) { return yes(u.ctrModem(true)); }, {"true"}},
    {146, 'B', "getSimCardStatus", [](U& u) { return yes(u.getSimCardStatus(1461)); }, {"1461"}},
    {161, 'B', "set_qen_cali_flag", [](U& u) { return yes(u.set_qen_cali_flag(kCaliFlag)); }, {"1001000000000001"}},
    {162, 'E', "set_wifi_address", [](U& u) { std::string v = "v162"; return yes(u.set_wifi_address(v)); }, {"v162"}},
    {163, 'S', "get_wifi_address", [](U& u) { return u.get_wifi_address(); }, {}},
    {164, 'E', "set_bt_address", [](U& u) { std::string v = "v164"; return yes(u.set_bt_address(v)); }, {"v164"}},
    {165, 'S', "get_bt_address", [](U& u) { return u.get_bt_address(); }, {}},
    {167, 'S', "get_carrierId", [](U& u) { return u.get_carrierId(); }, {}},
    {168, 'E', "set_carrierId", [](U& u) { std::string v = "v168"; return yes(u.set_carrierId(v)); }, {"v168"}},
    {169, 'S', "get_coupling_state", [](U& u) { return u.get_coupling_state(); }, {}},
    {170, 'S', "get_hardwareVer", [](U& u) { return u.get_hardwareVer(); }, {}},
    {171, 'E', "set_hardwareVer", [](U& u) { std::string v = "v171"; return yes(u.set_hardwareVer(v)); }, {"v171"}},
    {172, 'S', "get_un", [](U& u) { return u.get_un(); }, {}},
    {173, 'S', "get_main_board_temp", [](U& u) { return u.get_main_board_temp(); }, {}},
    {178, 'S', "get_copr", [](U& u) { return u.get_copr(); }, {}},
    {179, 'E', "set_copr", [](U& u) { std::string v = "v179"; return yes(u.set_copr(v)); }, {"v179"}},
    {181, 'S', "ctrl_wechat_key", [](U& u) { return u.ctrl_wechat_key(1811); }, {"1811"}},
    {182, 'I', "get_keybox_flag", [](U& u) { return std::to_string(u.get_keybox_flag()); }, {}},
    {186, 'E', "set_ntc_disable_file", [](U& u) { std::string v = "v186"; return yes(u.set_ntc_disable_file(v)); }, {"v186"}},
    {187, 'E', "set_mtk_rtc_file", [](U& u) { std::string v = "v187"; return yes(u.set_mtk_rtc_file(v)); }, {"v187"}},
    {189, 'S', "get_cali_date", [](U& u) { return u.get_cali_date(); }, {}},
    {190, 'E', "set_cali_date", [](U& u) { std::string v = "v190"; return yes(u.set_cali_date(v)); }, {"v190"}},
    {191, 'I', "get_moisture_detected_status", [](U& u) { return std::to_string(u.get_moisture_detected_status()); }, {}},
    {192, 'I', "get_moisture_detected_value", [](U& u) { return std::to_string(u.get_moisture_detected_value()); }, {}},
    {193, 'I', "get_moisture_detected_threshold", [](U& u) { return std::to_string(u.get_moisture_detected_threshold()); }, {}},
    {198, 'I', "vibrator_cali", [](U& u) { return std::to_string(u.vibrator_cali()); }, {}},
    {199, 'I', "vibrator_cali_cal", [](U& u) { return std::to_string(u.vibrator_cali_cal()); }, {}},
    {200, 'I', "vibrator_cali_receive", [](U& u) { return std::to_string(u.vibrator_cali_receive()); }, {}},
    {201, 'S', "getVibImpedance", [](U& u) { return u.getVibImpedance(); }, {}},
    {202, 'S', "getVibCalf0", [](U& u) { return u.getVibCalf0(); }, {}},
    {203, 'S', "getVibOscCal", [](U& u) { return u.getVibOscCal(); }, {}},
    {204, 'S', "getVibVendor", [](U& u) { return u.getVibVendor(); }, {}},
    {207, 'I', "vibrator_cali_receive_cal", [](U& u) { return std::to_string(u.vibrator_cali_receive_cal()); }, {}},
    {209, 'S', "get_smartpa_IC", [](U& u) { return u.get_smartpa_IC(); }, {}},
    {211, 'B', "setPlSensorCalibFlag", [](U& u) { return yes(u.setPlSensorCalibFlag(true)); }, {"true"}},
    {212, 'B', "setPlSensorTestFlag", [](U& u) { return yes(u.setPlSensorTestFlag(true)); }, {"true"}},
    {213, 'B', "setNfcTestFlag", [](U& u) { return yes(u.setNfcTestFlag(true)); }, {"true"}},
    {214, 'B', "getPlSensorCalibFlag", [](U& u) { return yes(u.getPlSensorCalibFlag()); }, {}},
    {215, 'B', "getPlSensorTestFlag", [](U& u) { return yes(u.getPlSensorTestFlag()); }, {}},
    {216, 'B', "getNfcTestFlag", [](U& u) { return yes(u.getNfcTestFlag()); }, {}},
    {218, 'G', "get_smartpa_cali_data", [](U& u) { std::vector<std::string> v{"x"}; bool r = u.get_smartpa_cali_data(v); return yes(r) + "|" + join(v); }, {}},
    {219, 'S', "get_sar_sensor_id", [](U& u) { return u.get_sar_sensor_id(); }, {}},
    {220, 'B', "is_usb_3_0", [](U& u) { return yes(u.is_usb_3_0()); }, {}},
};
// clang-format on

// Distinct answers per position: a wrapper wired to a neighbour answers the
// neighbour's values.
fakes::Answer scripted(int pos) {
  fakes::Answer a;
  std::string p = std::to_string(pos);
  a.texts = {"t" + p, "u" + p, "v" + p, "w" + p};
  a.i = 1000 + pos;
  a.b = pos % 2 == 1;
  a.ok = pos % 2 == 0;
  return a;
}

std::string expectedResult(char kind, const fakes::Answer& a) {
  switch (kind) {
    case 'S': return a.texts[0];
    case 'I': return std::to_string(a.i);
    case 'B':
    case 'E': return yes(a.b);
    case 'D': return yes(a.ok) + "|" + a.texts[0];  // out replaced even when not ok
    case 'F': return "true|" + a.texts[0] + "|" + a.texts[1] + "|" + a.texts[2] + "|" + a.texts[3];
    case 'G': return yes(a.ok) + "|x," + join(a.texts);  // appended, not replaced
  }
  return "?";
}

class FactoryInterfaceClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = new FakeFactoryInterface;
    ASSERT_EQ(fake->registerAsService("default"), ::android::OK);
    sim_log::clear();
  }
  sp<FakeFactoryInterface> fake;
};

TEST_F(FactoryInterfaceClientTest, EveryWrapperCallsItsPositionWithItsArguments) {
  ASSERT_EQ(kWrappers.size(), 143u);
  for (const Row& r : kWrappers) fake->answer(r.position) = scripted(r.position);
  U u;
  for (const Row& r : kWrappers) {
    SCOPED_TRACE(r.name);
    fake->clearCalls();
    std::string result = r.call(u);
    std::vector<fakes::Call> calls = fake->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].position, r.position);
    EXPECT_EQ(calls[0].name, r.name);
    EXPECT_EQ(calls[0].args, r.args);
    EXPECT_EQ(result, expectedResult(r.kind, scripted(r.position)));
  }
}

// One wrapper of each result kind, and the defaults it must give.
struct DefaultRow {
  const char* name;
  std::function<std::string(U&)> call;
  std::string expected;
};

const std::vector<DefaultRow> kDefaults = {
    {"getMemType", [](U& u) { return u.getMemType(); }, ""},
    {"getRomSize", [](U& u) { return std::to_string(u.getRomSize()); }, "-1"},
    {"getSize", [](U& u) { return std::to_string(u.getSize("/data")); }, "-1"},
    {"ctrModem", [](U& u) { return yes(u.ctrModem(true)); }, "false"},
    {"set_carrierId", [](U& u) { return yes(u.set_carrierId("46000")); }, "false"},
    {"get_SN",
     [](U& u) {
       std::string o = "old";
       bool r = u.get_SN(o);
       return yes(r) + "|" + o;
     },
     "false|old"},
    {"get_MainCameraInfo",
     [](U& u) {
       std::string a = "a", b = "b", c = "c", d = "d";
       bool r = u.get_MainCameraInfo(a, b, c, d);
       return yes(r) + "|" + a + b + c + d;
     },
     "false|abcd"},
    {"get_smartpa_cali_data",
     [](U& u) {
       std::vector<std::string> v{"x"};
       bool r = u.get_smartpa_cali_data(v);
       return yes(r) + "|" + join(v);
     },
     "false|x"},
};

TEST(FactoryInterfaceMissingTest, EachKindAnswersItsDefaultAndLogsUnderItsOwnName) {
  U u;
  for (const DefaultRow& r : kDefaults) {
    SCOPED_TRACE(r.name);
    sim_log::clear();
    EXPECT_EQ(r.call(u), r.expected);
    EXPECT_TRUE(sim_log::containsPart(std::string(r.name) + "(): factoryInterface is null"));
  }
}

TEST_F(FactoryInterfaceClientTest, SilentServiceGivesTheDefaults) {
  for (const char* name : {"getMemType", "get_SN", "get_MainCameraInfo", "get_smartpa_cali_data"}) {
    for (const Row& r : kWrappers) {
      if (std::string(r.name) == name) fake->answer(r.position).callBack = false;
    }
  }
  U u;
  for (const DefaultRow& r : kDefaults) {
    if (r.expected == "-1" || r.expected == "false") continue;  // no callback in these kinds
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.call(u), r.expected);
  }
  EXPECT_FALSE(sim_log::containsPart("factoryInterface is null"));
}

TEST_F(FactoryInterfaceClientTest, TransportFailureGivesTheDefaults) {
  U u;
  for (const DefaultRow& r : kDefaults) {
    SCOPED_TRACE(r.name);
    fake->failNextCalls();
    EXPECT_EQ(r.call(u), r.expected);
  }
  EXPECT_FALSE(sim_log::containsPart("factoryInterface is null"));
}

TEST_F(FactoryInterfaceClientTest, CalibrationDataIsAppendedOnEveryCall) {
  fake->answer(218).texts = {"1", "2", "3", "4"};
  U u;
  std::vector<std::string> v;
  EXPECT_TRUE(u.get_smartpa_cali_data(v));
  EXPECT_TRUE(u.get_smartpa_cali_data(v));
  EXPECT_EQ(v, (std::vector<std::string>{"1", "2", "3", "4", "1", "2", "3", "4"}));
}

TEST(FactoryInterfaceDeathTest, DeadServiceIsLookedUpOncePerCallUntilItReturns) {
  sp<FakeFactoryInterface> first = new FakeFactoryInterface;
  first->registerAsService();
  first->answer(82).i = 64;
  U u;  // finds the service
  const int afterFound = sim_hidl::lookupCount(FI::descriptor);
  EXPECT_EQ(u.getRomSize(), 64);
  EXPECT_EQ(sim_hidl::lookupCount(FI::descriptor), afterFound);  // held: no lookup

  sim_log::clear();
  first->die();
  EXPECT_TRUE(sim_log::containsPart("IFactoryInterface hal died, set mFactoryInterface to null"));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(u.getRomSize(), -1);
    EXPECT_EQ(sim_hidl::lookupCount(FI::descriptor), afterFound + i);
  }

  sp<FakeFactoryInterface> second = new FakeFactoryInterface;
  second->answer(82).i = 128;
  second->registerAsService();
  EXPECT_EQ(u.getRomSize(), 128);
  EXPECT_EQ(u.getRomSize(), 128);
  EXPECT_EQ(sim_hidl::lookupCount(FI::descriptor), afterFound + 4);
  EXPECT_EQ(sim_hidl::linkCount(second), 1u);

  // The recipient linked to the new proxy is the same working one.
  sim_log::clear();
  second->die();
  EXPECT_TRUE(sim_log::containsPart("IFactoryInterface hal died, set mFactoryInterface to null"));
  EXPECT_EQ(u.getRomSize(), -1);
}

TEST(FactoryInterfaceDeathTest, ServiceNotWatchedIsNotKept) {
  sp<FakeFactoryInterface> first = new FakeFactoryInterface;
  first->answer(82).i = 64;
  first->registerAsService();
  sim_hidl::refuseNextLinks(first);  // as if it died between the lookup and the link
  U u;
  first->die();  // no notice reaches the client: it was never watched

  sp<FakeFactoryInterface> second = new FakeFactoryInterface;
  second->answer(82).i = 128;
  second->registerAsService();
  EXPECT_EQ(u.getRomSize(), 128);
  EXPECT_EQ(sim_hidl::linkCount(second), 1u);
}

TEST_F(FactoryInterfaceClientTest, DeathDuringACallDoesNotFreeTheProxyInUse) {
  U u;
  fake->answer(82).i = 7;
  fake->answer(82).during = [this] { fake->die(); };  // the notice runs on a runtime thread
  EXPECT_EQ(u.getRomSize(), 7);
  EXPECT_TRUE(sim_log::containsPart("IFactoryInterface hal died, set mFactoryInterface to null"));
  EXPECT_EQ(u.getRomSize(), -1);
}

TEST_F(FactoryInterfaceClientTest, ConstructionLooksTheServiceUpAndLinksItsRecipient) {
  const int before = sim_hidl::lookupCount(FI::descriptor);
  U u;
  EXPECT_EQ(sim_hidl::lookupCount(FI::descriptor), before + 1);
  EXPECT_EQ(sim_hidl::linkCount(fake), 1u);
  U again;  // the handle is shared: no second lookup or link
  EXPECT_EQ(sim_hidl::lookupCount(FI::descriptor), before + 1);
  EXPECT_EQ(sim_hidl::linkCount(fake), 1u);
  EXPECT_EQ(u.mRuninStartOffset, 0);
  EXPECT_EQ(u.mRuninTimeOffset, 1);
  EXPECT_EQ(u.mRuninResultOffset, 2);
  EXPECT_EQ(u.mRuninTimesOffset, 3);
  EXPECT_EQ(u.mRuninFlagSize, 4);
}

}  // namespace
