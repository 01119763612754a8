#include "services/factory_interface_service.h"

#include <string>
#include <vector>

#include "bsp/bspFactoryComm.h"
#include "factorynv/factoryNv.h"
#include "hal/drivernode.h"
#include "hal/hardwareInfo.h"
#include "hal/smartpa.h"

namespace sim_services {

using ::android::sp;
using ::android::hardware::hidl_array;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::Void;
using ::interfaces::factoryInterface::V1_0::IFactoryInterface;
using ::interfaces::factoryInterface::V1_0::QEN_CALI_FLAG;

namespace {

// The failure of a position's kind, whatever it was asked: false, -1, or no
// callback.
template <typename R>
struct unserved;
// The full return type picks the specialization. A position returning anything but these three
// finds only the undefined primary template and fails to compile, instead of getting a silent
// default.
template <>
struct unserved<Return<bool>> {
  // Accepts any argument list, empty included, because the macro pastes a method's own arguments
  // after the name; const references avoid copying them.
  template <typename... A>
  static Return<bool> answer(const A&...) { return false; }
};
template <>
struct unserved<Return<int32_t>> {
  template <typename... A>
  static Return<int32_t> answer(const A&...) { return -1; }
};
// The callback is among the swallowed arguments, which is why returning Void() leaves it uncalled.
template <>
struct unserved<Return<void>> {
  template <typename... A>
  static Return<void> answer(const A&...) { return Void(); }
};

// args carries its own parentheses, so pasting it after answer makes a call: a method with the
// arguments (id, cb) becomes unserved<ret>::answer(id, cb).
#define SIM_FI_UNSERVED(pos, ret, name, params, args) \
  ret name params override { return unserved<ret>::answer args; }

// Every position unserved; the service below overrides those the facade
// offers.
class UnservedFactoryInterface : public IFactoryInterface {
 public:
  // The list macro applies the stub to each of its entries, and override in the stub makes the
  // compiler reject an entry whose signature differs from the interface's.
  IFACTORYINTERFACE_METHODS(SIM_FI_UNSERVED)
};

#undef SIM_FI_UNSERVED

// One line per served position, by shape: the interface's name, then the
// operation that answers it.
#define SIM_FI_TEXT(name, op)                 \
  Return<void> name(text_cb cb) override {    \
    cb(hidl_string(op()));                    \
    return Void();                            \
  }
// op is pasted as written, so f->name and nv->name both turn into calls on the service's own
// pointers.
#define SIM_FI_VALUE(ret, name, op) \
  Return<ret> name() override { return op(); }
// text starts empty, so an operation that fails without touching it is answered as an empty string
// and false. Text set before a failure is passed on too.
#define SIM_FI_TEXT_OK(name, op)              \
  Return<void> name(textOk_cb cb) override {  \
    std::string text;                         \
    const bool ok = op(text);                 \
    cb(hidl_string(text), ok);                \
    return Void();                            \
  }
// The copy gives the operation a plain std::string that it may take by non-const reference; a
// change it makes there does not reach the caller.
#define SIM_FI_SET_TEXT(name, op)                            \
  Return<bool> name(const hidl_string& value) override {     \
    std::string text = value;                                \
    return op(text);                                         \
  }
// name serves both as the override and as the facade's method, so this fits only where the two are
// spelled alike. The facade fills four texts in the order they are sent, and one it leaves alone
// goes out empty.
#define SIM_FI_CAMERA(name)                                   \
  Return<void> name(cameraInfo_cb cb) override {              \
    std::string info, id, fuseId, sensorId;                   \
    f->name(info, id, fuseId, sensorId);                      \
    cb(hidl_string(info), hidl_string(id), hidl_string(fuseId), hidl_string(sensorId)); \
    return Void();                                            \
  }

class FactoryInterfaceService : public UnservedFactoryInterface {
 public:
  explicit FactoryInterfaceService(bspFactoryComm* facade)
      : f(facade),
        nv(facade->mFactoryNv),
        hw(facade->mHardwareInfo),
        node(facade->mDrivernode) {}

