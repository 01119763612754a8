// The facade's operations over the driver-node object's test operations:
// charging, SAR, vibrator, SD card and the address files.
#include "bsp/bspFactoryComm.h"

#include "hal/drivernode.h"
#include "utils/mmi_log.h"

// Hands each call to the one driver-node object behind mDrivernode and passes back whatever it
// answers, keeping no state of its own.
std::string bspFactoryComm::get_vibrator() { return mDrivernode->get_vibrator(); }
// Both pointers are forwarded without a null test, and with no return value a failure can only
// show in what they point at.
void bspFactoryComm::getSarStatus(int* wifi, int* tel) { mDrivernode->getSarStatus(wifi, tel); }
bool bspFactoryComm::set_wifi_address(const std::string& addr) {
  return mDrivernode->set_wifi_address(addr);
}
bool bspFactoryComm::set_bt_address(const std::string& addr) {
  return mDrivernode->set_bt_address(addr);
}
std::string bspFactoryComm::get_Sar_Cali() { return mDrivernode->get_Sar_Cali(); }
// The node object's names lack the final "e": startCharg and stopCharg.
bool bspFactoryComm::start_charge() { return mDrivernode->startCharg(); }
bool bspFactoryComm::stop_charge() { return mDrivernode->stopCharg(); }
bool bspFactoryComm::write_read_sdcard(const std::string& dir) {
  MMI_LOGI("bspFactoryComm write_read_sdcard");
  return mDrivernode->write_read_sdcard(dir);
}
bool bspFactoryComm::sar_Enable(bool enable) {
  MMI_LOGI("bspFactoryComm sar_Enable");
  return mDrivernode->sar_Enable(enable);
}
