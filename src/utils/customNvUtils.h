#pragma once
// Client of the custom-NV service: the product records read and written
// whole, one getter and one setter per text field (each setter a
// read-modify-write of its record), the diag-port switch and raw bytes of
// any custom-NV item. A missing service logs "getNvRamService error." under
// the operation's name.
#include <stdint.h>

#include <string>
#include <vector>

#include <hidl/HidlSupport.h>
#include <interfaces/customNvService/1.0/ICustomNv.h>
#include <utils/RefBase.h>

// Empties the shared handle when the service dies.
class nvramDeath : public android::hardware::hidl_death_recipient {
 public:
  void serviceDied(uint64_t cookie,
                   const android::wp<android::hidl::base::V1_0::IBase>& who) override;
};

class customNvUtils {
 public:
  using CID = ::interfaces::customNvService::V1_0::CID;
  using COLOR_ID = ::interfaces::customNvService::V1_0::COLOR_ID;
  using CUSTOM_FACTORY_FLAG = ::interfaces::customNvService::V1_0::CUSTOM_FACTORY_FLAG;
  using CUSTOM_PRODUCT_INFO = ::interfaces::customNvService::V1_0::CUSTOM_PRODUCT_INFO;
  using MID = ::interfaces::customNvService::V1_0::MID;
  using PARTITION_TEST = ::interfaces::customNvService::V1_0::PARTITION_TEST;
  using SKU_ID = ::interfaces::customNvService::V1_0::SKU_ID;
  using USB_PORT_CTR = ::interfaces::customNvService::V1_0::USB_PORT_CTR;

  explicit customNvUtils(uint8_t type);
  ~customNvUtils();

  // Makes sure the shared handle holds the service (one lookup while empty).
  static bool getNvRamService();

  // Record readers fill the caller's record; true once the service answered.
  bool get_usb_port_ctr(USB_PORT_CTR& out);
  bool get_product_info(CUSTOM_PRODUCT_INFO& out);
  bool get_factory_flag(CUSTOM_FACTORY_FLAG& out);
  bool get_cid(CID& out);
  bool get_mid(MID& out);
  bool get_color(COLOR_ID& out);
  bool get_sku(SKU_ID& out);
  bool get_ram_num(PARTITION_TEST& out);

  // Record writers answer the service's result.
  bool set_usb_port_ctr(const USB_PORT_CTR& in);
  bool set_product_info(const CUSTOM_PRODUCT_INFO& in);
  bool set_factory_flag(const CUSTOM_FACTORY_FLAG& in);
  bool set_cid(const CID& in);
  bool set_mid(const MID& in);
  bool set_color(const COLOR_ID& in);
  bool set_sku(const SKU_ID& in);
  bool set_ram_num(const PARTITION_TEST& in);

  // Text fields: a getter answers the whole field (32 or 16 bytes, NUL
  // padding included) or "" when the read failed; a setter clears the field,
  // copies the text cut at the field's width and writes the record back.
  std::string getSn();
  bool setSn(std::string text);
  std::string getPhoneSn();
  bool setPhoneSn(std::string text);
  std::string getMEID();
  bool setMEID(std::string text);
  std::string getIMEI(uint8_t index);  // index 0 or 1
  bool setIMEI(uint8_t index, std::string text);
  std::string getBtAddress();
  bool setBtAddress(std::string text);
  std::string getWlanAddress();
  bool setWlanAddress(std::string text);
  std::string getSingleSimFlag();
  bool setSingleSimFlag(std::string text);
  std::string get_CustomerSN();
  bool set_CustomerSN(std::string text);
  std::string get_OemPhoneSn();
  bool set_OemPhoneSn(std::string text);
  std::string get_OemCountryCode();
  bool set_OemCountryCode(std::string text);
  std::string get_cid_string();
  bool set_cid_string(std::string text);
  std::string get_mid_string();
  bool set_mid_string(std::string text);
  std::string get_oem_color();
  bool set_oem_color(std::string text);
  std::string get_oem_sku_99h();
  bool set_oem_sku_99h(std::string text);
  std::string get_oem_sku_80h();
  bool set_oem_sku_80h(std::string text);
  std::string get_oem_sku_51h();
  bool set_oem_sku_51h(std::string text);
  std::string get_ram_num_string();
  bool set_ram_num_string(std::string text);

  // True when the diag port is enabled, also when the record cannot be read.
  bool diagIsEnable();
  bool disableDiag(bool disable);

  // Raw bytes of any custom-NV item; `out` is replaced by what the service
  // sent, also when it answered not ok.
  bool get_customnv_data(int nv_type, int id, int offset, int size, std::vector<uint8_t>& out);
  bool set_customnv_data(int nv_type, int id, int offset, const std::vector<uint8_t>& data);

  uint8_t CUSTOM_NV_TYPE;
};

extern customNvUtils oemUtils;
