// The factory-interface client. Every wrapper is one line over the helper of
// its result kind; the helper takes the wrapper's own name for the line it
// logs when the service is missing. A call that fails in transport answers
// the kind's default and leaves the outputs alone.
#include "utils/factoryInterfaceUtils.h"

#include <utility>

#include "utils/factoryInterfaceHandle.h"
#include "utils/mmi_log.h"

using ::android::sp;
using ::android::hardware::hidl_array;
using ::android::hardware::hidl_string;
using ::android::hardware::Return;
using FI = ::interfaces::factoryInterface::V1_0::IFactoryInterface;

namespace {

// Built before interfaceUtils below, whose constructor uses it.
service_lookup factoryInterfaceLookup() {
  service_lookup policy;
  policy.missing = "factoryInterface is null";
  return policy;
}
factoryInterfaceHandle mFactoryInterface(factoryInterfaceLookup());

// Kinds B, I and E: the service's own result.
template <typename R, typename... P, typename... A>
R valueOf(const char* func, R fallback, Return<R> (FI::*op)(P...), A&&... args) {
  return mFactoryInterface.call(func, fallback, [&](const sp<FI>& service) {
    Return<R> ret = (service.get()->*op)(std::forward<A>(args)...);
    return ret.isOk() ? static_cast<R>(ret) : fallback;
  });
}

// Kind S: the one text of the callback; "" when never called back.
template <typename... P, typename... A>
std::string textOf(const char* func, Return<void> (FI::*op)(P...), A&&... args) {
  return mFactoryInterface.call(func, std::string(), [&](const sp<FI>& service) {
    std::string text;
    Return<void> ret =
        (service.get()->*op)(std::forward<A>(args)..., [&text](const hidl_string& v) { text = v; });
    return ret.isOk() ? text : "";
  });
}

// Kind D: `out` takes the text whatever ok says; the result is ok.
bool textOkOf(const char* func, Return<void> (FI::*op)(FI::textOk_cb), std::string& out) {
  return mFactoryInterface.call(func, false, [&](const sp<FI>& service) {
    bool called = false;
    bool ok = false;
    std::string text;
    Return<void> ret = (service.get()->*op)([&](const hidl_string& v, bool o) {
      called = true;
      ok = o;
      text = v;
    });
    if (!ret.isOk() || !called) return false;
    out = std::move(text);
    return ok;
  });
}

// Kind F: four texts; true once called back.
bool cameraInfoOf(const char* func, Return<void> (FI::*op)(FI::cameraInfo_cb), std::string& info,
                  std::string& id, std::string& efuseId, std::string& sensorId) {
  return mFactoryInterface.call(func, false, [&](const sp<FI>& service) {
    bool called = false;
    std::string got[4];
    Return<void> ret = (service.get()->*op)([&](const hidl_string& a, const hidl_string& b,
                                                const hidl_string& c, const hidl_string& d) {
      called = true;
      got[0] = a;
      got[1] = b;
      got[2] = c;
      got[3] = d;
    });
    if (!ret.isOk() || !called) return false;
    info = std::move(got[0]);
    id = std::move(got[1]);
    efuseId = std::move(got[2]);
    sensorId = std::move(got[3]);
    return true;
  });
}

// Kind G: the four texts are appended to `out`; the result is ok.
bool textArrayOf(const char* func, Return<void> (FI::*op)(FI::textArrayOk_cb),
                 std::vector<std::string>& out) {
  return mFactoryInterface.call(func, false, [&](const sp<FI>& service) {
    bool called = false;
    bool ok = false;
    std::vector<std::string> got;
    Return<void> ret = (service.get()->*op)([&](const hidl_array<hidl_string, 4>& v, bool o) {
      called = true;
      ok = o;
      for (size_t i = 0; i < v.size(); ++i) got.push_back(v[i]);
    });
    if (!ret.isOk() || !called) return false;
    out.insert(out.end(), got.begin(), got.end());
    return ok;
  });
}

}  // namespace

factoryInterfaceUtils interfaceUtils;

factoryInterfaceHandle& factoryInterfaceService() { return mFactoryInterface; }

void factoryInterfaceDeath::serviceDied(uint64_t, const android::wp<android::hidl::base::V1_0::IBase>&) {
  MMI_LOGE("IFactoryInterface hal died, set mFactoryInterface to null");
  mFactoryInterface.clear();
}