  // Battery and charger.
  SIM_FI_TEXT(getBatteryId, f->get_BatteryID)
  SIM_FI_TEXT(getChargeIC, f->get_ChargeIC)
  Return<void> getChargeIC_Info(int32_t value, text_cb cb) override {
    // Written out because the text macro has no place for an input argument; value is passed on
    // without a range check.
    cb(hidl_string(f->get_ChargeIC_Info(value)));
    return Void();
  }
  // Readings pass through unscaled, in the facade's own units, so a conversion belongs in the
  // facade or in the caller.
  SIM_FI_VALUE(int32_t, getChargerCurrent, f->getChargerCurrent)
  SIM_FI_VALUE(int32_t, getChargerVoltage, f->getChargerVoltage)
  SIM_FI_VALUE(int32_t, get_battery_temp, f->get_battery_temp)
  SIM_FI_VALUE(int32_t, get_battery_capacity, f->get_battery_capacity)
  SIM_FI_VALUE(int32_t, get_battery_voltage, f->get_battery_voltage)
  SIM_FI_TEXT(get_battery_status, f->get_battery_status)
  SIM_FI_TEXT(get_battery_health, f->get_battery_health)
  SIM_FI_VALUE(int32_t, get_battery_impedance, f->get_battery_impedance)
  SIM_FI_VALUE(int32_t, get_wireless_current_now, f->get_wireless_current_now)
  SIM_FI_VALUE(int32_t, get_wireless_voltage_now, f->get_wireless_voltage_now)
  SIM_FI_TEXT(get_wireless_real_type, f->get_wireless_real_type)
  SIM_FI_VALUE(int32_t, get_battery_afc_flag, f->get_battery_afc_flag)
  SIM_FI_VALUE(int32_t, get_battery_charge_full, f->get_battery_charge_full)
  SIM_FI_VALUE(int32_t, get_usb_voltage_now, f->get_usb_voltage_now)
  SIM_FI_VALUE(int32_t, get_battery_cycle_count, f->get_battery_cycle_count)

  // Serial numbers and product fields.
  SIM_FI_TEXT_OK(get_SN, f->get_SN)
  SIM_FI_SET_TEXT(set_SN, f->set_SN)
  SIM_FI_TEXT_OK(get_PhoneSN, f->get_PhoneSN)
  SIM_FI_SET_TEXT(set_PhoneSN, f->set_PhoneSN)
  SIM_FI_TEXT_OK(get_CustomerSN, f->get_CustomerSN)
  SIM_FI_SET_TEXT(set_CustomerSN, f->set_CustomerSN)
  SIM_FI_TEXT_OK(get_OemPhoneSn, f->get_OemPhoneSn)
  SIM_FI_SET_TEXT(set_OemPhoneSn, f->set_OemPhoneSn)
  SIM_FI_TEXT_OK(get_OemCountryCode, f->get_OemCountryCode)
  SIM_FI_SET_TEXT(set_OemCountryCode, f->set_OemCountryCode)
  SIM_FI_TEXT_OK(get_cid_string, f->get_cid_string)
  SIM_FI_SET_TEXT(set_cid_string, f->set_cid_string)
  SIM_FI_TEXT_OK(get_mid_string, f->get_mid_string)
  SIM_FI_SET_TEXT(set_mid_string, f->set_mid_string)
  SIM_FI_TEXT_OK(get_oem_color, f->get_oem_color)
  SIM_FI_SET_TEXT(set_oem_color, f->set_oem_color)
  SIM_FI_TEXT_OK(get_oem_sku_99h, f->get_oem_sku_99h)
  SIM_FI_SET_TEXT(set_oem_sku_99h, f->set_oem_sku_99h)
  SIM_FI_TEXT_OK(get_oem_sku_80h, f->get_oem_sku_80h)
  SIM_FI_SET_TEXT(set_oem_sku_80h, f->set_oem_sku_80h)
  SIM_FI_TEXT_OK(get_oem_sku_51h, f->get_oem_sku_51h)
  SIM_FI_SET_TEXT(set_oem_sku_51h, f->set_oem_sku_51h)
  SIM_FI_TEXT_OK(get_ram_num_string, f->get_ram_num_string)
  SIM_FI_SET_TEXT(set_ram_num_string, f->set_ram_num_string)

