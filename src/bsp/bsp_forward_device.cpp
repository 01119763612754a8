// The facade's operations over the hardware-information, battery and
// driver-node objects.
#include "bsp/bspFactoryComm.h"

#include "hal/batteryInfo.h"
#include "hal/drivernode.h"
#include "hal/hardwareInfo.h"
#include "utils/mmi_log.h"

// Hardware information.
std::string bspFactoryComm::get_Flash_fw() { return mHardwareInfo->get_Flash_fw(); }
// Every getter here goes straight through mHardwareInfo without a null test. The facade makes
// itself available as the instance before it has built its hardware objects, so these calls belong
// after the constructor has finished, not inside the construction of one of those objects.
std::string bspFactoryComm::get_FlashInfo() { return mHardwareInfo->get_FlashInfo(); }
std::string bspFactoryComm::get_ufsId() { return mHardwareInfo->get_ufsId(); }
std::string bspFactoryComm::get_LcdInfo() { return mHardwareInfo->get_LcdInfo(); }
std::string bspFactoryComm::get_TPInfo() { return mHardwareInfo->get_TPInfo(); }
std::string bspFactoryComm::get_subLcdInfo() { return mHardwareInfo->get_subLcdInfo(); }
std::string bspFactoryComm::get_subTPInfo() { return mHardwareInfo->get_subTPInfo(); }
std::string bspFactoryComm::getTP_LockDown() { return mHardwareInfo->getTP_LockDown(); }
std::string bspFactoryComm::get_WifiInfo() { return mHardwareInfo->get_WifiInfo(); }
std::string bspFactoryComm::get_BTInfo() { return mHardwareInfo->get_BTInfo(); }
std::string bspFactoryComm::get_FMInfo() { return mHardwareInfo->get_FMInfo(); }
std::string bspFactoryComm::get_smartpa_IC() { return mHardwareInfo->get_smartpa_IC(); }
std::string bspFactoryComm::get_GPSInfo() { return mHardwareInfo->get_GPSInfo(); }
std::string bspFactoryComm::get_BatteryID() { return mHardwareInfo->get_BatteryID(); }
std::string bspFactoryComm::get_ChargeIC() { return mHardwareInfo->get_ChargeIC(); }
// The selector is passed on as it comes, with no range check here. Which values mean something,
// and what an unknown one gives, is decided by the hardware-information object alone.
std::string bspFactoryComm::get_ChargeIC_Info(int selector) {
  return mHardwareInfo->get_ChargeIC_Info(selector);
}
std::string bspFactoryComm::get_BoardID() { return mHardwareInfo->get_BoardID(); }
std::string bspFactoryComm::get_SecDat() { return mHardwareInfo->get_SecDat(); }
std::string bspFactoryComm::get_CpuFeatureId() { return mHardwareInfo->get_CpuFeatureId(); }
std::string bspFactoryComm::get_hall_sensor_model() {
  return mHardwareInfo->get_hall_sensor_model();
}
std::string bspFactoryComm::get_nfc() { return mHardwareInfo->get_nfc(); }
std::string bspFactoryComm::get_pressure() { return mHardwareInfo->get_pressure(); }
std::string bspFactoryComm::get_hardwareId() { return mHardwareInfo->get_hardwareId(); }
std::string bspFactoryComm::get_cpuid() { return mHardwareInfo->get_cpuid(); }
// get_emmcid, get_ufsId and get_flash_cid are three separate queries, and nothing here picks one
// by the kind of storage fitted. A caller that does not know the storage has to ask for each and
// allow for an empty answer.
std::string bspFactoryComm::get_emmcid() { return mHardwareInfo->get_emmcid(); }
std::string bspFactoryComm::get_chipid() { return mHardwareInfo->get_chipid(); }
std::string bspFactoryComm::get_flash_cid() { return mHardwareInfo->get_flash_cid(); }
// Not the same query as getVendorName further down: this one asks the hardware-information object,
// that one the driver-node object. The two names are easy to confuse, and swapping them changes
// where the text comes from.
std::string bspFactoryComm::get_vendor_name() { return mHardwareInfo->get_vendor_name(); }

// Battery.
int bspFactoryComm::getChargerCurrent() { return mBatteryInfo->getChargerCurrent(); }
// The charger, wireless and USB readings are plain ints handed through without scaling or a sign
// change, so a caller sees the unit that the battery object uses. There is no separate error
// result either; a failed reading can only show up as some value of the int.
int bspFactoryComm::getChargerVoltage() { return mBatteryInfo->getChargerVoltage(); }
int bspFactoryComm::get_wireless_current_now() { return mBatteryInfo->get_wireless_current_now(); }
int bspFactoryComm::get_wireless_voltage_now() { return mBatteryInfo->get_wireless_voltage_now(); }
std::string bspFactoryComm::get_wireless_real_type() {
  return mBatteryInfo->get_wireless_real_type();
}
int bspFactoryComm::get_battery_charge_full() { return mBatteryInfo->get_battery_charge_full(); }
int bspFactoryComm::get_usb_voltage_now() { return mBatteryInfo->get_usb_voltage_now(); }
int bspFactoryComm::get_battery_cycle_count() { return mBatteryInfo->get_battery_cycle_count(); }
// From here to the end of the battery group the facade's names carry a "battery_" that the battery
// object's names lack: get_battery_temp calls get_temp, get_battery_afc_flag calls get_afc_flag.
// Look for the shorter name when tracing a value to its source.
int bspFactoryComm::get_battery_temp() { return mBatteryInfo->get_temp(); }
int bspFactoryComm::get_battery_capacity() { return mBatteryInfo->get_capacity(); }
int bspFactoryComm::get_battery_voltage() { return mBatteryInfo->get_voltage(); }
std::string bspFactoryComm::get_battery_status() { return mBatteryInfo->get_status(); }
std::string bspFactoryComm::get_battery_health() { return mBatteryInfo->get_health(); }
int bspFactoryComm::get_battery_impedance() { return mBatteryInfo->get_impedance(); }
int bspFactoryComm::get_battery_afc_flag() { return mBatteryInfo->get_afc_flag(); }

