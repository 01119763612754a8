// The custom-NV client. Records travel whole; every text field is a slice
// (offset, width) of its record, and its getter and setter are one line over
// the two helpers below. The read-modify-write of a setter holds one
// process-wide lock, so two setters of one record never undo each other.
#include "utils/customNvUtils.h"

#include <stddef.h>
#include <string.h>

#include <mutex>

#include "utils/mmi_log.h"
#include "utils/service_handle.h"

using ::android::sp;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::interfaces::customNvService::V1_0::ICustomNv;
using ::interfaces::customNvService::V1_0::CID;
using ::interfaces::customNvService::V1_0::COLOR_ID;
using ::interfaces::customNvService::V1_0::CUSTOM_FACTORY_FLAG;
using ::interfaces::customNvService::V1_0::CUSTOM_PRODUCT_INFO;
using ::interfaces::customNvService::V1_0::MID;
using ::interfaces::customNvService::V1_0::PARTITION_TEST;
using ::interfaces::customNvService::V1_0::SKU_ID;
using ::interfaces::customNvService::V1_0::USB_PORT_CTR;

namespace {

std::mutex gRecordLock;

}  // namespace

customNvUtils oemUtils(0);

namespace {

// Built after oemUtils, whose constructor leaves the service alone.
service_lookup nvRamLookup() {
  service_lookup policy;
  policy.missing = "getNvRamService error.";
  return policy;
}
serviceHandle<ICustomNv, nvramDeath> mNvRam(nvRamLookup());

template <typename R>
using RecordCb = std::function<void(const R&)>;

// Record read: the callback's record replaces `out`; true once called back.
template <typename R>
bool readRecord(const char* func, uint8_t type, Return<void> (ICustomNv::*op)(uint8_t, RecordCb<R>),
                R& out) {
  return mNvRam.call(func, false, [&](const sp<ICustomNv>& service) {
    bool called = false;
    R got;
    Return<void> ret = (service.get()->*op)(type, [&](const R& record) {
      called = true;
      memcpy(&got, &record, sizeof(got));
    });
    if (!ret.isOk() || !called) return false;
    memcpy(&out, &got, sizeof(out));
    return true;
  });
}

template <typename R>
bool writeRecord(const char* func, uint8_t type, Return<bool> (ICustomNv::*op)(uint8_t, const R&),
                 const R& in) {
  return mNvRam.call(func, false, [&](const sp<ICustomNv>& service) {
    Return<bool> ret = (service.get()->*op)(type, in);
    return ret.isOk() && static_cast<bool>(ret);
  });
}

// One text field: its record's reader and writer and its slice.
template <typename R>
struct Field {
  bool (customNvUtils::*read)(R&);
  bool (customNvUtils::*write)(const R&);
  size_t offset;
  size_t width;
};

#define FIELD(R, reader, writer, member) \
  Field<R> { &customNvUtils::reader, &customNvUtils::writer, offsetof(R, member), sizeof(R::member) }

const auto kSn = FIELD(CUSTOM_PRODUCT_INFO, get_product_info, set_product_info, sn);
const auto kPhoneSn = FIELD(CUSTOM_PRODUCT_INFO, get_product_info, set_product_info, phoneSn);
const auto kMeid = FIELD(CUSTOM_PRODUCT_INFO, get_product_info, set_product_info, meid);
const auto kImei0 = Field<CUSTOM_PRODUCT_INFO>{&customNvUtils::get_product_info,
                                               &customNvUtils::set_product_info,
                                               offsetof(CUSTOM_PRODUCT_INFO, imei), 32};
const auto kImei1 = Field<CUSTOM_PRODUCT_INFO>{&customNvUtils::get_product_info,
                                               &customNvUtils::set_product_info,
                                               offsetof(CUSTOM_PRODUCT_INFO, imei) + 32, 32};
const auto kBtAddress = FIELD(CUSTOM_PRODUCT_INFO, get_product_info, set_product_info, btAddress);
const auto kWlanAddress = FIELD(CUSTOM_PRODUCT_INFO, get_product_info, set_product_info, wlanAddress);
const auto kSingleSimFlag =
    FIELD(CUSTOM_PRODUCT_INFO, get_product_info, set_product_info, singleSimFlag);
const auto kCustomerSn = FIELD(CUSTOM_PRODUCT_INFO, get_product_info, set_product_info, customerSn);
const auto kOemPhoneSn = FIELD(CUSTOM_PRODUCT_INFO, get_product_info, set_product_info, oemPhoneSn);
const auto kOemCountryCode =
    FIELD(CUSTOM_PRODUCT_INFO, get_product_info, set_product_info, oemCountryCode);
const auto kCid = FIELD(CID, get_cid, set_cid, cid);
const auto kMid = FIELD(MID, get_mid, set_mid, mid);
const auto kColor = FIELD(COLOR_ID, get_color, set_color, color);
const auto kSku99h = FIELD(SKU_ID, get_sku, set_sku, sku_99h);
const auto kSku80h = FIELD(SKU_ID, get_sku, set_sku, sku_80h);
const auto kSku51h = FIELD(SKU_ID, get_sku, set_sku, sku_51h);
const auto kRamNum = FIELD(PARTITION_TEST, get_ram_num, set_ram_num, ram_num);

#undef FIELD

// The whole field, NUL padding included; "" when the record cannot be read.
template <typename R>
std::string getField(customNvUtils& u, const Field<R>& f) {
  R record;
  memset(&record, 0, sizeof(record));
  if (!(u.*f.read)(record)) return "";
  return std::string(reinterpret_cast<const char*>(&record) + f.offset, f.width);
}

// Logs `entry` first when given and `readError` when the read fails.
template <typename R>
bool setField(customNvUtils& u, const Field<R>& f, const std::string& text, const char* func,
              const char* entry, const char* readError) {
  if (entry != nullptr) MMI_LOG_AS(5, func, "%s", entry);
  std::lock_guard<std::mutex> guard(gRecordLock);
  R record;
  memset(&record, 0, sizeof(record));
  if (!(u.*f.read)(record)) {
    if (readError != nullptr) MMI_LOG_AS(5, func, "%s", readError);
    return false;
  }
  uint8_t* field = reinterpret_cast<uint8_t*>(&record) + f.offset;
  memset(field, 0, f.width);
  memcpy(field, text.data(), text.size() < f.width ? text.size() : f.width);
  return (u.*f.write)(record);
}

constexpr const char* kProductReadError = "get_product_info error.";

}  // namespace

