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
using P = FakeFactoryInterface::method;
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
    {P::getBatteryId, 'S', "getBatteryId", [](U& u) { return u.getBatteryId(); }, {}},
    {P::getChargeIC, 'S', "getChargeIC", [](U& u) { return u.getChargeIC(); }, {}},
    {P::getChargeIC_Info, 'S', "getChargeIC_Info", [](U& u) { return u.getChargeIC_Info(21); }, {"21"}},
    {P::getChargerCurrent, 'I', "getChargerCurrent", [](U& u) { return std::to_string(u.getChargerCurrent()); }, {}},
    {P::getChargerVoltage, 'I', "getChargerVoltage", [](U& u) { return std::to_string(u.getChargerVoltage()); }, {}},
    {P::get_battery_temp, 'I', "get_battery_temp", [](U& u) { return std::to_string(u.get_battery_temp()); }, {}},
    {P::get_battery_capacity, 'I', "get_battery_capacity", [](U& u) { return std::to_string(u.get_battery_capacity()); }, {}},
    {P::get_battery_voltage, 'I', "get_battery_voltage", [](U& u) { return std::to_string(u.get_battery_voltage()); }, {}},
    {P::get_battery_status, 'S', "get_battery_status", [](U& u) { return u.get_battery_status(); }, {}},
    {P::get_battery_health, 'S', "get_battery_health", [](U& u) { return u.get_battery_health(); }, {}},
    {P::get_battery_impedance, 'I', "get_battery_impedance", [](U& u) { return std::to_string(u.get_battery_impedance()); }, {}},
    {P::get_wireless_current_now, 'I', "get_wireless_current_now", [](U& u) { return std::to_string(u.get_wireless_current_now()); }, {}},
    {P::get_wireless_voltage_now, 'I', "get_wireless_voltage_now", [](U& u) { return std::to_string(u.get_wireless_voltage_now()); }, {}},
    {P::get_wireless_real_type, 'S', "get_wireless_real_type", [](U& u) { return u.get_wireless_real_type(); }, {}},
    {P::get_battery_afc_flag, 'I', "get_battery_afc_flag", [](U& u) { return std::to_string(u.get_battery_afc_flag()); }, {}},
    {P::get_battery_charge_full, 'I', "get_battery_charge_full", [](U& u) { return std::to_string(u.get_battery_charge_full()); }, {}},
    {P::get_usb_voltage_now, 'I', "get_usb_voltage_now", [](U& u) { return std::to_string(u.get_usb_voltage_now()); }, {}},
    {P::get_battery_cycle_count, 'I', "get_battery_cycle_count", [](U& u) { return std::to_string(u.get_battery_cycle_count()); }, {}},
    {P::get_SN, 'D', "get_SN", [](U& u) { std::string o = "old"; bool r = u.get_SN(o); return yes(r) + "|" + o; }, {}},
    {P::set_SN, 'E', "set_SN", [](U& u) { std::string v = "v20"; return yes(u.set_SN(v)); }, {"v20"}},
    {P::get_PhoneSN, 'D', "get_PhoneSN", [](U& u) { std::string o = "old"; bool r = u.get_PhoneSN(o); return yes(r) + "|" + o; }, {}},
    {P::set_PhoneSN, 'E', "set_PhoneSN", [](U& u) { std::string v = "v22"; return yes(u.set_PhoneSN(v)); }, {"v22"}},
    {P::get_CustomerSN, 'D', "get_CustomerSN", [](U& u) { std::string o = "old"; bool r = u.get_CustomerSN(o); return yes(r) + "|" + o; }, {}},
    {P::set_CustomerSN, 'E', "set_CustomerSN", [](U& u) { std::string v = "v24"; return yes(u.set_CustomerSN(v)); }, {"v24"}},
    {P::get_OemPhoneSn, 'D', "get_OemPhoneSn", [](U& u) { std::string o = "old"; bool r = u.get_OemPhoneSn(o); return yes(r) + "|" + o; }, {}},
    {P::set_OemPhoneSn, 'E', "set_OemPhoneSn", [](U& u) { std::string v = "v26"; return yes(u.set_OemPhoneSn(v)); }, {"v26"}},
    {P::get_OemCountryCode, 'D', "get_OemCountryCode", [](U& u) { std::string o = "old"; bool r = u.get_OemCountryCode(o); return yes(r) + "|" + o; }, {}},
    {P::set_OemCountryCode, 'E', "set_OemCountryCode", [](U& u) { std::string v = "v28"; return yes(u.set_OemCountryCode(v)); }, {"v28"}},
    {P::get_cid_string, 'D', "get_cid_string", [](U& u) { std::string o = "old"; bool r = u.get_cid_string(o); return yes(r) + "|" + o; }, {}},
    {P::set_cid_string, 'E', "set_cid_string", [](U& u) { std::string v = "v30"; return yes(u.set_cid_string(v)); }, {"v30"}},
    {P::get_mid_string, 'D', "get_mid_string", [](U& u) { std::string o = "old"; bool r = u.get_mid_string(o); return yes(r) + "|" + o; }, {}},
    {P::set_mid_string, 'E', "set_mid_string", [](U& u) { std::string v = "v32"; return yes(u.set_mid_string(v)); }, {"v32"}},
    {P::get_oem_color, 'D', "get_oem_color", [](U& u) { std::string o = "old"; bool r = u.get_oem_color(o); return yes(r) + "|" + o; }, {}},
    {P::set_oem_color, 'E', "set_oem_color", [](U& u) { std::string v = "v34"; return yes(u.set_oem_color(v)); }, {"v34"}},
    {P::get_oem_sku_99h, 'D', "get_oem_sku_99h", [](U& u) { std::string o = "old"; bool r = u.get_oem_sku_99h(o); return yes(r) + "|" + o; }, {}},
    {P::set_oem_sku_99h, 'E', "set_oem_sku_99h", [](U& u) { std::string v = "v36"; return yes(u.set_oem_sku_99h(v)); }, {"v36"}},
    {P::get_oem_sku_80h, 'D', "get_oem_sku_80h", [](U& u) { std::string o = "old"; bool r = u.get_oem_sku_80h(o); return yes(r) + "|" + o; }, {}},
    {P::set_oem_sku_80h, 'E', "set_oem_sku_80h", [](U& u) { std::string v = "v38"; return yes(u.set_oem_sku_80h(v)); }, {"v38"}},
    {P::get_oem_sku_51h, 'D', "get_oem_sku_51h", [](U& u) { std::string o = "old"; bool r = u.get_oem_sku_51h(o); return yes(r) + "|" + o; }, {}},
    {P::set_oem_sku_51h, 'E', "set_oem_sku_51h", [](U& u) { std::string v = "v40"; return yes(u.set_oem_sku_51h(v)); }, {"v40"}},
    {P::get_ram_num_string, 'D', "get_ram_num_string", [](U& u) { std::string o = "old"; bool r = u.get_ram_num_string(o); return yes(r) + "|" + o; }, {}},
    {P::set_ram_num_string, 'E', "set_ram_num_string", [](U& u) { std::string v = "v42"; return yes(u.set_ram_num_string(v)); }, {"v42"}},
    {P::get_BoardID, 'S', "get_BoardID", [](U& u) { return u.get_BoardID(); }, {}},
    {P::get_SecDat, 'S', "get_SecDat", [](U& u) { return u.get_SecDat(); }, {}},
    {P::get_CpuFeatureId, 'S', "get_CpuFeatureId", [](U& u) { return u.get_CpuFeatureId(); }, {}},
    {P::get_hall_sensor_model, 'S', "get_hall_sensor_model", [](U& u) { return u.get_hall_sensor_model(); }, {}},
    {P::get_nfc_sensor_model, 'S', "get_nfc_sensor_model", [](U& u) { return u.get_nfc_sensor_model(); }, {}},
    {P::get_pressure_sensor_model, 'S', "get_pressure_sensor_model", [](U& u) { return u.get_pressure_sensor_model(); }, {}},
    {P::get_cpuid, 'S', "get_cpuid", [](U& u) { return u.get_cpuid(); }, {}},
    {P::get_emmcid, 'S', "get_emmcid", [](U& u) { return u.get_emmcid(); }, {}},
    {P::get_chipid, 'S', "get_chipid", [](U& u) { return u.get_chipid(); }, {}},
    {P::get_LcdInfo, 'S', "get_LcdInfo", [](U& u) { return u.get_LcdInfo(); }, {}},
    {P::get_TPInfo, 'S', "get_TPInfo", [](U& u) { return u.get_TPInfo(); }, {}},
    {P::get_subLcdInfo, 'S', "get_subLcdInfo", [](U& u) { return u.get_subLcdInfo(); }, {}},
    {P::get_subTPInfo, 'S', "get_subTPInfo", [](U& u) { return u.get_subTPInfo(); }, {}},
    {P::getTP_LockDown, 'S', "getTP_LockDown", [](U& u) { return u.getTP_LockDown(); }, {}},
    {P::get_SarInfo, 'S', "get_SarInfo", [](U& u) { return u.get_SarInfo(); }, {}},
    {P::get_MainCameraInfo, 'F', "get_MainCameraInfo", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_MainCameraInfo(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {P::get_SubCameraInfo, 'F', "get_SubCameraInfo", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_SubCameraInfo(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {P::get_MainCameraInfo2, 'F', "get_MainCameraInfo2", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_MainCameraInfo2(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {P::get_SubCameraInfo2, 'F', "get_SubCameraInfo2", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_SubCameraInfo2(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {P::get_WideAngleCameraInfo, 'F', "get_WideAngleCameraInfo", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_WideAngleCameraInfo(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {P::get_IRCameraInfo, 'F', "get_IRCameraInfo", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_IRCameraInfo(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {P::get_MacroCameraInfo, 'F', "get_MacroCameraInfo", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_MacroCameraInfo(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {P::get_FontWideCameraInfo, 'F', "get_FontWideCameraInfo", [](U& u) { std::string a = "a", b = "b", c = "c", d = "d"; bool r = u.get_FontWideCameraInfo(a, b, c, d); return yes(r) + "|" + a + "|" + b + "|" + c + "|" + d; }, {}},
    {P::get_FMInfo, 'S', "get_FMInfo", [](U& u) { return u.get_FMInfo(); }, {}},
    {P::get_hardwareId, 'S', "get_hardwareId", [](U& u) { return u.get_hardwareId(); }, {}},
    {P::getSize, 'I', "getSize", [](U& u) { return std::to_string(u.getSize(std::string("/p81"))); }, {"/p81"}},
    {P::getRomSize, 'I', "getRomSize", [](U& u) { return std::to_string(u.getRomSize()); }, {}},
    {P::get_Flash_fw, 'S', "get_Flash_fw", [](U& u) { return u.get_Flash_fw(); }, {}},
    {P::get_FlashInfo, 'S', "get_FlashInfo", [](U& u) { return u.get_FlashInfo(); }, {}},
    {P::get_ufsId, 'S', "get_ufsId", [](U& u) { return u.get_ufsId(); }, {}},
    {P::getSensorName, 'S', "getSensorName", [](U& u) { return u.getSensorName(921); }, {"921"}},
    {P::ctrl_led, 'B', "ctrl_led", [](U& u) { return yes(u.ctrl_led(981, 982)); }, {"981", "982"}},
    {P::open_node_led, 'B', "open_node_led", [](U& u) { return yes(u.open_node_led(true, 992)); }, {"true", "992"}},
    {P::lcd_led, 'B', "lcd_led", [](U& u) { return yes(u.lcd_led(1011)); }, {"1011"}},
    {P::get_backlight, 'I', "get_backlight", [](U& u) { return std::to_string(u.get_backlight()); }, {}},
    {P::set_hbm, 'B', "set_hbm", [](U& u) { return yes(u.set_hbm(1031)); }, {"1031"}},
    {P::set_doze, 'B', "set_doze", [](U& u) { return yes(u.set_doze(1041)); }, {"1041"}},
    {P::opt_back_flashLight, 'B', "opt_back_flashLight", [](U& u) { return yes(u.opt_back_flashLight(true, false)); }, {"true", "false"}},
    {P::opt_backlight, 'B', "opt_backlight", [](U& u) { return yes(u.opt_backlight(1081, 1082)); }, {"1081", "1082"}},
    {P::getCpuFreq, 'S', "getCpuFreq", [](U& u) { return u.getCpuFreq(); }, {}},
    {P::get_cpuname, 'S', "get_cpuname", [](U& u) { return u.get_cpuname(); }, {}},
    {P::get_pdaf_state, 'S', "get_pdaf_state", [](U& u) { return u.get_pdaf_state(); }, {}},
    {P::get_vibrator, 'S', "get_vibrator", [](U& u) { return u.get_vibrator(); }, {}},
    {P::getRamSize, 'I', "getRamSize", [](U& u) { return std::to_string(u.getRamSize()); }, {}},
    {P::getMemType, 'S', "getMemType", [](U& u) { return u.getMemType(); }, {}},
    {P::start_charge, 'B', "start_charge", [](U& u) { return yes(u.start_charge()); }, {}},
    {P::stop_charge, 'B', "stop_charge", [](U& u) { return yes(u.stop_charge()); }, {}},
    {P::setTestResultToNV, 'B', "setTestResultToNV", [](U& u) { return yes(u.setTestResultToNV(1241, false)); }, {"1241", "false"}},
    {P::getTestResultFromNV, 'B', "getTestResultFromNV", [](U& u) { return yes(u.getTestResultFromNV(1251)); }, {"1251"}},
    {P::writeCurrentMarkBitToNV, 'B', "writeCurrentMarkBitToNV", [](U& u) { return yes(u.writeCurrentMarkBitToNV(1261, false)); }, {"1261", "false"}},
    {P::getCurrentMarkBitFormNV, 'B', "getCurrentMarkBitFormNV", [](U& u) { return yes(u.getCurrentMarkBitFormNV(1271)); }, {"1271"}},
    {P::simtrayIsOk, 'B', "simtrayIsOk", [](U& u) { return yes(u.simtrayIsOk()); }, {}},
    {P::simtray2IsOk, 'B', "simtray2IsOk", [](U& u) { return yes(u.simtray2IsOk()); }, {}},
    {P::simtrayCard, 'I', "simtrayCard", [](U& u) { return std::to_string(u.simtrayCard()); }, {}},
    {P::getRFCableStatus, 'B', "getRFCableStatus", [](U& u) { return yes(u.getRFCableStatus()); }, {}},
    {P::flashlightCali, 'I', "flashlightCali", [](U& u) { return std::to_string(u.flashlightCali()); }, {}},
    {P::cameraCali, 'I', "cameraCali", [](U& u) { return std::to_string(u.cameraCali()); }, {}},
    {P::cameraVerify, 'I', "cameraVerify", [](U& u) { return std::to_string(u.cameraVerify()); }, {}},
    {P::ctrModem, 'B', "ctrModem", [](U& u) { return yes(u.ctrModem(true)); }, {"true"}},
    {P::getSimCardStatus, 'B', "getSimCardStatus", [](U& u) { return yes(u.getSimCardStatus(1461)); }, {"1461"}},
    {P::set_qen_cali_flag, 'B', "set_qen_cali_flag", [](U& u) { return yes(u.set_qen_cali_flag(kCaliFlag)); }, {"1001000000000001"}},
    {P::set_wifi_address, 'E', "set_wifi_address", [](U& u) { std::string v = "v162"; return yes(u.set_wifi_address(v)); }, {"v162"}},
    {P::get_wifi_address, 'S', "get_wifi_address", [](U& u) { return u.get_wifi_address(); }, {}},
    {P::set_bt_address, 'E', "set_bt_address", [](U& u) { std::string v = "v164"; return yes(u.set_bt_address(v)); }, {"v164"}},
    {P::get_bt_address, 'S', "get_bt_address", [](U& u) { return u.get_bt_address(); }, {}},
    {P::get_carrierId, 'S', "get_carrierId", [](U& u) { return u.get_carrierId(); }, {}},
    {P::set_carrierId, 'E', "set_carrierId", [](U& u) { std::string v = "v168"; return yes(u.set_carrierId(v)); }, {"v168"}},
    {P::get_coupling_state, 'S', "get_coupling_state", [](U& u) { return u.get_coupling_state(); }, {}},
    {P::get_hardwareVer, 'S', "get_hardwareVer", [](U& u) { return u.get_hardwareVer(); }, {}},
    {P::set_hardwareVer, 'E', "set_hardwareVer", [](U& u) { std::string v = "v171"; return yes(u.set_hardwareVer(v)); }, {"v171"}},
    {P::get_un, 'S', "get_un", [](U& u) { return u.get_un(); }, {}},
    {P::get_main_board_temp, 'S', "get_main_board_temp", [](U& u) { return u.get_main_board_temp(); }, {}},
    {P::get_copr, 'S', "get_copr", [](U& u) { return u.get_copr(); }, {}},
    {P::set_copr, 'E', "set_copr", [](U& u) { std::string v = "v179"; return yes(u.set_copr(v)); }, {"v179"}},
    {P::ctrl_wechat_key, 'S', "ctrl_wechat_key", [](U& u) { return u.ctrl_wechat_key(1811); }, {"1811"}},
    {P::get_keybox_flag, 'I', "get_keybox_flag", [](U& u) { return std::to_string(u.get_keybox_flag()); }, {}},
    {P::set_ntc_disable_file, 'E', "set_ntc_disable_file", [](U& u) { std::string v = "v186"; return yes(u.set_ntc_disable_file(v)); }, {"v186"}},
    {P::set_mtk_rtc_file, 'E', "set_mtk_rtc_file", [](U& u) { std::string v = "v187"; return yes(u.set_mtk_rtc_file(v)); }, {"v187"}},
    {P::get_cali_date, 'S', "get_cali_date", [](U& u) { return u.get_cali_date(); }, {}},
    {P::set_cali_date, 'E', "set_cali_date", [](U& u) { std::string v = "v190"; return yes(u.set_cali_date(v)); }, {"v190"}},
    {P::get_moisture_detected_status, 'I', "get_moisture_detected_status", [](U& u) { return std::to_string(u.get_moisture_detected_status()); }, {}},
    {P::get_moisture_detected_value, 'I', "get_moisture_detected_value", [](U& u) { return std::to_string(u.get_moisture_detected_value()); }, {}},
    {P::get_moisture_detected_threshold, 'I', "get_moisture_detected_threshold", [](U& u) { return std::to_string(u.get_moisture_detected_threshold()); }, {}},
    {P::vibrator_cali, 'I', "vibrator_cali", [](U& u) { return std::to_string(u.vibrator_cali()); }, {}},
    {P::vibrator_cali_cal, 'I', "vibrator_cali_cal", [](U& u) { return std::to_string(u.vibrator_cali_cal()); }, {}},
    {P::vibrator_cali_receive, 'I', "vibrator_cali_receive", [](U& u) { return std::to_string(u.vibrator_cali_receive()); }, {}},
    {P::getVibImpedance, 'S', "getVibImpedance", [](U& u) { return u.getVibImpedance(); }, {}},
    {P::getVibCalf0, 'S', "getVibCalf0", [](U& u) { return u.getVibCalf0(); }, {}},
    {P::getVibOscCal, 'S', "getVibOscCal", [](U& u) { return u.getVibOscCal(); }, {}},
    {P::getVibVendor, 'S', "getVibVendor", [](U& u) { return u.getVibVendor(); }, {}},
    {P::vibrator_cali_receive_cal, 'I', "vibrator_cali_receive_cal", [](U& u) { return std::to_string(u.vibrator_cali_receive_cal()); }, {}},
    {P::get_smartpa_IC, 'S', "get_smartpa_IC", [](U& u) { return u.get_smartpa_IC(); }, {}},
    {P::setPlSensorCalibFlag, 'B', "setPlSensorCalibFlag", [](U& u) { return yes(u.setPlSensorCalibFlag(true)); }, {"true"}},
    {P::setPlSensorTestFlag, 'B', "setPlSensorTestFlag", [](U& u) { return yes(u.setPlSensorTestFlag(true)); }, {"true"}},
    {P::setNfcTestFlag, 'B', "setNfcTestFlag", [](U& u) { return yes(u.setNfcTestFlag(true)); }, {"true"}},
    {P::getPlSensorCalibFlag, 'B', "getPlSensorCalibFlag", [](U& u) { return yes(u.getPlSensorCalibFlag()); }, {}},
    {P::getPlSensorTestFlag, 'B', "getPlSensorTestFlag", [](U& u) { return yes(u.getPlSensorTestFlag()); }, {}},
    {P::getNfcTestFlag, 'B', "getNfcTestFlag", [](U& u) { return yes(u.getNfcTestFlag()); }, {}},
    {P::get_smartpa_cali_data, 'G', "get_smartpa_cali_data", [](U& u) { std::vector<std::string> v{"x"}; bool r = u.get_smartpa_cali_data(v); return yes(r) + "|" + join(v); }, {}},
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
  fake->answer(P::get_smartpa_cali_data).texts = {"1", "2", "3", "4"};
  U u;
  std::vector<std::string> v;
  EXPECT_TRUE(u.get_smartpa_cali_data(v));
  EXPECT_TRUE(u.get_smartpa_cali_data(v));
  EXPECT_EQ(v, (std::vector<std::string>{"1", "2", "3", "4", "1", "2", "3", "4"}));
}

TEST(FactoryInterfaceDeathTest, DeadServiceIsLookedUpOncePerCallUntilItReturns) {
  sp<FakeFactoryInterface> first = new FakeFactoryInterface;
  first->registerAsService();
  first->answer(P::getRomSize).i = 64;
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
  second->answer(P::getRomSize).i = 128;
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
  first->answer(P::getRomSize).i = 64;
  first->registerAsService();
  sim_hidl::refuseNextLinks(first);  // as if it died between the lookup and the link
  U u;
  first->die();  // no notice reaches the client: it was never watched

  sp<FakeFactoryInterface> second = new FakeFactoryInterface;
  second->answer(P::getRomSize).i = 128;
  second->registerAsService();
  EXPECT_EQ(u.getRomSize(), 128);
  EXPECT_EQ(sim_hidl::linkCount(second), 1u);
}

TEST_F(FactoryInterfaceClientTest, DeathDuringACallDoesNotFreeTheProxyInUse) {
  U u;
  fake->answer(P::getRomSize).i = 7;
  // The notice runs on a runtime thread.
  fake->answer(P::getRomSize).during = [this] { fake->die(); };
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
