// The simulated phone's custom-NV service: records and raw items in its file.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "services/customnv_service.h"
#include "support/sim_root.h"

namespace {

using ::android::hardware::hidl_vec;
using Bytes = std::vector<uint8_t>;
namespace nv = ::interfaces::customNvService::V1_0;

const char kFile[] = "/data/vendor/customnv/test_records";

// The bytes are copied inside the callback because the vector passed to it is a reference that
// need not outlive the call. `ok` is written there too, so it keeps the caller's value if the
// callback does not run.
Bytes readItem(sim_services::CustomNvService& s, int type, int id, int offset, int size, bool* ok) {
  Bytes got;
  s.get_customnv_data(type, id, offset, size, [&](bool k, const hidl_vec<uint8_t>& data) {
    *ok = k;
    got.assign(data.begin(), data.end());
  });
  return got;
}

TEST(CustomNvService, RecordsPersistPerTypeAndStartAsZeros) {
  sim_services::CustomNvService service(kFile);
  nv::CUSTOM_PRODUCT_INFO info;
  // Clears the whole struct, padding included, because the records are compared with memcmp.
  memset(&info, 0, sizeof(info));
  memcpy(info.sn, "SN42", 4);
  ASSERT_TRUE(service.set_product_info(0, info));

  // A second service on the same file sees it: the state is the file.
  sim_services::CustomNvService again(kFile);
  nv::CUSTOM_PRODUCT_INFO back;
  // Filled with 0xFF so that a callback that did not run could not pass for a matching record. The
  // same holds for `other` below, whose expected content is all zeros.
  memset(&back, 0xFF, sizeof(back));
  again.get_product_info(0, [&](const nv::CUSTOM_PRODUCT_INFO& r) { back = r; });
  EXPECT_EQ(memcmp(&back, &info, sizeof(info)), 0);

  nv::CUSTOM_PRODUCT_INFO other;
  memset(&other, 0xFF, sizeof(other));
  again.get_product_info(1, [&](const nv::CUSTOM_PRODUCT_INFO& r) { other = r; });
  nv::CUSTOM_PRODUCT_INFO zero;
  memset(&zero, 0, sizeof(zero));
  EXPECT_EQ(memcmp(&other, &zero, sizeof(zero)), 0);
}

// Writing A1 A2 at offset 3 of a missing item creates five bytes, 00 00 00 A1 A2. A read of six
// bytes succeeds and gets one more 00 at the end. A missing item, by contrast, fails and gives no
// bytes.
TEST(CustomNvService, RawItemsGrowOnWriteAndPadReads) {
  sim_services::CustomNvService service(kFile);
  bool ok = true;
  EXPECT_TRUE(readItem(service, 1, 2, 0, 4, &ok).empty());
  EXPECT_FALSE(ok);  // never written

  ASSERT_TRUE(service.set_customnv_data(1, 2, 3, hidl_vec<uint8_t>{0xA1, 0xA2}));
  EXPECT_EQ(readItem(service, 1, 2, 0, 6, &ok), (Bytes{0, 0, 0, 0xA1, 0xA2, 0}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(readItem(service, 1, 2, 4, 1, &ok), Bytes{0xA2});

  struct Bad {
    int offset, size;
  };
  // A negative offset, a negative size and a size of 1048576 are each refused, even though the
  // item exists.
  for (Bad b : {Bad{-1, 1}, Bad{0, -1}, Bad{0, 1 << 20}}) {
    readItem(service, 1, 2, b.offset, b.size, &ok);
    EXPECT_FALSE(ok) << b.offset << "," << b.size;
  }
  // Writes have limits on the offset as well, at both ends.
  EXPECT_FALSE(service.set_customnv_data(1, 2, -1, hidl_vec<uint8_t>{1}));
  EXPECT_FALSE(service.set_customnv_data(1, 2, 1 << 20, hidl_vec<uint8_t>{1}));
}

// A line without a colon, one with an empty key and a comment line do not stop the item between
// them from loading. Within the item, "zz" is passed over and its neighbours close up, which gives
// 0A 0B.
TEST(CustomNvService, UnreadableLinesAreSkipped) {
  sim_root::writeNode(kFile, "garbage\n: 00\nitem 1 2: 0a zz 0b\n# note: ff\n");
  sim_services::CustomNvService service(kFile);
  bool ok = false;
  EXPECT_EQ(readItem(service, 1, 2, 0, 2, &ok), (Bytes{0x0A, 0x0B}));
  EXPECT_TRUE(ok);
}

}  // namespace
