// Factory group 4: the addresses, the production records, the omitted-item
// record and the hardware version, through the AT router.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bsp/bspFactoryComm.h"
#include "diag_packets.h"
#include "factorynv/factoryNv.h"
#include "recording_table.h"

namespace {

using diag_test::errorReply;
using diag_test::facRequest;
using diag_test::facStatusReply;
using diag_test::Packet;
using diag_test::send;
using diag_test::withError;
using sim_log::logged;

// Drives the group 4 requests and checks both the reply bytes and the calls that reach a scripted
// AT table: a routed case pairs a request with its expected reply and the calls it must cause. The
// status sits at byte 16 and a value starts at byte 17, so a 17-byte reply carries a status alone,
// while 81 bytes leave 64 for text. The persistent flags take another path, through the store the
// bspFactoryComm facade points to; the last test swaps in a recording store and must put the old
// one back.
Packet reply(uint32_t sub, size_t length, uint8_t status, const std::string& text = "") {
  return facStatusReply(4, sub, length, status, text);
}

// A u8 or u16 selector, then a NUL-ended text.
Packet withText(Packet head, const std::string& text) {
  // {7, 0} with "seven" becomes 07 00, the five letters, then 00. An empty head gives a request
  // that starts with the text itself, as the hardware version write needs.
  head.insert(head.end(), text.begin(), text.end());
  head.push_back(0);
  return head;
}

// `text` in a NUL-padded 32-byte field, as the address records are stored.
std::string field32(const std::string& text) {
  std::string field = text;
  field.resize(32, '\0');
  return field;
}

class FacWifiBt : public diag_test::RoutedTest {};

TEST_F(FacWifiBt, Addresses) {
  table.script("setwifiaddress,00:11:22:AA:BB:0C", 0, "");
  table.script("setbtaddress,0A:1B:2C:3D:4E:5F", 1, "");
  table.script("btaddress", 0, field32("aa:bb:cc:dd:ee:ff"));
  const Packet shortAddress = facRequest(4, 0, 0, {0, 1, 2});
  diag_test::expectRouted(table, {
      {"wifi set", facRequest(4, 0, 0, {0, 0x00, 0x11, 0x22, 0xAA, 0xBB, 0x0C}),
       reply(0, 17, 0), {"ctrl setwifiaddress,00:11:22:AA:BB:0C"}},
      {"Bluetooth set refused", facRequest(4, 0, 0, {1, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}),
       reply(0, 17, 1), {"ctrl setbtaddress,0A:1B:2C:3D:4E:5F"}},
      {"set of which 2", facRequest(4, 0, 0, {2, 1, 2, 3, 4, 5, 6}), reply(0, 17, 1), {}},
      {"set cut short", shortAddress, errorReply(20, withError(shortAddress, 3)), {}},
      {"Bluetooth get", facRequest(4, 1, 0, {1}), reply(1, 23, 0, "\xAA\xBB\xCC\xDD\xEE\xFF"),
       {"query btaddress"}},
      {"wifi get unanswered", facRequest(4, 1, 0, {0}), reply(1, 23, 1), {"query wifiaddress"}},
  });
  EXPECT_TRUE(logged("qendiag_fac_wifi_bt_set", "cmd:setwifiaddress,00:11:22:AA:BB:0C"));
  EXPECT_TRUE(logged("qendiag_fac_wifi_bt_get", "msg:aa:bb:cc:dd:ee:ff"));
}

// What the address query answers: the stored 32-byte field, NUL padded.
TEST_F(FacWifiBt, AnAddressNeedsItsTwelveDigits) {
  const struct Case {
    const char* what;
    std::string answer;
    uint8_t status;
    std::string bytes;
  } cases[] = {
      {"stored", field32("0A:1b:2C:3d:4E:5f"), 0, "\x0A\x1B\x2C\x3D\x4E\x5F"},
      {"stored without colons", field32("0a1b2c3d4e5f"), 0, "\x0A\x1B\x2C\x3D\x4E\x5F"},
      {"nothing stored", std::string(32, '\0'), 1, ""},
      {"five pairs", field32("0A:1B:2C:3D:4E"), 1, ""},
      {"a digit cut by the padding", field32("0A:1B:2C:3D:4E:5"), 1, ""},
      {"not hexadecimal", field32("0A:1B:2C:3D:4E:XY"), 1, ""},
      {"erased field", std::string(32, '\xFF'), 1, ""},
  };
  for (const Case& c : cases) {
    table.script("wifiaddress", 0, c.answer);
    diag_test::expectRouted(table, {{c.what, facRequest(4, 1, 0, {0}), reply(1, 23, c.status, c.bytes),
                                     {"query wifiaddress"}}});
  }
}

TEST_F(FacWifiBt, ProductionRecords) {
  table.script("SERIALNO=1,0", 0, "+SERIALNO:1,SN0001");
  table.script("PRODCODE=1,0", 0, "+PRODCODE:1,NG");
  table.script("imei2", 0, "860000000000002");
  // 70 digits against a 64-byte value field: the reply keeps 64 of them, which fills the field and
  // leaves no room for a NUL.
  table.script("CALIDATE=1,0,0,0", 0, std::string("+CALIDATE:1,") + std::string(70, '7'));
  table.script("SERIALNO=2,SN9", 0, "");
  table.script("setPCBASN,PCBA1", 0, "");
  table.script("SIMDETEC=2,1", 1, "");
  // Status 1 has several causes here: the answer NG although its result is 0, no scripted answer,
  // a failed write, or a selector that cannot be read or written, where the call list must stay
  // empty.
  diag_test::expectRouted(table, {
      {"serial number less its prefix", facRequest(4, 2, 0, {0}), reply(2, 81, 0, "SN0001"),
       {" SERIALNO=1,0"}},
      {"NG is a failure", facRequest(4, 2, 0, {1}), reply(2, 81, 1), {" PRODCODE=1,0"}},
      {"IMEI by its query word", facRequest(4, 2, 0, {4}), reply(2, 81, 0, "860000000000002"),
       {"query imei2"}},
      {"long value cut to 64", facRequest(4, 2, 0, {10}), reply(2, 81, 0, std::string(64, '7')),
       {" CALIDATE=1,0,0,0"}},
      {"unanswered read", facRequest(4, 2, 0, {5}), reply(2, 81, 1), {" VERSNAME=1,1,0"}},
      {"no read of SIM detection", facRequest(4, 2, 0, {11}), reply(2, 81, 1), {}},
      {"serial number write", facRequest(4, 3, 0, withText({0}, "SN9")), reply(3, 17, 0),
       {" SERIALNO=2,SN9"}},
      {"control number as a control word", facRequest(4, 3, 0, withText({7}, "PCBA1")),
       reply(3, 17, 0), {"ctrl setPCBASN,PCBA1"}},
      {"SIM detection write failed", facRequest(4, 3, 0, withText({11}, "1")), reply(3, 17, 1),
       {" SIMDETEC=2,1"}},
      {"header information is read-only", facRequest(4, 3, 0, withText({6}, "H")),
       reply(3, 17, 1), {}},
  });
  EXPECT_TRUE(logged("qendiag_fac_efs_serialJDM_write", "oem id error."));
}

TEST_F(FacWifiBt, OmittedItemsAndHardwareVersion) {
  table.script("FACPOMIT=1,0,5", 0, "+FACPOMIT:1,item5-omitted");
  table.script("FACPOMIT=1,1,0", 3, "+FACPOMIT:1,busy");
  table.script("FACPOMIT=2,1,all-items", 0, "");
  table.script("FACPOMIT=2,0,7,seven", 2, "");
  table.script("READ_HWVERSION_NV", 0, "HW1.0");
  table.script("setHwVersionNv,HW2.0", 0, "");
  // The item number is a little-endian u16. Zero selects all items and sets the second field to 1
  // (FACPOMIT=1,1,0); another number sets it to 0 and follows as the third (FACPOMIT=1,0,5). A
  // failing result is passed on unchanged as the status, and the busy text stays out of the reply.
  diag_test::expectRouted(table, {
      {"one item", facRequest(4, 4, 0, {5, 0}), reply(4, 2065, 0, "item5-omitted"),
       {" FACPOMIT=1,0,5"}},
      {"all items failed: the result is the status", facRequest(4, 4, 0, {0, 0}),
       reply(4, 2065, 3), {" FACPOMIT=1,1,0"}},
      {"write all", facRequest(4, 5, 0, withText({0, 0}, "all-items")), reply(5, 17, 0),
       {" FACPOMIT=2,1,all-items"}},
      {"write one", facRequest(4, 5, 0, withText({7, 0}, "seven")), reply(5, 17, 2),
       {" FACPOMIT=2,0,7,seven"}},
      {"hardware version read", facRequest(4, 6), reply(6, 49, 0, "HW1.0"),
       {"query READ_HWVERSION_NV"}},
      {"hardware version write", facRequest(4, 7, 0, withText({}, "HW2.0")), reply(7, 17, 0),
       {"ctrl setHwVersionNv,HW2.0"}},
  });
  EXPECT_TRUE(logged("qendiag_fac_nv_hwversion_write", "data:HW2.0"));
}

// A store that records the reserved-flag calls and answers as told.
class RecordingNv : public factoryNv {
 public:
  explicit RecordingNv(interfaceConf* conf) : factoryNv(conf) {}
  bool get_fac_flag_custor_reserved(int index, unsigned char value, int len) override {
    // to_string takes the unsigned char as an int, so a value is recorded as a number: 'd' appears
    // as 100.
    calls.push_back("get " + std::to_string(index) + " " + std::to_string(value) + " " +
                    std::to_string(len));
    return answer;
  }
  bool set_fac_flag_for_custor_reserved(int index, unsigned char value, int arg) override {
    calls.push_back("set " + std::to_string(index) + " " + std::to_string(value) + " " +
                    std::to_string(arg));
    return answer;
  }
  std::vector<std::string> calls;
  bool answer = true;
};

TEST(FacPersistentFlags, WithoutAFacadeTheStatusStaysOne) {
  ataFactoryComm::instantiate();
  // Checked first because with a live facade the status 1 below would no longer prove the path
  // without one.
  ASSERT_EQ(nullptr, bspFactoryComm::getInstance());
  EXPECT_EQ(reply(8, 20, 1), send(facRequest(4, 8, 0, {3, 0})));
  EXPECT_EQ(reply(9, 20, 1), send(facRequest(4, 9, 0, {3, 0, 'd'})));
}

TEST(FacPersistentFlags, ThroughTheFacadesStore) {
  ataFactoryComm::instantiate();
  bspFactoryComm facade;
  // The platform back-end serves no reserved flag.
  EXPECT_EQ(reply(8, 20, 1), send(facRequest(4, 8, 0, {3, 0})));
  EXPECT_EQ(reply(9, 20, 1), send(facRequest(4, 9, 0, {3, 0, 'd'})));

  // A local declared after facade, so it is destroyed first; the old pointer is kept in own and
  // restored at the end to avoid leaving facade with a dangling one. The checks in between are
  // EXPECT, since a failing ASSERT would return before the restore.
  RecordingNv nv(facade.mConf);
  factoryNv* own = facade.mFactoryNv;
  facade.mFactoryNv = &nv;
  sim_log::clear();
  // The bytes 02 01 are little-endian 0x0102: 258 in the recorded call, 102 in the hex log. The
  // flag type 'd' is likewise 100 and 64.
  EXPECT_EQ(reply(8, 20, 0), send(facRequest(4, 8, 0, {0x02, 0x01})));
  EXPECT_EQ(reply(9, 20, 0), send(facRequest(4, 9, 0, {7, 0, 'd'})));
  EXPECT_EQ((std::vector<std::string>{"get 258 0 1", "set 7 100 0"}), nv.calls);
  EXPECT_TRUE(logged("qendiag_persist_fac_flag_read", "mode_index:102 "));
  EXPECT_TRUE(logged("qendiag_persist_fac_flag_write", "flag_type:64"));
  nv.answer = false;
  EXPECT_EQ(reply(8, 20, 1), send(facRequest(4, 8, 0, {7, 0})));
  EXPECT_EQ(reply(9, 20, 1), send(facRequest(4, 9, 0, {7, 0, 0})));
  // The flag type is read only when the request holds it.
  const Packet noType = facRequest(4, 9, 0, {7, 0});
  EXPECT_EQ(errorReply(20, withError(noType, 3)), send(noType));
  // Two gets and two sets: the request without a type added no call, and the pair sent before the
  // swap went to the facade's own store.
  EXPECT_EQ(4u, nv.calls.size());
  facade.mFactoryNv = own;
}

}  // namespace
