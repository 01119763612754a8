/*
 * Declares the service as one list of methods that the two interface macros below both take, so a
 * method's code, signature and argument names are edited in one place. Writes return their outcome
 * as a bool, while reads return void and hand the data to a callback. Codes 0 to 15 are set and
 * get pairs with the set on the even number, but the raw-byte pair turns that round: 16 reads and
 * 17 writes. Because a set call replaces a whole record, changing one field means getting the
 * record, altering a copy and passing that copy to the matching set call.
 */
#pragma once
// The custom-NV service: the phone's product records, read and written
// whole, and raw bytes of any custom-NV item. Record operations take the
// caller's custom-NV type byte first.
#include <stdint.h>

#include <functional>

#include <android/hidl/base/1.0/IBase.h>
#include <hidl/HidlInterface.h>
#include <hidl/HidlSupport.h>
#include <hidl/Status.h>
#include <interfaces/customNvService/1.0/types.h>

namespace interfaces {
namespace customNvService {
namespace V1_0 {

using ::android::hardware::hidl_vec;
using ::android::hardware::Return;

// clang-format off
#define ICUSTOMNV_METHODS(M) \
  M(0, Return<bool>, set_usb_port_ctr, (uint8_t type, const USB_PORT_CTR& record), (type, record))             \
  M(1, Return<void>, get_usb_port_ctr, (uint8_t type, get_usb_port_ctr_cb _hidl_cb), (type, _hidl_cb))         \
  M(2, Return<bool>, set_product_info, (uint8_t type, const CUSTOM_PRODUCT_INFO& record), (type, record))      \
  M(3, Return<void>, get_product_info, (uint8_t type, get_product_info_cb _hidl_cb), (type, _hidl_cb))         \
  M(4, Return<bool>, set_factory_flag, (uint8_t type, const CUSTOM_FACTORY_FLAG& record), (type, record))      \
  M(5, Return<void>, get_factory_flag, (uint8_t type, get_factory_flag_cb _hidl_cb), (type, _hidl_cb))         \
  M(6, Return<bool>, set_cid, (uint8_t type, const CID& record), (type, record))                               \
  M(7, Return<void>, get_cid, (uint8_t type, get_cid_cb _hidl_cb), (type, _hidl_cb))                           \
  M(8, Return<bool>, set_mid, (uint8_t type, const MID& record), (type, record))                               \
  M(9, Return<void>, get_mid, (uint8_t type, get_mid_cb _hidl_cb), (type, _hidl_cb))                           \
  M(10, Return<bool>, set_color, (uint8_t type, const COLOR_ID& record), (type, record))                       \
  M(11, Return<void>, get_color, (uint8_t type, get_color_cb _hidl_cb), (type, _hidl_cb))                      \
  M(12, Return<bool>, set_sku, (uint8_t type, const SKU_ID& record), (type, record))                           \
  M(13, Return<void>, get_sku, (uint8_t type, get_sku_cb _hidl_cb), (type, _hidl_cb))                          \
  M(14, Return<bool>, set_ram_num, (uint8_t type, const PARTITION_TEST& record), (type, record))               \
  M(15, Return<void>, get_ram_num, (uint8_t type, get_ram_num_cb _hidl_cb), (type, _hidl_cb))                  \
  M(16, Return<void>, get_customnv_data,                                                                       \
    (int32_t nvType, int32_t id, int32_t offset, int32_t size, get_customnv_data_cb _hidl_cb),                 \
    (nvType, id, offset, size, _hidl_cb))                                                                      \
  M(17, Return<bool>, set_customnv_data, (int32_t nvType, int32_t id, int32_t offset, const hidl_vec<uint8_t>& data), \
    (nvType, id, offset, data))
// clang-format on

struct ICustomNv : public ::android::hidl::base::V1_0::IBase {
  using get_usb_port_ctr_cb = std::function<void(const USB_PORT_CTR& record)>;
  using get_product_info_cb = std::function<void(const CUSTOM_PRODUCT_INFO& record)>;
  using get_factory_flag_cb = std::function<void(const CUSTOM_FACTORY_FLAG& record)>;
  using get_cid_cb = std::function<void(const CID& record)>;
  using get_mid_cb = std::function<void(const MID& record)>;
  using get_color_cb = std::function<void(const COLOR_ID& record)>;
  using get_sku_cb = std::function<void(const SKU_ID& record)>;
  using get_ram_num_cb = std::function<void(const PARTITION_TEST& record)>;
  using get_customnv_data_cb = std::function<void(bool ok, const hidl_vec<uint8_t>& data)>;

  // The callback aliases have to stand above this line, since the parameter lists in the method
  // list name them and a member declaration can only use class names already declared. The record
  // callbacks carry no success flag, so a caller has just the Return status to go by, whereas
  // get_customnv_data_cb brings ok, to be tested before data is used. A caller that wants a record
  // after the callback ends copies it inside. For example, replacing only sku_80h means copying
  // the SKU_ID from get_sku, rewriting bytes 16 to 31 and sending all 3520 bytes through set_sku.
  HIDL_INTERFACE(ICustomNv, "interfaces.customNvService@1.0::ICustomNv", ICUSTOMNV_METHODS)
};

// Takes the same list as the declaration above, so the two cannot drift apart in codes or
// signatures. An entry has five parts: code, return type, name, parenthesised parameters and
// parenthesised argument names. The parentheses keep the commas inside from splitting an entry,
// and the last part must repeat the parameter names in order, as (nvType, id, offset, data) does
// for code 17. The list is one logical line joined by backslashes, so a // comment placed within
// it would swallow the entries after it. set_customnv_data has no size parameter; the length
// travels as the size of data.
HIDL_INTERFACE_IMPL(ICustomNv, ICUSTOMNV_METHODS)

}  // namespace V1_0
}  // namespace customNvService
}  // namespace interfaces
