// Factory group 2: the product identity through the factory-interface
// setters, the custom-NV records (round trips through the fake service) and
// the AT query words.
#include <gtest/gtest.h>
#include <stddef.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diag_packets.h"
#include "recording_table.h"
#include "support/fakes/fake_custom_nv.h"
#include "support/fakes/fake_factory_interface.h"

namespace {

using diag_test::errorReply;
using diag_test::facRequest;
using diag_test::facStatusReply;
using diag_test::Packet;
using diag_test::send;
using diag_test::withError;
using fakes::FakeCustomNv;
using fakes::FakeFactoryInterface;
using FI = FakeFactoryInterface::method;
using sim_log::logged;

constexpr int kReadProduct = FakeCustomNv::method::get_product_info;
constexpr int kReadColor = FakeCustomNv::method::get_color;
constexpr int kReadSku = FakeCustomNv::method::get_sku;

// Replies to group 2. The status is byte 16 and any text starts at 17, so length 17 is a bare
// status and length 49 leaves 32 bytes for text or flags.
Packet reply(uint32_t sub, size_t length, uint8_t status, const std::string& text = "") {
  return facStatusReply(2, sub, length, status, text);
}

// Item id, then the value bytes.
Packet item(uint8_t id, const std::string& value) {
  Packet p(1 + value.size());
  p[0] = id;
  std::copy(value.begin(), value.end(), p.begin() + 1);
  return p;
}

// `text` padded with NULs to `width`.
std::string field(const std::string& text, size_t width) {
  std::string f = text;
  // resize also cuts, so the result is exactly `width` bytes even for a longer text. Stored fields
  // are compared whole, padding included.
  f.resize(width, '\0');
  return f;
}

class FacOem : public diag_test::RoutedTest {
 protected:
  // The fakes are registered after the base set-up and before any request, so the handlers find
  // them by service lookup. The sp members keep them reachable for scripting answers and reading
  // back what arrived.
  void SetUp() override {
    RoutedTest::SetUp();
    nv = new FakeCustomNv;
    nv->registerAsService();
    fi = new FakeFactoryInterface;
    fi->registerAsService();
  }
  android::sp<FakeCustomNv> nv;
  android::sp<FakeFactoryInterface> fi;
};

TEST_F(FacOem, SerialNumbersGoToTheFactoryInterface) {
  const struct {
    uint8_t id;
    int position;
  } cases[] = {{0, FI::set_SN},
               {1, FI::set_PhoneSN},
               {9, FI::set_CustomerSN},
               {10, FI::set_OemPhoneSn},
               {11, FI::set_OemCountryCode}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    fi->clearCalls();
    EXPECT_EQ(reply(0, 17, 0), send(facRequest(2, 0, 0, item(c.id, std::string("SN-77\0junk", 10)))));
    const std::vector<fakes::Call> calls = fi->callsAt(c.position);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(std::vector<std::string>{"SN-77"}, calls[0].args);
  }
  fi->answer(FI::set_SN).b = false;
  EXPECT_EQ(reply(0, 17, 1), send(facRequest(2, 0, 0, item(0, "SN-78"))));
  EXPECT_TRUE(logged("qendiag_fac_oem_set", "qendiag_fac_oem_set"));
}

TEST_F(FacOem, ProductFieldReplacesExactly32BytesAndKeepsTheRest) {
  FakeCustomNv::CUSTOM_PRODUCT_INFO before;
  // A non-zero fill makes a stray write visible: had the handler rebuilt the record rather than
  // read, changed and stored it, the bytes outside the field would no longer be 0x5A.
  memset(&before, 0x5A, sizeof(before));
  nv->store(kReadProduct, before);
  const std::string address(32, 'B');
  // 40 bytes are sent for a 32-byte field. The eight of "overflow" must be dropped, not run into
  // the following field.
  EXPECT_EQ(reply(0, 17, 0), send(facRequest(2, 0, 0, item(6, address + "overflow"))));
  FakeCustomNv::CUSTOM_PRODUCT_INFO expected = before;
  memcpy(expected.btAddress, address.data(), 32);
  const auto stored = nv->storedRecord<FakeCustomNv::CUSTOM_PRODUCT_INFO>(kReadProduct);
  EXPECT_EQ(0, memcmp(&expected, &stored, sizeof(stored)));

  // Every field id lands at its own offset.
  const struct {
    // The offsets follow (id - 1) * 32: id 3 sits at 64 and id 8 at 224. They are spelled out and
    // checked on raw bytes, so a reordered struct cannot hide a moved field.
    uint8_t id;
    size_t offset;
  } fields[] = {{3, 64}, {4, 96}, {5, 128}, {7, 192}, {8, 224}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.id);
    const std::string value = field("VALUE-" + std::to_string(f.id), 32);
    EXPECT_EQ(reply(0, 17, 0), send(facRequest(2, 0, 0, item(f.id, value))));
    const std::vector<uint8_t> bytes = nv->stored(kReadProduct);
    EXPECT_EQ(value, std::string(bytes.begin() + f.offset, bytes.begin() + f.offset + 32));
  }