factoryInterfaceUtils::factoryInterfaceUtils()
    : mRuninStartOffset(0),
      mRuninTimeOffset(1),
      mRuninResultOffset(2),
      mRuninTimesOffset(3),
      mRuninFlagSize(4) {
  getFactoryInterfaceService();
}

bool factoryInterfaceUtils::getFactoryInterfaceService() { return mFactoryInterface.get() != nullptr; }

std::string factoryInterfaceUtils::getBatteryId() { return textOf(__func__, &FI::getBatteryId); }
std::string factoryInterfaceUtils::getChargeIC() { return textOf(__func__, &FI::getChargeIC); }
std::string factoryInterfaceUtils::getChargeIC_Info(int32_t value) {
  return textOf(__func__, &FI::getChargeIC_Info, value);
}
int32_t factoryInterfaceUtils::getChargerCurrent() {
  return valueOf(__func__, -1, &FI::getChargerCurrent);
}
int32_t factoryInterfaceUtils::getChargerVoltage() {
  return valueOf(__func__, -1, &FI::getChargerVoltage);
}
int32_t factoryInterfaceUtils::get_battery_temp() {
  return valueOf(__func__, -1, &FI::get_battery_temp);
}
int32_t factoryInterfaceUtils::get_battery_capacity() {
  return valueOf(__func__, -1, &FI::get_battery_capacity);
}
int32_t factoryInterfaceUtils::get_battery_voltage() {
  return valueOf(__func__, -1, &FI::get_battery_voltage);
}
std::string factoryInterfaceUtils::get_battery_status() {
  return textOf(__func__, &FI::get_battery_status);
}
std::string factoryInterfaceUtils::get_battery_health() {
  return textOf(__func__, &FI::get_battery_health);
}
int32_t factoryInterfaceUtils::get_battery_impedance() {
  return valueOf(__func__, -1, &FI::get_battery_impedance);
}
int32_t factoryInterfaceUtils::get_wireless_current_now() {
  return valueOf(__func__, -1, &FI::get_wireless_current_now);
}
int32_t factoryInterfaceUtils::get_wireless_voltage_now() {
  return valueOf(__func__, -1, &FI::get_wireless_voltage_now);
}
std::string factoryInterfaceUtils::get_wireless_real_type() {
  return textOf(__func__, &FI::get_wireless_real_type);
}
int32_t factoryInterfaceUtils::get_battery_afc_flag() {
  return valueOf(__func__, -1, &FI::get_battery_afc_flag);
}
int32_t factoryInterfaceUtils::get_battery_charge_full() {
  return valueOf(__func__, -1, &FI::get_battery_charge_full);
}
int32_t factoryInterfaceUtils::get_usb_voltage_now() {
  return valueOf(__func__, -1, &FI::get_usb_voltage_now);
}
int32_t factoryInterfaceUtils::get_battery_cycle_count() {
  return valueOf(__func__, -1, &FI::get_battery_cycle_count);
}
bool factoryInterfaceUtils::get_SN(std::string& out) {
  return textOkOf(__func__, &FI::get_SN, out);
}
bool factoryInterfaceUtils::set_SN(std::string& value) {
  return valueOf(__func__, false, &FI::set_SN, hidl_string(value));
}
bool factoryInterfaceUtils::get_PhoneSN(std::string& out) {
  return textOkOf(__func__, &FI::get_PhoneSN, out);
}
bool factoryInterfaceUtils::set_PhoneSN(std::string& value) {
  return valueOf(__func__, false, &FI::set_PhoneSN, hidl_string(value));
}
bool factoryInterfaceUtils::get_CustomerSN(std::string& out) {
  return textOkOf(__func__, &FI::get_CustomerSN, out);
}
bool factoryInterfaceUtils::set_CustomerSN(std::string& value) {
  return valueOf(__func__, false, &FI::set_CustomerSN, hidl_string(value));
}
bool factoryInterfaceUtils::get_OemPhoneSn(std::string& out) {
  return textOkOf(__func__, &FI::get_OemPhoneSn, out);
}
bool factoryInterfaceUtils::set_OemPhoneSn(std::string& value) {
  return valueOf(__func__, false, &FI::set_OemPhoneSn, hidl_string(value));
}
bool factoryInterfaceUtils::get_OemCountryCode(std::string& out) {
  return textOkOf(__func__, &FI::get_OemCountryCode, out);
}
bool factoryInterfaceUtils::set_OemCountryCode(std::string& value) {
  return valueOf(__func__, false, &FI::set_OemCountryCode, hidl_string(value));
}
bool factoryInterfaceUtils::get_cid_string(std::string& out) {
  return textOkOf(__func__, &FI::get_cid_string, out);
}
bool factoryInterfaceUtils::set_cid_string(std::string& value) {
  return valueOf(__func__, false, &FI::set_cid_string, hidl_string(value));
}
bool factoryInterfaceUtils::get_mid_string(std::string& out) {
  return textOkOf(__func__, &FI::get_mid_string, out);
}
bool factoryInterfaceUtils::set_mid_string(std::string& value) {
  return valueOf(__func__, false, &FI::set_mid_string, hidl_string(value));
}
bool factoryInterfaceUtils::get_oem_color(std::string& out) {
  return textOkOf(__func__, &FI::get_oem_color, out);
}
bool factoryInterfaceUtils::set_oem_color(std::string& value) {
  return valueOf(__func__, false, &FI::set_oem_color, hidl_string(value));
}
bool factoryInterfaceUtils::get_oem_sku_99h(std::string& out) {
  return textOkOf(__func__, &FI::get_oem_sku_99h, out);
}
bool factoryInterfaceUtils::set_oem_sku_99h(std::string& value) {
  return valueOf(__func__, false, &FI::set_oem_sku_99h, hidl_string(value));
}
bool factoryInterfaceUtils::get_oem_sku_80h(std::string& out) {
  return textOkOf(__func__, &FI::get_oem_sku_80h, out);
}
bool factoryInterfaceUtils::set_oem_sku_80h(std::string& value) {
  return valueOf(__func__, false, &FI::set_oem_sku_80h, hidl_string(value));
}
bool factoryInterfaceUtils::get_oem_sku_51h(std::string& out) {
  return textOkOf(__func__, &FI::get_oem_sku_51h, out);
}
bool factoryInterfaceUtils::set_oem_sku_51h(std::string& value) {
  return valueOf(__func__, false, &FI::set_oem_sku_51h, hidl_string(value));
}
bool factoryInterfaceUtils::get_ram_num_string(std::string& out) {
  return textOkOf(__func__, &FI::get_ram_num_string, out);
}
bool factoryInterfaceUtils::set_ram_num_string(std::string& value) {
  return valueOf(__func__, false, &FI::set_ram_num_string, hidl_string(value));
}
std::string factoryInterfaceUtils::get_BoardID() { return textOf(__func__, &FI::get_BoardID); }
std::string factoryInterfaceUtils::get_SecDat() { return textOf(__func__, &FI::get_SecDat); }
std::string factoryInterfaceUtils::get_CpuFeatureId() {
  return textOf(__func__, &FI::get_CpuFeatureId);
}
std::string factoryInterfaceUtils::get_hall_sensor_model() {
  return textOf(__func__, &FI::get_hall_sensor_model);
}
std::string factoryInterfaceUtils::get_nfc_sensor_model() {
  return textOf(__func__, &FI::get_nfc_sensor_model);
}
std::string factoryInterfaceUtils::get_pressure_sensor_model() {
  return textOf(__func__, &FI::get_pressure_sensor_model);
}
std::string factoryInterfaceUtils::get_cpuid() { return textOf(__func__, &FI::get_cpuid); }
std::string factoryInterfaceUtils::get_emmcid() { return textOf(__func__, &FI::get_emmcid); }
std::string factoryInterfaceUtils::get_chipid() { return textOf(__func__, &FI::get_chipid); }
std::string factoryInterfaceUtils::get_LcdInfo() { return textOf(__func__, &FI::get_LcdInfo); }
std::string factoryInterfaceUtils::get_TPInfo() { return textOf(__func__, &FI::get_TPInfo); }
std::string factoryInterfaceUtils::get_subLcdInfo() {
  return textOf(__func__, &FI::get_subLcdInfo);
}
std::string factoryInterfaceUtils::get_subTPInfo() { return textOf(__func__, &FI::get_subTPInfo); }
std::string factoryInterfaceUtils::getTP_LockDown() {
  return textOf(__func__, &FI::getTP_LockDown);
}
std::string factoryInterfaceUtils::get_SarInfo() { return textOf(__func__, &FI::get_SarInfo); }
bool factoryInterfaceUtils::get_MainCameraInfo(std::string& info, std::string& id, std::string& efuseId,
                                               std::string& sensorId) {
  return cameraInfoOf(__func__, &FI::get_MainCameraInfo, info, id, efuseId, sensorId);
}
bool factoryInterfaceUtils::get_SubCameraInfo(std::string& info, std::string& id, std::string& efuseId,
                                              std::string& sensorId) {
  return cameraInfoOf(__func__, &FI::get_SubCameraInfo, info, id, efuseId, sensorId);
}
bool factoryInterfaceUtils::get_MainCameraInfo2(std::string& info, std::string& id, std::string& efuseId,
                                                std::string& sensorId) {
  return cameraInfoOf(__func__, &FI::get_MainCameraInfo2, info, id, efuseId, sensorId);
}
bool factoryInterfaceUtils::get_SubCameraInfo2(std::string& info, std::string& id, std::string& efuseId,
                                               std::string& sensorId) {
  return cameraInfoOf(__func__, &FI::get_SubCameraInfo2, info, id, efuseId, sensorId);
}
bool factoryInterfaceUtils::get_WideAngleCameraInfo(std::string& info, std::string& id, std::string& efuseId,
                                                    std::string& sensorId) {
  return cameraInfoOf(__func__, &FI::get_WideAngleCameraInfo, info, id, efuseId, sensorId);
}
bool factoryInterfaceUtils::get_IRCameraInfo(std::string& info, std::string& id, std::string& efuseId,
                                             std::string& sensorId) {
  return cameraInfoOf(__func__, &FI::get_IRCameraInfo, info, id, efuseId, sensorId);
}
bool factoryInterfaceUtils::get_MacroCameraInfo(std::string& info, std::string& id, std::string& efuseId,
                                                std::string& sensorId) {
  return cameraInfoOf(__func__, &FI::get_MacroCameraInfo, info, id, efuseId, sensorId);
}
bool factoryInterfaceUtils::get_FontWideCameraInfo(std::string& info, std::string& id, std::string& efuseId,
                                                   std::string& sensorId) {
  return cameraInfoOf(__func__, &FI::get_FontWideCameraInfo, info, id, efuseId, sensorId);
}
std::string factoryInterfaceUtils::get_FMInfo() { return textOf(__func__, &FI::get_FMInfo); }
std::string factoryInterfaceUtils::get_hardwareId() {
  return textOf(__func__, &FI::get_hardwareId);
}
int32_t factoryInterfaceUtils::getSize(std::string path) {
  return valueOf(__func__, -1, &FI::getSize, hidl_string(path));
}
int32_t factoryInterfaceUtils::getRomSize() { return valueOf(__func__, -1, &FI::getRomSize); }
std::string factoryInterfaceUtils::get_Flash_fw() { return textOf(__func__, &FI::get_Flash_fw); }
std::string factoryInterfaceUtils::get_FlashInfo() { return textOf(__func__, &FI::get_FlashInfo); }
std::string factoryInterfaceUtils::get_ufsId() { return textOf(__func__, &FI::get_ufsId); }
std::string factoryInterfaceUtils::getSensorName(int32_t sensorType) {
  return textOf(__func__, &FI::getSensorName, sensorType);
}
bool factoryInterfaceUtils::ctrl_led(int32_t led, int32_t value) {
  return valueOf(__func__, false, &FI::ctrl_led, led, value);
}
bool factoryInterfaceUtils::open_node_led(bool on, int32_t led) {
  return valueOf(__func__, false, &FI::open_node_led, on, led);
}
bool factoryInterfaceUtils::lcd_led(int32_t value) {
  return valueOf(__func__, false, &FI::lcd_led, value);
}
int32_t factoryInterfaceUtils::get_backlight() { return valueOf(__func__, -1, &FI::get_backlight); }
bool factoryInterfaceUtils::set_hbm(int32_t value) {
  return valueOf(__func__, false, &FI::set_hbm, value);
}
bool factoryInterfaceUtils::set_doze(int32_t value) {
  return valueOf(__func__, false, &FI::set_doze, value);
}
bool factoryInterfaceUtils::opt_back_flashLight(bool on, bool cold) {
  return valueOf(__func__, false, &FI::opt_back_flashLight, on, cold);
}
bool factoryInterfaceUtils::opt_backlight(int32_t type, int32_t value) {
  return valueOf(__func__, false, &FI::opt_backlight, type, value);
}
std::string factoryInterfaceUtils::getCpuFreq() { return textOf(__func__, &FI::getCpuFreq); }
std::string factoryInterfaceUtils::get_cpuname() { return textOf(__func__, &FI::get_cpuname); }
std::string factoryInterfaceUtils::get_pdaf_state() {
  return textOf(__func__, &FI::get_pdaf_state);
}
std::string factoryInterfaceUtils::get_vibrator() { return textOf(__func__, &FI::get_vibrator); }
int32_t factoryInterfaceUtils::getRamSize() { return valueOf(__func__, -1, &FI::getRamSize); }
std::string factoryInterfaceUtils::getMemType() { return textOf(__func__, &FI::getMemType); }
bool factoryInterfaceUtils::start_charge() { return valueOf(__func__, false, &FI::start_charge); }
bool factoryInterfaceUtils::stop_charge() { return valueOf(__func__, false, &FI::stop_charge); }
bool factoryInterfaceUtils::setTestResultToNV(int32_t id, bool result) {
  return valueOf(__func__, false, &FI::setTestResultToNV, id, result);
}
bool factoryInterfaceUtils::getTestResultFromNV(int32_t id) {
  return valueOf(__func__, false, &FI::getTestResultFromNV, id);
}
bool factoryInterfaceUtils::writeCurrentMarkBitToNV(int32_t id, bool mark) {
  return valueOf(__func__, false, &FI::writeCurrentMarkBitToNV, id, mark);
}
bool factoryInterfaceUtils::getCurrentMarkBitFormNV(int32_t id) {
  return valueOf(__func__, false, &FI::getCurrentMarkBitFormNV, id);
}
bool factoryInterfaceUtils::simtrayIsOk() { return valueOf(__func__, false, &FI::simtrayIsOk); }
bool factoryInterfaceUtils::simtray2IsOk() { return valueOf(__func__, false, &FI::simtray2IsOk); }
int32_t factoryInterfaceUtils::simtrayCard() { return valueOf(__func__, -1, &FI::simtrayCard); }
bool factoryInterfaceUtils::getRFCableStatus() {
  return valueOf(__func__, false, &FI::getRFCableStatus);
}
int32_t factoryInterfaceUtils::flashlightCali() {
  return valueOf(__func__, -1, &FI::flashlightCali);
}
int32_t factoryInterfaceUtils::cameraCali() { return valueOf(__func__, -1, &FI::cameraCali); }
int32_t factoryInterfaceUtils::cameraVerify() { return valueOf(__func__, -1, &FI::cameraVerify); }
bool factoryInterfaceUtils::ctrModem(bool on) {
  return valueOf(__func__, false, &FI::ctrModem, on);
}
bool factoryInterfaceUtils::getSimCardStatus(int32_t slot) {
  return valueOf(__func__, false, &FI::getSimCardStatus, slot);
}
bool factoryInterfaceUtils::set_qen_cali_flag(const QEN_CALI_FLAG& flag) {
  return valueOf(__func__, false, &FI::set_qen_cali_flag, flag);
}
bool factoryInterfaceUtils::set_wifi_address(const std::string& value) {
  return valueOf(__func__, false, &FI::set_wifi_address, hidl_string(value));
}
std::string factoryInterfaceUtils::get_wifi_address() {
  return textOf(__func__, &FI::get_wifi_address);
}
bool factoryInterfaceUtils::set_bt_address(const std::string& value) {
  return valueOf(__func__, false, &FI::set_bt_address, hidl_string(value));
}
std::string factoryInterfaceUtils::get_bt_address() {
  return textOf(__func__, &FI::get_bt_address);
}
std::string factoryInterfaceUtils::get_carrierId() { return textOf(__func__, &FI::get_carrierId); }
bool factoryInterfaceUtils::set_carrierId(std::string value) {
  return valueOf(__func__, false, &FI::set_carrierId, hidl_string(value));
}
std::string factoryInterfaceUtils::get_coupling_state() {
  return textOf(__func__, &FI::get_coupling_state);
}
std::string factoryInterfaceUtils::get_hardwareVer() {
  return textOf(__func__, &FI::get_hardwareVer);
}
bool factoryInterfaceUtils::set_hardwareVer(std::string value) {
  return valueOf(__func__, false, &FI::set_hardwareVer, hidl_string(value));
}
std::string factoryInterfaceUtils::get_un() { return textOf(__func__, &FI::get_un); }
std::string factoryInterfaceUtils::get_main_board_temp() {
  return textOf(__func__, &FI::get_main_board_temp);
}
std::string factoryInterfaceUtils::get_copr() { return textOf(__func__, &FI::get_copr); }
bool factoryInterfaceUtils::set_copr(std::string value) {
  return valueOf(__func__, false, &FI::set_copr, hidl_string(value));
}
std::string factoryInterfaceUtils::ctrl_wechat_key(int32_t value) {
  return textOf(__func__, &FI::ctrl_wechat_key, value);
}
int32_t factoryInterfaceUtils::get_keybox_flag() {
  return valueOf(__func__, -1, &FI::get_keybox_flag);
}
bool factoryInterfaceUtils::set_ntc_disable_file(std::string value) {
  return valueOf(__func__, false, &FI::set_ntc_disable_file, hidl_string(value));
}
bool factoryInterfaceUtils::set_mtk_rtc_file(std::string value) {
  return valueOf(__func__, false, &FI::set_mtk_rtc_file, hidl_string(value));
}
std::string factoryInterfaceUtils::get_cali_date() { return textOf(__func__, &FI::get_cali_date); }
bool factoryInterfaceUtils::set_cali_date(std::string value) {
  return valueOf(__func__, false, &FI::set_cali_date, hidl_string(value));
}
int32_t factoryInterfaceUtils::get_moisture_detected_status() {
  return valueOf(__func__, -1, &FI::get_moisture_detected_status);
}
int32_t factoryInterfaceUtils::get_moisture_detected_value() {
  return valueOf(__func__, -1, &FI::get_moisture_detected_value);
}
int32_t factoryInterfaceUtils::get_moisture_detected_threshold() {
  return valueOf(__func__, -1, &FI::get_moisture_detected_threshold);
}
int32_t factoryInterfaceUtils::vibrator_cali() { return valueOf(__func__, -1, &FI::vibrator_cali); }
int32_t factoryInterfaceUtils::vibrator_cali_cal() {
  return valueOf(__func__, -1, &FI::vibrator_cali_cal);
}
int32_t factoryInterfaceUtils::vibrator_cali_receive() {
  return valueOf(__func__, -1, &FI::vibrator_cali_receive);
}
std::string factoryInterfaceUtils::getVibImpedance() {
  return textOf(__func__, &FI::getVibImpedance);
}
std::string factoryInterfaceUtils::getVibCalf0() { return textOf(__func__, &FI::getVibCalf0); }
std::string factoryInterfaceUtils::getVibOscCal() { return textOf(__func__, &FI::getVibOscCal); }
std::string factoryInterfaceUtils::getVibVendor() { return textOf(__func__, &FI::getVibVendor); }
int32_t factoryInterfaceUtils::vibrator_cali_receive_cal() {
  return valueOf(__func__, -1, &FI::vibrator_cali_receive_cal);
}
std::string factoryInterfaceUtils::get_smartpa_IC() {
  return textOf(__func__, &FI::get_smartpa_IC);
}
bool factoryInterfaceUtils::setPlSensorCalibFlag(bool flag) {
  return valueOf(__func__, false, &FI::setPlSensorCalibFlag, flag);
}
bool factoryInterfaceUtils::setPlSensorTestFlag(bool flag) {
  return valueOf(__func__, false, &FI::setPlSensorTestFlag, flag);
}
bool factoryInterfaceUtils::setNfcTestFlag(bool flag) {
  return valueOf(__func__, false, &FI::setNfcTestFlag, flag);
}
bool factoryInterfaceUtils::getPlSensorCalibFlag() {
  return valueOf(__func__, false, &FI::getPlSensorCalibFlag);
}
bool factoryInterfaceUtils::getPlSensorTestFlag() {
  return valueOf(__func__, false, &FI::getPlSensorTestFlag);
}
bool factoryInterfaceUtils::getNfcTestFlag() {
  return valueOf(__func__, false, &FI::getNfcTestFlag);
}
bool factoryInterfaceUtils::get_smartpa_cali_data(std::vector<std::string>& out) {
  return textArrayOf(__func__, &FI::get_smartpa_cali_data, out);
}
std::string factoryInterfaceUtils::get_sar_sensor_id() {
  return textOf(__func__, &FI::get_sar_sensor_id);
}
bool factoryInterfaceUtils::is_usb_3_0() { return valueOf(__func__, false, &FI::is_usb_3_0); }