  // Hardware information.
  SIM_FI_TEXT(get_BoardID, f->get_BoardID)
  SIM_FI_TEXT(get_SecDat, f->get_SecDat)
  SIM_FI_TEXT(get_CpuFeatureId, f->get_CpuFeatureId)
  SIM_FI_TEXT(get_hall_sensor_model, f->get_hall_sensor_model)
  SIM_FI_TEXT(get_nfc_sensor_model, f->get_nfc)
  SIM_FI_TEXT(get_pressure_sensor_model, f->get_pressure)
  SIM_FI_TEXT(get_cpuid, f->get_cpuid)
  SIM_FI_TEXT(get_emmcid, f->get_emmcid)
  SIM_FI_TEXT(get_chipid, f->get_chipid)
  SIM_FI_TEXT(get_LcdInfo, f->get_LcdInfo)
  SIM_FI_TEXT(get_TPInfo, f->get_TPInfo)
  SIM_FI_TEXT(get_subLcdInfo, f->get_subLcdInfo)
  SIM_FI_TEXT(get_subTPInfo, f->get_subTPInfo)
  SIM_FI_TEXT(getTP_LockDown, f->getTP_LockDown)
  SIM_FI_TEXT(get_SarInfo, f->get_SarInfo)
  SIM_FI_CAMERA(get_MainCameraInfo)
  SIM_FI_CAMERA(get_SubCameraInfo)
  SIM_FI_CAMERA(get_MainCameraInfo2)
  SIM_FI_CAMERA(get_SubCameraInfo2)
  SIM_FI_CAMERA(get_WideAngleCameraInfo)
  SIM_FI_CAMERA(get_IRCameraInfo)
  SIM_FI_CAMERA(get_MacroCameraInfo)
  SIM_FI_CAMERA(get_FontWideCameraInfo)
  SIM_FI_TEXT(get_FMInfo, f->get_FMInfo)
  SIM_FI_TEXT(get_hardwareId, f->get_hardwareId)
  SIM_FI_TEXT(get_Flash_fw, f->get_Flash_fw)
  SIM_FI_TEXT(get_FlashInfo, f->get_FlashInfo)
  SIM_FI_TEXT(get_ufsId, f->get_ufsId)
  SIM_FI_TEXT(get_smartpa_IC, f->get_smartpa_IC)
  Return<void> getSensorName(int32_t sensorType, text_cb cb) override {
    // The type number is not translated here; what an unknown one yields is up to the facade.
    cb(hidl_string(f->getSensorName(sensorType)));
    return Void();
  }

  // Memory, storage, processor.
  Return<int32_t> getSize(const hidl_string& path) override { return f->getSize(path); }
  SIM_FI_VALUE(int32_t, getRomSize, f->getRomSize)
  SIM_FI_VALUE(int32_t, getRamSize, f->getRamSize)
  SIM_FI_TEXT(getMemType, f->getMemType)
  SIM_FI_TEXT(getCpuFreq, f->getCpuFreq)
  SIM_FI_TEXT(get_cpuname, f->get_cpuname)
  SIM_FI_TEXT(get_pdaf_state, f->get_pdaf_state)
  SIM_FI_TEXT(get_vibrator, f->get_vibrator)

  // Lights, flash, backlight, panel.
  Return<bool> open_node_led(bool on, int32_t led) override { return f->node_Led(on, led); }
  Return<bool> lcd_led(int32_t value) override { return f->lcd_led(value); }
  SIM_FI_VALUE(int32_t, get_backlight, f->get_backlight)
  Return<bool> set_hbm(int32_t value) override { return f->set_hbm(value); }
  Return<bool> set_doze(int32_t value) override { return f->set_doze(value); }
  // The station's word passes whether to switch on, then the cold LED.
  Return<bool> opt_back_flashLight(bool on, bool cold) override {
    // Both arguments are bool, so exchanging them would still compile: on=true, cold=false would
    // then arrive as off with the cold LED.
    return f->opt_back_flashLight(on, cold);
  }
  Return<bool> opt_backlight(int32_t type, int32_t value) override {
    // Both are int32_t, so the compiler would not notice type and value changing places.
    return f->opt_backlight(type, value);
  }