  // A field shorter than 32 bytes is not read past the request.
  const Packet shortField = facRequest(2, 0, 0, item(6, "short"));
  // Too little payload is refused as a malformed request, with an error reply carrying error 3,
  // and not with the status 1 that a bad id gets.
  EXPECT_EQ(errorReply(20, withError(shortField, 3)), send(shortField));
}

TEST_F(FacOem, UnknownIdsAskNothing) {
  // Ids 0 to 11 are used by the other cases, so 12 is the first one past them. Set and get both
  // refuse it with status 1 and their own log line, before any word reaches the router.
  EXPECT_EQ(reply(0, 17, 1), send(facRequest(2, 0, 0, item(12, ""))));
  EXPECT_TRUE(logged("qendiag_fac_oem_set", "oem id error."));
  EXPECT_EQ(reply(1, 49, 1), send(facRequest(2, 1, 0, {12})));
  EXPECT_TRUE(logged("qendiag_fac_oem_get", "oem id error."));
  EXPECT_TRUE(table.offered().empty());
}

TEST_F(FacOem, CalibrationFlagsAsAControlWordAndBack) {
  // Fourteen flag bytes become fourteen decimal values with a comma after each, the last one
  // included. The router matches whole words, so a missing trailing comma would leave the command
  // unanswered.
  table.script("setQenCali,1,0,1,0,1,0,1,0,1,0,1,0,1,0,", 0, "");
  // The text is well formed but the result is 1, so the get must fail on the result alone. The
  // same text is scripted again with result 0 further down.
  table.script("qenCali", 1, "1,1,0,1");
  table.script("sn", 0, "SN0001\r\nOK");
  table.script("imei1", 0, "86000000000000012345678901234567890");
  // The length 14 is needed because the second byte is already a NUL, where a plain string literal
  // would end.
  const Packet flags = item(2, std::string("\1\0\1\0\1\0\1\0\1\0\1\0\1\0", 14));
  Packet bits = reply(1, 49, 0);
  // The flags come back as the numbers 0 and 1 from byte 17 on, not as the characters the query
  // answered: "1,1,0,1" becomes 1, 1, 0, 1.
  bits[17] = 1, bits[18] = 1, bits[19] = 0, bits[20] = 1;
  diag_test::expectRouted(table, {
      {"flags set", facRequest(2, 0, 0, flags), reply(0, 17, 0),
       {"ctrl setQenCali,1,0,1,0,1,0,1,0,1,0,1,0,1,0,"}},
      {"flags get that failed", facRequest(2, 1, 0, {2}), reply(1, 49, 1),
       {"query qenCali"}},
      {"serial number up to its line end", facRequest(2, 1, 0, {0}), reply(1, 49, 0, "SN0001"),
       {"query sn"}},
      {"IMEI cut to its field", facRequest(2, 1, 0, {4}),
       reply(1, 49, 0, "86000000000000012345678901234567"), {"query imei1"}},
      {"unanswered query", facRequest(2, 1, 0, {9}), reply(1, 49, 1), {"query customersn"}},
  });
  table.script("qenCali", 0, "1,1,0,1");
  EXPECT_EQ(bits, send(facRequest(2, 1, 0, {2})));
  EXPECT_TRUE(logged("qendiag_fac_oem_get", "pos: 6"));
}

