#pragma once
// NV storage back-end: where factoryNv's reads and writes end up. The
// defaults refuse with a "nonsupport" line; a back-end supplies the
// operations that have none. factoryNv_qcom serves modem NV.
#include <string>

#include <interfaces/factoryInterface/1.0/types.h>

struct nvItem;

class baseFactoryNv {
 public:
  // The calibration-flag and DDR records travel in the factory-interface package.
  using DDRTestResult = ::interfaces::factoryInterface::V1_0::DDRTestResult;
  using QEN_CALI_FLAG = ::interfaces::factoryInterface::V1_0::QEN_CALI_FLAG;

  virtual ~baseFactoryNv() {}

  virtual std::string get_ModemInfo();
  virtual std::string get_MEID();
  virtual std::string get_IMEI();
  virtual std::string get_IMEI2();
  virtual bool get_SN(std::string& out) = 0;
  virtual bool set_SN(std::string& sn);
  virtual bool get_PhoneSN(std::string& out) = 0;
  virtual bool set_PhoneSN(std::string& sn);
  virtual DDRTestResult getDDRTestClass();
  virtual bool setDDRTestClass(const DDRTestResult& in);
  virtual std::string get_EFS() = 0;
  virtual std::string get_FactoryTestMode() = 0;
  // `len` bytes land at byte item->offset + off of NV item item->base.
  virtual bool saveValueToNvItem(nvItem* item, int off, unsigned char* data, int len) = 0;
  // `len` bytes from byte item->offset of NV item item->base.
  virtual bool getValueFromNvItem(nvItem* item, unsigned char* out, int len) = 0;
  virtual bool get_qen_cali_flag(QEN_CALI_FLAG& out) = 0;
  virtual bool set_qen_cali_flag(const QEN_CALI_FLAG& in) = 0;
  // The reserved factory flag area (index 0 to 256).
  virtual bool set_fac_flag_for_custor_reserved(int index, unsigned char value, int arg) = 0;
  virtual bool getValueFromFacFlag(int index, unsigned char* out, int len) = 0;
};

// The process-wide modem NV back-end, created on the first call.
baseFactoryNv* get_platform_factory_nv();
// No back-end exists for these kinds: null.
baseFactoryNv* get_oem_factory_nv();
baseFactoryNv* get_persist_factory_nv();