  // Charging, SIM tray, cables, calibration nodes, modem.
  SIM_FI_VALUE(bool, start_charge, f->start_charge)
  SIM_FI_VALUE(bool, stop_charge, f->stop_charge)
  SIM_FI_VALUE(bool, simtrayIsOk, f->simtrayIsOk)
  SIM_FI_VALUE(bool, simtray2IsOk, f->simtray2IsOk)
  SIM_FI_VALUE(int32_t, simtrayCard, f->simtrayCard)
  SIM_FI_VALUE(bool, getRFCableStatus, f->getRFCableStatus)
  SIM_FI_VALUE(int32_t, flashlightCali, f->flashlightCali)
  SIM_FI_VALUE(int32_t, cameraCali, f->cameraCali)
  SIM_FI_VALUE(int32_t, cameraVerify, f->cameraVerify)
  Return<bool> ctrModem(bool on) override { return f->ctrModem(on); }
  // slot goes on as the caller numbers it, with no shift between counting from 0 and from 1.
  Return<bool> getSimCardStatus(int32_t slot) override { return f->getSimCardStatus(slot); }
  Return<void> ctrl_wechat_key(int32_t value, text_cb cb) override {
    // The operation runs before the callback, which receives the text it returned.
    cb(hidl_string(f->ctrl_wechat_key(value)));
    return Void();
  }
  SIM_FI_VALUE(int32_t, get_keybox_flag, f->get_keybox_flag)

  // Test results, mark bits, flags, run-in vector.
  Return<bool> setTestResultToNV(int32_t id, bool result) override {
    // The answer is the facade's reply to the call, not an echo of result, so storing a failed
    // test can still answer true.
    return f->setTestResultToNV(id, result);
  }
  Return<bool> getTestResultFromNV(int32_t id) override { return f->getTestResultFromNV(id); }
  Return<bool> writeCurrentMarkBitToNV(int32_t id, bool mark) override {
    // Mark bits share the id-and-bool shape of test results but use their own pair of facade
    // operations.
    return f->writeCurrentMarkBitToNV(id, mark);
  }
  // FormNV is the interface's spelling; override would reject a changed one.
  Return<bool> getCurrentMarkBitFormNV(int32_t id) override {
    return f->getCurrentMarkBitFormNV(id);
  }
  Return<void> readRuninFlag(bytes_cb cb) override {
    // The bytes travel in a temporary hidl_vec that lives only until the callback returns, so a
    // receiver that needs them longer must copy them.
    cb(hidl_vec<uint8_t>(f->getRunInFlag()));
    return Void();
  }
  Return<bool> writeRuninFlag(const hidl_vec<uint8_t>& flags) override {
    // Copies exactly as many bytes as were sent, possibly none; the length is not checked here.
    std::vector<unsigned char> bytes(flags.begin(), flags.end());
    return f->setRunInFlag(bytes);
  }
  Return<bool> set_qen_cali_flag(const QEN_CALI_FLAG& flag) override {
    // Forwarded as the interface's own type with no field translated, so the facade and the
    // interface must agree on its layout.
    return f->set_qen_cali_flag(flag);
  }
  Return<bool> setPlSensorCalibFlag(bool flag) override { return f->setPlSensorCalibFlag(flag); }
  Return<bool> setPlSensorTestFlag(bool flag) override { return f->setPlSensorTestFlag(flag); }
  Return<bool> setNfcTestFlag(bool flag) override { return f->setNfcTestFlag(flag); }
  SIM_FI_VALUE(bool, getPlSensorCalibFlag, f->getPlSensorCalibFlag)
  SIM_FI_VALUE(bool, getPlSensorTestFlag, f->getPlSensorTestFlag)
  SIM_FI_VALUE(bool, getNfcTestFlag, f->getNfcTestFlag)

  // Addresses: written to the node object's files, read from the product record.
  Return<bool> set_wifi_address(const hidl_string& value) override {
    // The address goes on as text, and its form is not checked at this level.
    return f->set_wifi_address(value);
  }
  SIM_FI_TEXT(get_wifi_address, f->get_wifi_address)
  Return<bool> set_bt_address(const hidl_string& value) override {
    return f->set_bt_address(value);
  }
  SIM_FI_TEXT(get_bt_address, f->get_bt_address)