TEST_F(FacOem, ColourAndSkuRoundTrip) {
  const std::string colour = field("MIDNIGHT-BLUE", 16);
  // The colour has no id in front: the payload is the 16-byte field itself.
  EXPECT_EQ(reply(2, 17, 0), send(facRequest(2, 2, 0, Packet(colour.begin(), colour.end()))));
  EXPECT_TRUE(logged("qendiag_fac_oem_color_set", "oem_write_color color=MIDNIGHT-BLUE"));
  const std::vector<uint8_t> storedColour = nv->stored(kReadColor);
  EXPECT_EQ(colour, std::string(storedColour.begin(), storedColour.begin() + 16));
  EXPECT_EQ(reply(3, 36, 0, colour), send(facRequest(2, 3)));

  const std::string sku = field("SKU-80H-0001", 16);
  // The SKU record is checked as 16-byte slots, slot 2 being bytes 32 to 47. Each write is read
  // back through the command and in the raw record, which also shows a slot written to the wrong
  // place.
  for (uint8_t slot : {0, 1, 2}) {
    SCOPED_TRACE(static_cast<int>(slot));
    const std::string text = field("SKU-" + std::to_string(slot), 16);
    EXPECT_EQ(reply(4, 20, 0), send(facRequest(2, 4, 0, item(slot, text))));
    EXPECT_EQ(reply(5, 36, 0, text), send(facRequest(2, 5, 0, {slot})));
    const std::vector<uint8_t> stored = nv->stored(kReadSku);
    EXPECT_EQ(text, std::string(stored.begin() + 16 * slot, stored.begin() + 16 * slot + 16));
  }
  // Slot 3 is the first one past the end, and it is refused on both set and get.
  EXPECT_EQ(reply(4, 20, 1), send(facRequest(2, 4, 0, item(3, sku))));
  EXPECT_TRUE(logged("qendiag_fac_oem_sku_set", "oem sku id error."));
  EXPECT_EQ(reply(5, 36, 1), send(facRequest(2, 5, 0, {3})));
  EXPECT_TRUE(logged("qendiag_fac_oem_sku_get", "oem sku d 3d error."));
  // The set logs its id and text even for the slot it refuses: no other request here writes slot
  // 3.
  EXPECT_TRUE(logged("qendiag_fac_oem_sku_set", "qendiag_fac_oem_set_sku id = 3, sku = SKU-80H-0001"));
}

TEST(FacOemWithoutService, RecordReadsFail) {
  // A plain TEST, so the fixture's fakes are not registered. The table is declared before the
  // route that points to it and is therefore destroyed after it.
  diag_test::RecordingTable table;
  diag_test::RoutedTables route(ataFactoryComm::instantiate(), &table);
  // Without the clear, a line logged by an earlier test could satisfy the check below.
  sim_log::clear();
  const std::string colour = field("RED", 16);
  EXPECT_EQ(reply(2, 17, 1), send(facRequest(2, 2, 0, Packet(colour.begin(), colour.end()))));
  EXPECT_EQ(reply(3, 36, 1), send(facRequest(2, 3)));
  EXPECT_TRUE(logged("qendiag_fac_oem_color_get", "oem_color_get fail"));
  // A SKU that cannot be read is not an empty SKU.
  EXPECT_EQ(reply(5, 36, 1), send(facRequest(2, 5, 0, {1})));
  // A full 32-byte value, so the short-field error cannot be what answers. The write fails because
  // the product record it has to change cannot be read.
  EXPECT_EQ(reply(0, 17, 1), send(facRequest(2, 0, 0, item(6, std::string(32, 'A')))));
}

}  // namespace
