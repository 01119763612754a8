/*
 * Checks a service that keeps NV items as lines of text in a file, first through its parser and
 * formatter alone, then through the qcomNv client. A service has to be registered before the
 * client calls it. Written items land in the file, so a later service object over the same path
 * can serve them.
 */
#include "services/qcrinvopt_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/hidl_control.h"
#include "diag/qcom_nv.h"
#include "support/sim_root.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(QcriNvOptServiceTest, ItemFileTextForm) {
  struct Case {
    const char* text;
    std::map<int32_t, Bytes> items;
  };
  const Case kCases[] = {
      {"2497: 41 42 43\n453: 01\n", {{2497, {0x41, 0x42, 0x43}}, {453, {1}}}},
      {"# comment\n6853:\n", {{6853, {}}}},
      {"7: aAbB0f\nnot a line\nx: 00\n-3: ff\n", {{7, {0xAA, 0xBB, 0x0F}}, {-3, {0xFF}}}},
      {"", {}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(sim_services::parseNvItems(c.text), c.items) << c.text;
    // Compares parsed items rather than text, since comments and malformed lines do not survive
    // formatting.
    EXPECT_EQ(sim_services::parseNvItems(sim_services::formatNvItems(c.items)), c.items) << c.text;
  }
}

TEST(QcriNvOptServiceTest, ItemsLiveInTheFileAcrossServiceObjects) {
  const std::string path = "/data/vendor/radio/test_items";
  sim_root::writeNode(path, "2497: 41 42 00\n");
  auto service = sim_services::registerQcriNvOptService(path);

  unsigned char buf[QCOM_NV_ITEM_MAX] = {0};
  ASSERT_EQ(qcomNv.qcom_nv_read(2497, buf), 3);
  EXPECT_EQ(buf[0], 'A');
  unsigned char data[2] = {1, 2};
  ASSERT_TRUE(qcomNv.qcom_nv_write(453, data, 2));
  // Items are written in ascending order, so 453 comes before the older 2497.
  EXPECT_EQ(sim_root::readNode(path), "453: 01 02\n2497: 41 42 00\n");

  // A fresh service over the same file answers with what was written.
  sim_hidl::kill(service);
  // The kill makes the client drop its handle, so the next read reaches this object.
  auto again = sim_services::registerQcriNvOptService(path);
  ASSERT_EQ(qcomNv.qcom_nv_read(453, buf), 2);
  EXPECT_EQ(buf[1], 2);
}

TEST(QcriNvOptServiceTest, ProfileItemsServeTheDefaultStore) {
  // The default phone ships its NV items; the serial number is readable.
  auto service = sim_services::registerQcriNvOptService();
  unsigned char buf[QCOM_NV_ITEM_MAX] = {0};
  EXPECT_EQ(qcomNv.qcom_nv_read(2497, buf), QCOM_NV_ITEM_MAX);
  EXPECT_NE(buf[0], 0);
}

}  // namespace
