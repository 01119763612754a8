// Diag commands 252 (AT text through the factory AT service) and 253
// (custom-NV bytes), through the diag library's tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "ata_qcom/diag_handlers.h"
#include "control/diag_control.h"
#include "diag_packets.h"
#include "support/fakes/fake_custom_nv.h"
#include "support/fakes/fake_factory_ata.h"

using diag_test::errorReply;
using diag_test::header;
using diag_test::Packet;
using diag_test::putU16;
using diag_test::putU32;
using diag_test::u16At;
using fakes::FakeCustomNv;
using fakes::FakeFactoryAta;
using sim_diag::Outcome;

namespace {

constexpr int kMetaCtr = FakeFactoryAta::method::metaCtr;
constexpr int kGetData = 16;
constexpr int kSetData = 17;

// The text starts at byte 8, behind the 4-byte header and four filler bytes. Without the NUL, only
// the request's length ends the text: "AT+E" then makes a 12-byte request.
Packet atRequest(const std::string& text, bool nul = true) {
  Packet p = header(252);
  p.resize(8, 0xEE);  // bytes 4 to 7 are not read
  p.insert(p.end(), text.begin(), text.end());
  if (nul) p.push_back(0);
  return p;
}

// Expected reply: text length at byte 4, a flag at byte 6 that is 1 only for an empty answer, then
// the text from byte 8 and a NUL the length does not count. "OK" gives length 2, flag 0 and 11
// bytes in all.
Packet atReply(const std::string& answer) {
  Packet p = header(252);
  putU16(p, 4, static_cast<uint16_t>(answer.size()));
  putU16(p, 6, answer.empty() ? 1 : 0);
  p.insert(p.end(), answer.begin(), answer.end());
  p.push_back(0);
  return p;
}

// Fixed part of 14 bytes: opt at 4, type at 5, id at 6, offset at 8 and size at 12, with the data
// behind it. The size is given apart from the data so that tests can make the two disagree.
Packet nvRequest(uint8_t opt, uint8_t nvType, uint16_t id, uint32_t offset, uint16_t size,
                 const Packet& data = {}) {
  Packet p = header(253);
  p.push_back(opt);
  p.push_back(nvType);
  putU16(p, 6, id);
  putU32(p, 8, offset);
  putU16(p, 12, size);
  p.insert(p.end(), data.begin(), data.end());
  return p;
}

// A write is answered by the header and status alone, 5 bytes. A read adds its data and a closing
// zero, so n data bytes make n + 6, and even a read without data takes 6.
Packet nvReply(uint8_t status, const Packet& data, bool read) {
  Packet p = header(253);
  p.push_back(status);
  if (read) {
    p.insert(p.end(), data.begin(), data.end());
    p.push_back(0);
  }
  return p;
}

sim_diag::Result send(const Packet& req) { return sim_diag::request(req); }

// Sets up only the hub. Each test registers the fake service it needs, and the tests for a missing
// service count on none being registered when they start.
class AtNv : public ::testing::Test {
 protected:
  void SetUp() override { ataFactoryComm::instantiate(); }
};

TEST_F(AtNv, AtTextRoundTrip) {
  android::sp<FakeFactoryAta> ata = new FakeFactoryAta;
  ata->registerAsService();
  // "sent" is the text the service must receive, which can be shorter than the text in the
  // request. "answer" is what must come back to the station.
  const struct Case {
    const char* what;
    Packet req;
    std::string sent;
    std::vector<std::string> texts;
    bool ok;
    std::string answer;
  } cases[] = {
      {"answer", atRequest("AT+CSQ"), "AT+CSQ", {"OK"}, true, "OK"},
      {"text ends at its NUL", atRequest(std::string("AT\0Z", 4)), "AT", {"+CSQ: 9"}, true,
       "+CSQ: 9"},
      {"text ends at the request's end", atRequest("AT+E", false), "AT+E", {"x"}, true, "x"},
      {"no text", atRequest("", false), "", {"y"}, true, "y"},
      {"service says not ok", atRequest("AT+F"), "AT+F", {"ERROR"}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Calls pile up in the fake, so without this the check for exactly one call would fail from
    // the second case on.
    ata->clearCalls();
    ata->answer(kMetaCtr) = fakes::Answer{};
    ata->answer(kMetaCtr).texts = c.texts;
    ata->answer(kMetaCtr).ok = c.ok;
    sim_diag::Result r = send(c.req);
    ASSERT_EQ(Outcome::kReply, r.outcome);
    // When the service says not ok its text is dropped: "ERROR" does not travel, and the reply is
    // the empty one with flag 1.
    EXPECT_EQ(atReply(c.answer), r.reply);
    auto calls = ata->callsAt(kMetaCtr);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(std::vector<std::string>{c.sent}, calls[0].args);
  }
}

// A missing service looks to the station just like one that says not ok: a normal reply with
// length 0 and flag 1, not an error packet.
TEST_F(AtNv, AtTextWithoutServiceAnswersEmpty) {
  sim_diag::Result r = send(atRequest("AT+CSQ"));
  ASSERT_EQ(Outcome::kReply, r.outcome);
  EXPECT_EQ(atReply(""), r.reply);
}

TEST_F(AtNv, LongAnswerIsCutToFitItsLengthField) {
  android::sp<FakeFactoryAta> ata = new FakeFactoryAta;
  ata->registerAsService();
  ata->answer(kMetaCtr).texts = {std::string(70000, 'a')};
  sim_diag::Result r = send(atRequest("AT+BIG"));
  ASSERT_EQ(Outcome::kReply, r.outcome);
  // The whole reply must fit 16 bits. Of 65535 bytes, 8 go to the fields in front and 1 to the
  // NUL, which leaves 65526 for text, at bytes 8 to 65533.
  ASSERT_EQ(65535u, r.reply.size());
  EXPECT_EQ(65535 - 9, u16At(r.reply, 4));
  // A cut answer still counts as an answer, so the flag stays 0.
  EXPECT_EQ(0, u16At(r.reply, 6));
  EXPECT_EQ('a', r.reply[65533]);
  EXPECT_EQ(0, r.reply[65534]);
}

TEST_F(AtNv, AtRequestEndingBeforeItsTextCarriesTheEmptyText) {
  android::sp<FakeFactoryAta> ata = new FakeFactoryAta;
  ata->registerAsService();
  Packet at7 = atRequest("", false);
  // One byte short of where the text would start, so even the fixed part is incomplete. Unlike a
  // short custom-NV request, this is still passed on to the service, with an empty text.
  at7.resize(7);
  for (const Packet& req : {header(252), at7}) {
    ata->clearCalls();
    sim_diag::Result r = send(req);
    ASSERT_EQ(Outcome::kReply, r.outcome);
    EXPECT_EQ(atReply(""), r.reply);
    EXPECT_EQ(9u, r.reply.size());
    auto calls = ata->callsAt(kMetaCtr);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(std::vector<std::string>{""}, calls[0].args);
  }
}

TEST_F(AtNv, ShortCustomNvRequestsAreBadParameters) {
  android::sp<FakeCustomNv> nv = new FakeCustomNv;
  nv->registerAsService();
  // Cut from 14 bytes to 13, the request loses the last byte of its size field, the closest a
  // request can come to being complete.
  Packet nv13 = nvRequest(0, 1, 2, 3, 4);
  nv13.resize(13);
  for (const Packet& req : {header(253), nv13}) {
    sim_diag::Result r = send(req);
    ASSERT_EQ(Outcome::kReply, r.outcome);
    EXPECT_EQ(errorReply(20, req), r.reply);
  }
  // The length is checked before the service is asked, so a refused request leaves no trace there.
  EXPECT_TRUE(nv->calls().empty());
}

TEST_F(AtNv, TextIsReadWithinTheRequest) {
  // Called directly with a buffer of exactly the request's bytes: a read past
  // the end would be caught by the address checker.
  android::sp<FakeFactoryAta> ata = new FakeFactoryAta;
  ata->registerAsService();
  const Packet req = atRequest("AT+NOEND", false);
  // The copy holds 8 leading bytes and 8 of text with nothing behind them, and gives the handler
  // the writable pointer it takes.
  std::vector<uint8_t> exact(req.begin(), req.end());
  auto* rsp = static_cast<uint8_t*>(
      qen_diag_to_atcmd_func(exact.data(), static_cast<uint16_t>(exact.size())));
  ASSERT_NE(nullptr, rsp);
  auto calls = ata->callsAt(kMetaCtr);
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(std::vector<std::string>{"AT+NOEND"}, calls[0].args);
}

// The status follows the service's verdict, while the data is whatever the service handed back. A
// failed read still carries its bytes, and 7 bytes returned for a request of 3 all travel.
TEST_F(AtNv, CustomNvRead) {
  android::sp<FakeCustomNv> nv = new FakeCustomNv;
  nv->registerAsService();
  const struct Case {
    const char* what;
    Packet bytes;
    bool ok;
    uint8_t status;
  } cases[] = {
      {"read", {7, 8, 9}, true, 0},
      {"sized by what came back", {1, 2, 3, 4, 5, 6, 7}, true, 0},
      {"failed read without data", {}, false, 1},
      {"failed read with data", {5}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nv->clearCalls();
    nv->answer(kGetData).bytes = c.bytes;
    nv->answer(kGetData).ok = c.ok;
    // The two bytes of the id differ, so a swapped byte order would show: 0x0102 must arrive as
    // 258, not 513.
    sim_diag::Result r = send(nvRequest(0, 4, 0x0102, 0x10, 3));
    ASSERT_EQ(Outcome::kReply, r.outcome);
    EXPECT_EQ(nvReply(c.status, c.bytes, true), r.reply);
    auto calls = nv->callsAt(kGetData);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ((std::vector<std::string>{"4", "258", "16", "3"}), calls[0].args);
  }
}

TEST_F(AtNv, CustomNvReadThatCannotTravelWholeFails) {
  android::sp<FakeCustomNv> nv = new FakeCustomNv;
  nv->registerAsService();
  // Stays true for both reads, so the failure of the second can only come from its size.
  nv->answer(kGetData).ok = true;
  // The largest read that fits a 16-bit reply length, and one byte more.
  nv->answer(kGetData).bytes = Packet(0xFFFF - 6, 0xAB);
  sim_diag::Result r = send(nvRequest(0, 4, 1, 0, 0xFFFF));
  ASSERT_EQ(Outcome::kReply, r.outcome);
  EXPECT_EQ(nvReply(0, Packet(0xFFFF - 6, 0xAB), true), r.reply);
  // 65530 data bytes plus 6 others make 65536, one too many. The read then fails with no data at
  // all, where a long AT answer is cut instead.
  nv->answer(kGetData).bytes = Packet(0xFFFF - 5, 0xAB);
  r = send(nvRequest(0, 4, 1, 0, 0xFFFF));
  ASSERT_EQ(Outcome::kReply, r.outcome);
  EXPECT_EQ(nvReply(1, {}, true), r.reply);
}

TEST_F(AtNv, CustomNvWrite) {
  android::sp<FakeCustomNv> nv = new FakeCustomNv;
  nv->registerAsService();
  const struct Case {
    const char* what;
    Packet req;
    bool serviceOk;
    // The bytes the service must receive, as decimal text with commas. The size field decides how
    // many: three bytes sent with size 2 arrive as "1,2".
    std::string data;
    uint8_t status;
  } cases[] = {
      {"write", nvRequest(1, 2, 7, 5, 3, {1, 2, 3}), true, "1,2,3", 0},
      {"bytes past size are not written", nvRequest(1, 2, 7, 5, 2, {1, 2, 3}), true, "1,2", 0},
      {"empty write", nvRequest(1, 2, 7, 5, 0), true, "", 0},
      {"service refuses", nvRequest(1, 2, 7, 5, 1, {9}), false, "9", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nv->clearCalls();
    nv->answer(kSetData).b = c.serviceOk;
    sim_diag::Result r = send(c.req);
    ASSERT_EQ(Outcome::kReply, r.outcome);
    EXPECT_EQ(nvReply(c.status, {}, false), r.reply);
    auto calls = nv->callsAt(kSetData);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ((std::vector<std::string>{"2", "7", "5", c.data}), calls[0].args);
  }
}

TEST_F(AtNv, CustomNvWritePastTheRequestIsRefused) {
  android::sp<FakeCustomNv> nv = new FakeCustomNv;
  nv->registerAsService();
  // The first size claims one byte more than the request carries, the second the largest value
  // with no data at all. Neither may be trimmed to what is there, as nothing must reach the
  // service.
  for (const Packet& req : {nvRequest(1, 2, 7, 5, 4, {1, 2, 3}), nvRequest(1, 2, 7, 5, 0xFFFF)}) {
    sim_diag::Result r = send(req);
    ASSERT_EQ(Outcome::kReply, r.outcome);
    EXPECT_EQ(errorReply(20, req), r.reply);
  }
  EXPECT_TRUE(nv->calls().empty());
}

// Opt 0 reads and 1 writes. Other values are met with silence rather than an error packet, and the
// service is not called.
TEST_F(AtNv, CustomNvOtherOpsGetNoReply) {
  android::sp<FakeCustomNv> nv = new FakeCustomNv;
  nv->registerAsService();
  for (uint8_t opt : {2, 0xFF}) {
    EXPECT_EQ(Outcome::kNoReply, send(nvRequest(opt, 0, 0, 0, 0)).outcome) << int(opt);
  }
  EXPECT_TRUE(nv->calls().empty());
}

// Status 1 stands for a missing service as well as for a refusal, and each reply keeps the shape
// of its operation: 6 bytes for the read, 5 for the write.
TEST_F(AtNv, CustomNvWithoutServiceFails) {
  sim_diag::Result read = send(nvRequest(0, 0, 1, 0, 4));
  ASSERT_EQ(Outcome::kReply, read.outcome);
  EXPECT_EQ(nvReply(1, {}, true), read.reply);
  sim_diag::Result write = send(nvRequest(1, 0, 1, 0, 1, {3}));
  ASSERT_EQ(Outcome::kReply, write.outcome);
  EXPECT_EQ(nvReply(1, {}, false), write.reply);
}

TEST_F(AtNv, NoReplyBufferMeansNoReply) {
  android::sp<FakeCustomNv> nv = new FakeCustomNv;
  nv->registerAsService();
  // Armed anew before each request. Both would otherwise be answered, the AT one with the empty
  // reply since no AT service is registered here, so silence shows the failed allocation.
  sim_diag::failNextAlloc(1);
  EXPECT_EQ(Outcome::kNoReply, send(nvRequest(0, 0, 1, 0, 4)).outcome);
  sim_diag::failNextAlloc(1);
  EXPECT_EQ(Outcome::kNoReply, send(atRequest("AT")).outcome);
}

}  // namespace
