#pragma once
// Records of the custom-NV package. Every record is exchanged whole; text
// fields hold the text's bytes followed by NUL padding and need no
// terminator when the text fills the field. Bytes that no field names
// belong to the service and travel unchanged.
#include <stddef.h>
#include <stdint.h>

namespace interfaces {
namespace customNvService {
namespace V1_0 {

struct CUSTOM_PRODUCT_INFO {
  uint8_t sn[32];
  uint8_t phoneSn[32];
  uint8_t meid[32];
  uint8_t imei[2][32];
  uint8_t btAddress[32];
  uint8_t wlanAddress[32];
  uint8_t singleSimFlag[32];
  uint8_t customerSn[32];
  uint8_t oemPhoneSn[32];
  uint8_t reserved0[16];
  uint8_t oemCountryCode[32];
  uint8_t reserved1[3184];
};
static_assert(sizeof(CUSTOM_PRODUCT_INFO) == 3552, "CUSTOM_PRODUCT_INFO size");
static_assert(offsetof(CUSTOM_PRODUCT_INFO, sn) == 0, "sn");
static_assert(offsetof(CUSTOM_PRODUCT_INFO, phoneSn) == 32, "phoneSn");
static_assert(offsetof(CUSTOM_PRODUCT_INFO, meid) == 64, "meid");
static_assert(offsetof(CUSTOM_PRODUCT_INFO, imei) == 96, "imei");
static_assert(offsetof(CUSTOM_PRODUCT_INFO, btAddress) == 160, "btAddress");
static_assert(offsetof(CUSTOM_PRODUCT_INFO, wlanAddress) == 192, "wlanAddress");
static_assert(offsetof(CUSTOM_PRODUCT_INFO, singleSimFlag) == 224, "singleSimFlag");
static_assert(offsetof(CUSTOM_PRODUCT_INFO, customerSn) == 256, "customerSn");
static_assert(offsetof(CUSTOM_PRODUCT_INFO, oemPhoneSn) == 288, "oemPhoneSn");
static_assert(offsetof(CUSTOM_PRODUCT_INFO, oemCountryCode) == 336, "oemCountryCode");

struct CID {
  uint8_t cid[32];
  uint8_t reserved[3488];
};
static_assert(sizeof(CID) == 3520 && offsetof(CID, cid) == 0, "CID layout");

struct MID {
  uint8_t mid[32];
  uint8_t reserved[3488];
};
static_assert(sizeof(MID) == 3520 && offsetof(MID, mid) == 0, "MID layout");

struct COLOR_ID {
  uint8_t color[16];
  uint8_t reserved[3504];
};
static_assert(sizeof(COLOR_ID) == 3520 && offsetof(COLOR_ID, color) == 0, "COLOR_ID layout");

struct SKU_ID {
  uint8_t sku_99h[16];
  uint8_t sku_80h[16];
  uint8_t sku_51h[16];
  uint8_t reserved[3472];
};
static_assert(sizeof(SKU_ID) == 3520, "SKU_ID size");
static_assert(offsetof(SKU_ID, sku_99h) == 0 && offsetof(SKU_ID, sku_80h) == 16 &&
                  offsetof(SKU_ID, sku_51h) == 32,
              "SKU_ID fields");

struct PARTITION_TEST {
  uint8_t ram_num[32];
  uint8_t reserved[3488];
};
static_assert(sizeof(PARTITION_TEST) == 3520 && offsetof(PARTITION_TEST, ram_num) == 0,
              "PARTITION_TEST layout");

// diag_disabled: 0 the diag port is enabled, 1 disabled.
struct USB_PORT_CTR {
  uint8_t diag_disabled;
  uint8_t reserved[3519];
};
static_assert(sizeof(USB_PORT_CTR) == 3520 && offsetof(USB_PORT_CTR, diag_disabled) == 0,
              "USB_PORT_CTR layout");

// The service's factory flags; the library carries the record whole.
struct CUSTOM_FACTORY_FLAG {
  uint8_t flags[3520];
};
static_assert(sizeof(CUSTOM_FACTORY_FLAG) == 3520, "CUSTOM_FACTORY_FLAG size");

}  // namespace V1_0
}  // namespace customNvService
}  // namespace interfaces
