// The defaults of the NV storage back-end interface: an operation a
// back-end does not serve is refused with a "nonsupport" line.
#include "baseFactoryNv.h"

#include "utils/mmi_log.h"

using ::interfaces::factoryInterface::V1_0::DDRTestResult;

std::string baseFactoryNv::get_ModemInfo() {
  MMI_LOGE("nonsupport get_ModemInfo");
  return "";
}

std::string baseFactoryNv::get_MEID() {
  MMI_LOGE("nonsupport get_MEID");
  return "";
}

std::string baseFactoryNv::get_IMEI() {
  MMI_LOGE("nonsupport get_IMEI");
  return "";
}

std::string baseFactoryNv::get_IMEI2() {
  MMI_LOGE("nonsupport get_IMEI2");
  return "";
}

bool baseFactoryNv::set_SN(std::string&) {
  MMI_LOGE("nonsupport set_sn");
  return false;
}

bool baseFactoryNv::set_PhoneSN(std::string&) {
  MMI_LOGE("nonsupport set_PhoneSN");
  return false;
}

DDRTestResult baseFactoryNv::getDDRTestClass() {
  MMI_LOGE("nonsupport getDDRTestClass");
  return DDRTestResult{};
}

bool baseFactoryNv::setDDRTestClass(const DDRTestResult&) {
  MMI_LOGE("nonsupport setDDRTestClass");
  return false;
}