void nvramDeath::serviceDied(uint64_t, const android::wp<android::hidl::base::V1_0::IBase>&) {
  MMI_LOGE("INvram hal died, set mNvRam to null");
  mNvRam.clear();
}

customNvUtils::customNvUtils(uint8_t type) : CUSTOM_NV_TYPE(type) {}

customNvUtils::~customNvUtils() {}

bool customNvUtils::getNvRamService() { return mNvRam.get() != nullptr; }

bool customNvUtils::get_usb_port_ctr(USB_PORT_CTR& out) {
  return readRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::get_usb_port_ctr, out);
}
bool customNvUtils::get_product_info(CUSTOM_PRODUCT_INFO& out) {
  return readRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::get_product_info, out);
}
bool customNvUtils::get_factory_flag(CUSTOM_FACTORY_FLAG& out) {
  return readRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::get_factory_flag, out);
}
bool customNvUtils::get_cid(CID& out) {
  return readRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::get_cid, out);
}
bool customNvUtils::get_mid(MID& out) {
  return readRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::get_mid, out);
}
bool customNvUtils::get_color(COLOR_ID& out) {
  return readRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::get_color, out);
}
bool customNvUtils::get_sku(SKU_ID& out) {
  return readRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::get_sku, out);
}
bool customNvUtils::get_ram_num(PARTITION_TEST& out) {
  return readRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::get_ram_num, out);
}

bool customNvUtils::set_usb_port_ctr(const USB_PORT_CTR& in) {
  return writeRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::set_usb_port_ctr, in);
}
bool customNvUtils::set_product_info(const CUSTOM_PRODUCT_INFO& in) {
  return writeRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::set_product_info, in);
}
bool customNvUtils::set_factory_flag(const CUSTOM_FACTORY_FLAG& in) {
  return writeRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::set_factory_flag, in);
}
bool customNvUtils::set_cid(const CID& in) {
  return writeRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::set_cid, in);
}
bool customNvUtils::set_mid(const MID& in) {
  return writeRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::set_mid, in);
}
bool customNvUtils::set_color(const COLOR_ID& in) {
  return writeRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::set_color, in);
}
bool customNvUtils::set_sku(const SKU_ID& in) {
  return writeRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::set_sku, in);
}
bool customNvUtils::set_ram_num(const PARTITION_TEST& in) {
  return writeRecord(__func__, CUSTOM_NV_TYPE, &ICustomNv::set_ram_num, in);
}