  // Readers the facade owns but does not wrap: its hardware-information,
  // driver-node and amplifier objects.
  SIM_FI_TEXT(get_un, hw->get_un)
  SIM_FI_TEXT(get_main_board_temp, hw->get_main_board_temp)
  SIM_FI_TEXT(get_copr, node->get_copr)
  SIM_FI_SET_TEXT(set_copr, node->set_copr)
  SIM_FI_SET_TEXT(set_ntc_disable_file, node->set_ntc_disable_file)
  SIM_FI_SET_TEXT(set_mtk_rtc_file, node->set_mtk_rtc_file)
  SIM_FI_VALUE(int32_t, get_moisture_detected_status, node->get_moisture_detected_status)
  SIM_FI_VALUE(int32_t, get_moisture_detected_value, node->get_moisture_detected_value)
  SIM_FI_VALUE(int32_t, get_moisture_detected_threshold, node->get_moisture_detected_threshold)
  SIM_FI_VALUE(int32_t, vibrator_cali, node->do_vibrator_cali)
  SIM_FI_VALUE(int32_t, vibrator_cali_cal, node->do_vibrator_cali_cal)
  SIM_FI_VALUE(int32_t, vibrator_cali_receive, node->do_vibrator_cali_receive)
  SIM_FI_VALUE(int32_t, vibrator_cali_receive_cal, node->do_vibrator_cali_receive_cal)
  SIM_FI_TEXT(getVibImpedance, node->get_VibImpedance)
  SIM_FI_TEXT(getVibCalf0, node->get_VibCalf0)
  SIM_FI_TEXT(getVibOscCal, node->get_VibOscCal)
  SIM_FI_TEXT(getVibVendor, node->get_VibVendor)
  SIM_FI_TEXT(get_sar_sensor_id, node->get_sar_sensor_id)
  SIM_FI_VALUE(bool, is_usb_3_0, node->is_usb_3_0)
  // The amplifier's calibration record: left and right resistance and f0.
  Return<void> get_smartpa_cali_data(textArrayOk_cb cb) override {
    std::string rel, f0l, rer, f0r;
    const bool ok = f->mSmartpa->get_cali_data(rel, f0l, rer, f0r);
    hidl_array<hidl_string, 4> values;
    values[0] = rel;
    values[1] = f0l;
    values[2] = rer;
    values[3] = f0r;
    cb(values, ok);
    return Void();
  }

  // The factory NV store's items, which the facade does not wrap.
  SIM_FI_TEXT(get_carrierId, nv->get_carrierId)
  SIM_FI_SET_TEXT(set_carrierId, nv->set_carrierId)
  SIM_FI_TEXT(get_coupling_state, nv->get_coupling_state)
  SIM_FI_TEXT(get_hardwareVer, nv->get_hardwareVer)
  SIM_FI_SET_TEXT(set_hardwareVer, nv->set_hardwareVer)
  SIM_FI_TEXT(get_cali_date, nv->get_cali_date)

 private:
  bspFactoryComm* f;
  factoryNv* nv;
  hardwareInfo* hw;
  drivernode* node;
};

#undef SIM_FI_TEXT
#undef SIM_FI_VALUE
#undef SIM_FI_TEXT_OK
#undef SIM_FI_SET_TEXT
#undef SIM_FI_CAMERA

}  // namespace

// The returned sp takes over the new object and frees it by reference count. The facade is outside
// that count and stays the caller's to manage.
sp<IFactoryInterface> makeFactoryInterfaceService(bspFactoryComm* facade) {
  return new FactoryInterfaceService(facade);
}

sp<IFactoryInterface> registerFactoryInterfaceService(bspFactoryComm* facade) {
  // The local sp holds a reference throughout, so the object cannot be freed between registering
  // and returning.
  sp<IFactoryInterface> service = makeFactoryInterfaceService(facade);
  service->registerAsService();
  return service;
}

}  // namespace sim_services
