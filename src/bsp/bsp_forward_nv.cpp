// The facade's operations over the factory NV store and the custom-NV
// product record.
#include "bsp/bspFactoryComm.h"

#include "factorynv/factoryNv.h"
#include "utils/customNvUtils.h"

// Factory NV store.
bool bspFactoryComm::get_SN(std::string& out) { return mFactoryNv->get_SN(out); }
// The serial number is taken by non-const reference, so a literal or a temporary cannot be passed,
// and the signature does not promise that the text comes back unchanged. A caller that still needs
// the original should hand over a copy.
bool bspFactoryComm::set_SN(std::string& sn) { return mFactoryNv->set_SN(sn); }
bool bspFactoryComm::get_PhoneSN(std::string& out) { return mFactoryNv->get_PhoneSN(out); }
bool bspFactoryComm::set_PhoneSN(std::string& sn) { return mFactoryNv->set_PhoneSN(sn); }
std::string bspFactoryComm::get_EFS() { return mFactoryNv->get_EFS(); }
std::string bspFactoryComm::get_FactoryTestMode() { return mFactoryNv->get_FactoryTestMode(); }
// Neither the id nor the verdict is checked or translated here. To read a result back,
// getTestResultFromNV must be given the very same id.
bool bspFactoryComm::setTestResultToNV(int id, bool pass) {
  return mFactoryNv->setTestResultToNV(id, pass);
}
bool bspFactoryComm::getTestResultFromNV(int id) { return mFactoryNv->getTestResultFromNV(id); }
bool bspFactoryComm::writeCurrentMarkBitToNV(int mode, bool set) {
  return mFactoryNv->writeCurrentMarkBitToNV(mode, set);
}
bool bspFactoryComm::getCurrentMarkBitFormNV(int mode) {
  return mFactoryNv->getCurrentMarkBitFormNV(mode);
}
// The vector is the caller's own copy: changing its bytes does not reach the store until they are
// passed to setRunInFlag. The IMEI flag below has no such setter in the facade, so here it can
// only be read.
std::vector<unsigned char> bspFactoryComm::getRunInFlag() { return mFactoryNv->getRunInFlag(); }
std::vector<unsigned char> bspFactoryComm::getIMEIFlag() { return mFactoryNv->getIMEIFlag(); }
bool bspFactoryComm::setRunInFlag(std::vector<unsigned char>& data) {
  return mFactoryNv->setRunInFlag(data);
}
std::vector<unsigned char> bspFactoryComm::getCustorNv() { return mFactoryNv->getCustorNv(); }
// The offset and the data length are not compared with the size of the area here; that check, like
// the result, is the store's. The matching getter takes no offset, so a caller picks its bytes out
// of the vector returned.
bool bspFactoryComm::setCustorNv(int off, std::vector<unsigned char>& data) {
  return mFactoryNv->setCustorNv(off, data);
}
// The data comes by value, so the caller's vector stays as it was whatever the store does with
// this copy.
bool bspFactoryComm::saveCalibrationValueToNv(int type, std::vector<unsigned char> data) {
  return mFactoryNv->saveCalibrationValueToNv(type, data);
}
// The setters report through their bool whether the store accepted the flag. The getters use
// theirs for the flag itself, so they have no separate way to report a failed read.
bool bspFactoryComm::setPlSensorCalibFlag(bool set) { return mFactoryNv->setPlSensorCalibFlag(set); }
bool bspFactoryComm::setPlSensorTestFlag(bool set) { return mFactoryNv->setPlSensorTestFlag(set); }
bool bspFactoryComm::setNfcTestFlag(bool set) { return mFactoryNv->setNfcTestFlag(set); }
bool bspFactoryComm::getPlSensorCalibFlag() { return mFactoryNv->getPlSensorCalibFlag(); }
bool bspFactoryComm::getPlSensorTestFlag() { return mFactoryNv->getPlSensorTestFlag(); }
bool bspFactoryComm::getNfcTestFlag() { return mFactoryNv->getNfcTestFlag(); }
bool bspFactoryComm::set_fac_flag_for_custor_reserved(int index, unsigned char value, int arg) {
  return mFactoryNv->set_fac_flag_for_custor_reserved(index, value, arg);
}
bool bspFactoryComm::get_fac_flag_for_custor_reserved(int mode) {
  // Only the first argument is open to the caller; the other two are fixed, so mode 3 becomes the
  // call (3, 0, 1).
  return mFactoryNv->get_fac_flag_custor_reserved(mode, 0, 1);
}
// Test the returned bool before using the structure, since the facade neither clears nor fills it
// itself.
bool bspFactoryComm::get_qen_cali_flag(QEN_CALI_FLAG& out) {
  return mFactoryNv->get_qen_cali_flag(out);
}
bool bspFactoryComm::set_qen_cali_flag(const QEN_CALI_FLAG& in) {
  return mFactoryNv->set_qen_cali_flag(in);
}
// The DDR test result is kept nowhere.
bspFactoryComm::DDRTestResult bspFactoryComm::getDDRTestClass() { return DDRTestResult{0, 0}; }
bool bspFactoryComm::setDDRTestClass(const DDRTestResult&) { return false; }

// Custom-NV product fields, each read or written through oemUtils.
#define BSP_PRODUCT_FIELD(field)                                                      \
  bool bspFactoryComm::get_##field(std::string& out) {                               \
    out = oemUtils.get_##field();                                                     \
    return true;                                                                      \
  }                                                                                   \
  bool bspFactoryComm::set_##field(std::string& value) { return oemUtils.set_##field(value); }

// Each use defines a pair by pasting the field name onto get_ and set_: CustomerSN gives
// get_CustomerSN and set_CustomerSN, both calling the oemUtils members of the same names. A new
// field thus needs its declarations in the class and both members in oemUtils. Only the setter's
// bool carries a real result.
BSP_PRODUCT_FIELD(CustomerSN)
BSP_PRODUCT_FIELD(OemPhoneSn)
BSP_PRODUCT_FIELD(OemCountryCode)
BSP_PRODUCT_FIELD(cid_string)
BSP_PRODUCT_FIELD(mid_string)
BSP_PRODUCT_FIELD(oem_color)
BSP_PRODUCT_FIELD(oem_sku_99h)
BSP_PRODUCT_FIELD(oem_sku_80h)
BSP_PRODUCT_FIELD(oem_sku_51h)
BSP_PRODUCT_FIELD(ram_num_string)

#undef BSP_PRODUCT_FIELD

std::string bspFactoryComm::get_wifi_address() { return oemUtils.getWlanAddress(); }
// An address passed to set_bt_address goes to another object, so this getter is no check that such
// a write worked.
std::string bspFactoryComm::get_bt_address() { return oemUtils.getBtAddress(); }
