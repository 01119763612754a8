// Factory group 0 on custom-NV records: the diag port switch, the single-SIM
// flag, and the CID and MID records.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "diag_packets.h"
#include "recording_table.h"
#include "support/fakes/fake_custom_nv.h"

namespace {

using diag_test::errorReply;
using diag_test::send;
using diag_test::withError;
using diag_test::facRequest;
using sim_log::logged;
using diag_test::Packet;
using diag_test::putText;
using fakes::FakeCustomNv;

constexpr int kReadUsbPort = FakeCustomNv::method::get_usb_port_ctr;
constexpr int kReadProduct = FakeCustomNv::method::get_product_info;
constexpr int kReadCid = FakeCustomNv::method::get_cid;
constexpr int kReadMid = FakeCustomNv::method::get_mid;


Packet reply(uint32_t sub, size_t length, uint8_t status) {
  return diag_test::facStatusReply(0, sub, length, status);
}

// No routing table is set up, because these commands work on the records alone.
class FacRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    ataFactoryComm::instantiate();
    nv = new FakeCustomNv;
    nv->registerAsService();
    // Cleared last, so the log holds only what the test itself causes.
    sim_log::clear();
  }
  android::sp<FakeCustomNv> nv;
};

TEST_F(FacRecords, CloseDiagSetsTheSwitchAndKeepsTheRest) {
  FakeCustomNv::USB_PORT_CTR port;
  memset(&port, 0, sizeof(port));
  // A marker outside the switch: it survives only if the handler reads the record, changes one
  // field and stores the whole again.
  port.reserved[0] = 7;
  nv->store(kReadUsbPort, port);
  EXPECT_EQ(reply(13, 20, 0), send(facRequest(0, 13)));
  const auto stored = nv->storedRecord<FakeCustomNv::USB_PORT_CTR>(kReadUsbPort);
  EXPECT_EQ(1, stored.diag_disabled);
  EXPECT_EQ(7, stored.reserved[0]);
}

TEST_F(FacRecords, SingleSimFlag) {
  // The order matters: nothing has been stored yet, so the read has to fail. After sub-command 22
  // has written the flag, the same read succeeds.
  EXPECT_EQ(reply(23, 20, 1), send(facRequest(0, 23)));  // nothing written yet
  EXPECT_TRUE(logged("qendiag_fac_oem_read_singlesim_flag", "oem read error."));
  EXPECT_EQ(reply(22, 20, 0), send(facRequest(0, 22)));
  const auto product = nv->storedRecord<FakeCustomNv::CUSTOM_PRODUCT_INFO>(kReadProduct);
  // The flag is the character '1' followed by a NUL, not the number 1.
  EXPECT_EQ(std::string("1\0", 2), std::string(reinterpret_cast<const char*>(product.singleSimFlag), 2));
  EXPECT_EQ(reply(23, 20, 0), send(facRequest(0, 23)));
  EXPECT_TRUE(logged("qendiag_fac_oem_read_singlesim_flag", "oem read OK cid=1"));
}

// The stored flag is read as a leading decimal number.
TEST_F(FacRecords, SingleSimFlagIsTheLeadingNumber) {
  const struct Case {
    std::string flag;
    uint8_t status;
  } kCases[] = {{"1", 0},   {"1x", 0},  {" 1", 0}, {"+1", 0}, {"01", 0}, {"1\n", 0},
                {"", 1},    {"2", 1},   {"x1", 1}, {"11", 1}, {"-1", 1}, {"0", 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.flag);
    FakeCustomNv::CUSTOM_PRODUCT_INFO product;
    memset(&product, 0, sizeof(product));
    memcpy(product.singleSimFlag, c.flag.data(), c.flag.size());
    nv->store(kReadProduct, product);
    EXPECT_EQ(reply(23, 20, c.status), send(facRequest(0, 23)));
  }
}

TEST_F(FacRecords, CidAndMidRoundTrip) {
  const struct {
    uint32_t write;
    uint32_t read;
    int position;
    const char* line;
    const char* writer;
  } cases[] = {
      {27, 28, kReadCid, "oem_write_cid cid=CID-0123456789ABCDEFGHIJKLMNOPQRS",
       "qendiag_fac_oem_write_cid"},
      {29, 30, kReadMid, "oem_write_mid mid=CID-0123456789ABCDEFGHIJKLMNOPQRS",
       "qendiag_fac_oem_write_mid"},
  };
  // 32 bytes: the 32nd travels apart in the read reply.
  const std::string text = "CID-0123456789ABCDEFGHIJKLMNOPQRS";
  ASSERT_EQ(33u, text.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.write);
    Packet payload(text.begin(), text.begin() + 32);
    EXPECT_EQ(reply(c.write, 20, 0), send(facRequest(0, c.write, 0, payload)));
    EXPECT_TRUE(logged(c.writer, std::string(c.line).substr(0, 18 + 32)));
    const std::vector<uint8_t> stored = nv->stored(c.position);
    EXPECT_EQ(text.substr(0, 32), std::string(stored.begin(), stored.begin() + 32));
    Packet expected = reply(c.read, 52, 0);
    putText(expected, 17, text.substr(0, 31));
    expected[48] = static_cast<uint8_t>(text[31]);
    EXPECT_EQ(expected, send(facRequest(0, c.read)));
  }
}

TEST_F(FacRecords, ARequestEndingInsideTheFieldIsRefusedAndKeepsTheRecord) {
  const std::string text = "CID-0123456789ABCDEFGHIJKLMNOPQR";
  ASSERT_EQ(32u, text.size());
  for (uint32_t sub : {27u, 29u}) {
    const int position = sub == 27 ? kReadCid : kReadMid;
    ASSERT_EQ(reply(sub, 20, 0), send(facRequest(0, sub, 0, Packet(text.begin(), text.end()))));
    for (size_t held : {1u, 3u, 31u}) {
      SCOPED_TRACE(std::to_string(sub) + " holding " + std::to_string(held));
      const Packet req = facRequest(0, sub, 0, Packet(text.begin(), text.begin() + held));
      EXPECT_EQ(errorReply(20, withError(req, 3)), send(req));
      const std::vector<uint8_t> stored = nv->stored(position);
      EXPECT_EQ(text, std::string(stored.begin(), stored.begin() + 32));
    }
  }
}

TEST(FacRecordsWithoutService, EveryCommandFails) {
  ataFactoryComm::instantiate();
  for (uint32_t sub : {13u, 22u, 23u}) {
    SCOPED_TRACE(sub);
    EXPECT_EQ(reply(sub, 20, 1), send(facRequest(0, sub)));
  }
  for (uint32_t sub : {27u, 29u}) {
    SCOPED_TRACE(sub);
    EXPECT_EQ(reply(sub, 20, 1), send(facRequest(0, sub, 0, Packet(32, 'C'))));
  }
  for (uint32_t sub : {28u, 30u}) {
    SCOPED_TRACE(sub);
    EXPECT_EQ(reply(sub, 52, 1), send(facRequest(0, sub)));
  }
  EXPECT_TRUE(logged("qendiag_fac_oem_read_mid", "oem_read_cid get_cid fail"));
  EXPECT_TRUE(logged("setSingleSimFlag", "get_product_info error."));
}

}  // namespace