// Driver nodes.
int bspFactoryComm::getRomSize() { return mDrivernode->getRomSize(); }
int bspFactoryComm::getRamSize() { return mDrivernode->getRamSize(); }
int bspFactoryComm::getRealRomSize() { return mDrivernode->getRealRomSize(); }
// The node object receives a bare C string that points into the by-value parameter, so the pointer
// is good only for the duration of this call and must not be kept. A path with an embedded zero
// byte would end at that byte.
int bspFactoryComm::getSize(std::string path) { return mDrivernode->getSize(path.c_str()); }
// This and the next getter are spelled differently on the two sides (getMemType and get_MemType,
// getCpuFreq and getcpuFreq), so renaming one side does not carry over to the other.
std::string bspFactoryComm::getMemType() { return mDrivernode->get_MemType(); }
std::string bspFactoryComm::getCpuFreq() { return mDrivernode->getcpuFreq(); }
std::string bspFactoryComm::get_cpuname() { return mDrivernode->get_cpuname(); }
std::string bspFactoryComm::get_pdaf_state() { return mDrivernode->get_pdaf_state(); }
std::string bspFactoryComm::getVendorName() { return mDrivernode->getVendorName(); }
bool bspFactoryComm::simtrayIsOk() { return mDrivernode->simtrayIsOk(); }
// Returns the node object's int as it is, unlike the bool of simtrayIsOk and simtray2IsOk around
// it. Narrowing it to bool would merge all non-zero answers into one.
int bspFactoryComm::simtrayCard() { return mDrivernode->simtrayCard(); }
bool bspFactoryComm::simtray2IsOk() { return mDrivernode->simtray2IsOk(); }
bool bspFactoryComm::getRFCableStatus() { return mDrivernode->getRFCableStatus(); }
int bspFactoryComm::getPogoPingStatus() { return mDrivernode->getPogoPingStatus(); }
// The two calibrations and the verification give back the node object's int untouched. Nothing
// here turns it into pass or fail, so a caller must know that object's result codes before testing
// the value as a truth value.
int bspFactoryComm::flashlightCali() { return mDrivernode->flashlightCali(); }
int bspFactoryComm::cameraCali() { return mDrivernode->cameraCali(); }
int bspFactoryComm::cameraVerify() { return mDrivernode->cameraVerify(); }
bool bspFactoryComm::ctlRTC(bool on) { return mDrivernode->ctlRTC(on); }
bool bspFactoryComm::set_Prox_NearOrFar(bool near) { return mDrivernode->set_Prox_NearOrFar(near); }
std::string bspFactoryComm::get_Sar_Firmware() { return mDrivernode->get_Sar_Firmware(); }
std::string bspFactoryComm::get_Sar_Data() { return mDrivernode->get_Sar_Data(); }
// Despite the short names, set_hbm and set_doze take a level and not an on/off switch: they call
// set_drm_hbm and set_doze_brightness with the number unclamped. A level of 1 therefore arrives as
// 1, not as "enabled".
bool bspFactoryComm::set_hbm(int level) { return mDrivernode->set_drm_hbm(level); }
bool bspFactoryComm::set_doze(int level) { return mDrivernode->set_doze_brightness(level); }

// These announce themselves first: the log shows which test node was reached.
std::string bspFactoryComm::get_Iris_Camera() {
  // The line is written before the node is touched and the result is not logged. It proves that
  // the call began, not that it succeeded, and it stays the last trace from the facade if the node
  // call does not return.
  MMI_LOGI("bspFactoryComm get_Iris_Camera");
  return mDrivernode->get_Iris_Camera();
}
std::string bspFactoryComm::get_Iris_InfraredLed() {
  MMI_LOGI("bspFactoryComm get_Iris_InfraredLed");
  return mDrivernode->get_Iris_InfraredLed();
}
std::string bspFactoryComm::get_Iris_register() {
  MMI_LOGI("bspFactoryComm get_Iris_register");
  return mDrivernode->get_Iris_register();
}
std::string bspFactoryComm::get_Iris_recognition() {
  MMI_LOGI("bspFactoryComm get_Iris_recognition");
  return mDrivernode->get_Iris_recognition();
}
std::string bspFactoryComm::get_typec_status() {
  MMI_LOGI("bspFactoryComm get_typec_status");
  return mDrivernode->get_typec_status();
}
// The two SAR value getters return text, not numbers; any parsing is left to the caller.
std::string bspFactoryComm::get_sar_rf_values() {
  MMI_LOGI("bspFactoryComm get_sar_rf_values");
  return mDrivernode->get_sar_rf_values();
}
std::string bspFactoryComm::get_sar_ch0_values() {
  MMI_LOGI("bspFactoryComm get_sar_ch0_values");
  return mDrivernode->get_sar_ch0_values();
}