// clang-format off
std::string customNvUtils::getSn() { return getField(*this, kSn); }
bool customNvUtils::setSn(std::string t) { return setField(*this, kSn, t, __func__, nullptr, kProductReadError); }
std::string customNvUtils::getPhoneSn() { return getField(*this, kPhoneSn); }
bool customNvUtils::setPhoneSn(std::string t) { return setField(*this, kPhoneSn, t, __func__, nullptr, kProductReadError); }
std::string customNvUtils::getMEID() { return getField(*this, kMeid); }
bool customNvUtils::setMEID(std::string t) { return setField(*this, kMeid, t, __func__, nullptr, kProductReadError); }
std::string customNvUtils::getBtAddress() { return getField(*this, kBtAddress); }
bool customNvUtils::setBtAddress(std::string t) { return setField(*this, kBtAddress, t, __func__, nullptr, kProductReadError); }
std::string customNvUtils::getWlanAddress() { return getField(*this, kWlanAddress); }
bool customNvUtils::setWlanAddress(std::string t) { return setField(*this, kWlanAddress, t, __func__, nullptr, kProductReadError); }
std::string customNvUtils::getSingleSimFlag() { return getField(*this, kSingleSimFlag); }
bool customNvUtils::setSingleSimFlag(std::string t) { return setField(*this, kSingleSimFlag, t, __func__, nullptr, kProductReadError); }
std::string customNvUtils::get_CustomerSN() { return getField(*this, kCustomerSn); }
bool customNvUtils::set_CustomerSN(std::string t) { return setField(*this, kCustomerSn, t, __func__, "set_CustomerSN.", kProductReadError); }
std::string customNvUtils::get_OemPhoneSn() { return getField(*this, kOemPhoneSn); }
bool customNvUtils::set_OemPhoneSn(std::string t) { return setField(*this, kOemPhoneSn, t, __func__, "set_OemPhoneSn.", kProductReadError); }
std::string customNvUtils::get_OemCountryCode() { return getField(*this, kOemCountryCode); }
bool customNvUtils::set_OemCountryCode(std::string t) { return setField(*this, kOemCountryCode, t, __func__, "set_OemCountryCode.", kProductReadError); }
std::string customNvUtils::get_cid_string() { return getField(*this, kCid); }
bool customNvUtils::set_cid_string(std::string t) { return setField(*this, kCid, t, __func__, "set_cid_string.", nullptr); }
std::string customNvUtils::get_mid_string() { return getField(*this, kMid); }
bool customNvUtils::set_mid_string(std::string t) { return setField(*this, kMid, t, __func__, nullptr, nullptr); }
std::string customNvUtils::get_oem_color() { return getField(*this, kColor); }
bool customNvUtils::set_oem_color(std::string t) { return setField(*this, kColor, t, __func__, nullptr, nullptr); }
std::string customNvUtils::get_oem_sku_99h() { return getField(*this, kSku99h); }
bool customNvUtils::set_oem_sku_99h(std::string t) { return setField(*this, kSku99h, t, __func__, nullptr, nullptr); }
std::string customNvUtils::get_oem_sku_80h() { return getField(*this, kSku80h); }
bool customNvUtils::set_oem_sku_80h(std::string t) { return setField(*this, kSku80h, t, __func__, nullptr, nullptr); }
std::string customNvUtils::get_oem_sku_51h() { return getField(*this, kSku51h); }
bool customNvUtils::set_oem_sku_51h(std::string t) { return setField(*this, kSku51h, t, __func__, nullptr, nullptr); }
std::string customNvUtils::get_ram_num_string() { return getField(*this, kRamNum); }
bool customNvUtils::set_ram_num_string(std::string t) { return setField(*this, kRamNum, t, __func__, "set_ram_num_string.", "get_ram_num error."); }
// clang-format on

std::string customNvUtils::getIMEI(uint8_t index) {
  if (index > 1) return "";
  return getField(*this, index == 0 ? kImei0 : kImei1);
}

bool customNvUtils::setIMEI(uint8_t index, std::string text) {
  if (index > 1) return false;
  return setField(*this, index == 0 ? kImei0 : kImei1, text, __func__, nullptr, kProductReadError);
}

bool customNvUtils::diagIsEnable() {
  USB_PORT_CTR record;
  memset(&record, 0, sizeof(record));
  get_usb_port_ctr(record);  // a failed read leaves 0: enabled
  return record.diag_disabled == 0;
}

bool customNvUtils::disableDiag(bool disable) {
  std::lock_guard<std::mutex> guard(gRecordLock);
  USB_PORT_CTR record;
  memset(&record, 0, sizeof(record));
  if (!get_usb_port_ctr(record)) return false;
  record.diag_disabled = disable ? 1 : 0;
  return set_usb_port_ctr(record);
}

bool customNvUtils::get_customnv_data(int nv_type, int id, int offset, int size,
                                      std::vector<uint8_t>& out) {
  return mNvRam.call(__func__, false, [&](const sp<ICustomNv>& service) {
    bool called = false;
    bool ok = false;
    std::vector<uint8_t> got;
    Return<void> ret = service->get_customnv_data(nv_type, id, offset, size,
                                                  [&](bool o, const hidl_vec<uint8_t>& v) {
                                                    called = true;
                                                    ok = o;
                                                    got = std::vector<uint8_t>(v);
                                                  });
    if (!ret.isOk() || !called) return false;
    out = std::move(got);
    return ok;
  });
}

bool customNvUtils::set_customnv_data(int nv_type, int id, int offset,
                                      const std::vector<uint8_t>& data) {
  return mNvRam.call(__func__, false, [&](const sp<ICustomNv>& service) {
    Return<bool> ret = service->set_customnv_data(nv_type, id, offset, hidl_vec<uint8_t>(data));
    return ret.isOk() && static_cast<bool>(ret);
  });
}
