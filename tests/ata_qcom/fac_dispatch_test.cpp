// Diag command 251: the dispatcher's checks and error numbers, the
// two-level table, the error texts and the reply pattern of the handlers.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "ata/ataFactoryComm.h"
#include "ata_qcom/diag_fac_handlers.h"
#include "ata_qcom/qen_diag_fac.h"
#include "control/diag_control.h"
#include "diag_packets.h"

using diag_test::errorReply;
using diag_test::facRequest;
using diag_test::Packet;
using diag_test::withError;
using sim_diag::Outcome;

// Group 19's one row is served by the handler here, so that the
// dispatcher's hand-over and the shared reply pattern can be watched: it
// records what it was given and answers with the pattern. Every other row
// keeps the library's handler.
namespace probe {
// Guards `seen` and `calls`, which the handler writes. The tests read them only after the reply is
// back.
std::mutex lock;
Packet seen;
// SetUp does not reset this count. The checks for 0 and 1 hold as long as no earlier test in the
// same process has reached the handler.
int calls = 0;
// Twenty bytes are the 16-byte header, the result and 3 zeros.
unsigned rspLen = 20;
// The shortest request accepted: the 16-byte header and one payload byte. A test that changes it
// must put it back.
size_t need = 17;

void* watch(const char* func, void* req_pkt, uint16_t pkt_len) {
  {
    std::lock_guard<std::mutex> guard(lock);
    ++calls;
    const auto* p = static_cast<const uint8_t*>(req_pkt);
    seen.assign(p, p + (p != nullptr ? pkt_len : 0));
  }
  void* refusal = nullptr;
  uint8_t* rsp = qendiag_fac_rsp_begin(func, req_pkt, pkt_len, rspLen, need, kFacResult, &refusal);
  if (rsp == nullptr) return refusal;
  return qendiag_fac_rsp_end(func, rsp, kFacResult);
}

void* handler(void* req_pkt, uint16_t pkt_len) {
  return watch("qendiag_fac_check_valtor_dual_verify_result", req_pkt, pkt_len);
}

const bool replaced = (replace_fac_handler(19, 0, &handler), true);
}  // namespace probe

namespace {

// Takes a copy, so the caller's packet keeps its length. Cutting to 16 leaves the complete header
// and no payload.
Packet truncated(Packet p, size_t length) {
  p.resize(length);
  return p;
}

class FacDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before the log is cleared, so whatever the set-up logs cannot satisfy a test's log
    // check.
    ataFactoryComm::instantiate();
    sim_log::clear();
  }

  static Packet replyTo(const Packet& req) {
    sim_diag::Result r = sim_diag::request(req);
    // An expectation and not an assertion, because the function still has to return a packet for
    // the caller to compare.
    EXPECT_EQ(Outcome::kReply, r.outcome);
    return r.reply;
  }
};

TEST_F(FacDispatch, RefusalsCarryTheirErrorNumber) {
  const Packet shortBody = truncated(facRequest(0, 0), 16);
  // The error field is bytes 4 and 5, so 5 bytes cannot hold it and the request is echoed
  // unchanged. `withError` would lengthen it to 6 bytes.
  const Packet tiny = truncated(facRequest(0, 0), 5);
  const Packet bare = diag_test::header(251);
  // The reply is the code followed by `echoed`. Length faults give code 20, a wrong type, group or
  // sub-command 19. An unlisted sub-command leaves the error field at 0, so only the code shows
  // that refusal.
  const struct Case {
    const char* what;
    Packet req;
    uint8_t code;      // the diag error reply
    Packet echoed;     // the request as the reply echoes it
  } cases[] = {
      {"header alone", shortBody, 20, withError(shortBody, 2)},
      {"too short to hold the error field", tiny, 20, tiny},
      {"subsystem header only", bare, 20, bare},
      {"type query", facRequest(0, 0, 1), 19, withError(facRequest(0, 0, 1), 13)},
      {"type 0xff", facRequest(19, 0, 0xFF), 19, withError(facRequest(19, 0, 0xFF), 13)},
      {"group 21", facRequest(21, 0), 19, withError(facRequest(21, 0), 8)},
      {"group 0xffff", facRequest(0xFFFF, 0), 19, withError(facRequest(0xFFFF, 0), 8)},
      {"group 13 sub 7", facRequest(13, 7), 19, facRequest(13, 7)},
      {"group 0 sub 33", facRequest(0, 33), 19, facRequest(0, 33)},
      {"group 14 sub 1", facRequest(14, 1), 19, facRequest(14, 1)},
      {"group 19 sub 1 << 31", facRequest(19, 1u << 31), 19, facRequest(19, 1u << 31)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorReply(c.code, c.echoed), replyTo(c.req));
  }
  // Two of the cases name group 19, so this also shows that a wrong type or sub-command is stopped
  // before the handler runs.
  EXPECT_EQ(0, probe::calls);
}

TEST_F(FacDispatch, RefusedGroupsAreNeverLookedUp) {
  // These numbers lie inside the table's range but are not served. They get error 11, whereas a
  // group past the end, such as 21, gets 8.
  for (uint16_t group : {1, 5, 7, 8, 10, 11, 16, 17, 20}) {
    SCOPED_TRACE(group);
    const Packet req = facRequest(group, 0);
    EXPECT_EQ(errorReply(19, withError(req, 11)), replyTo(req));
  }
  // Starts as OK so that the change to DIAG_FAC_NEED_JUMP must come from the call.
  DIAG_FAC_ERROR_TYPE error = DIAG_FAC_OK;
  EXPECT_EQ(nullptr, qendiag_fac_cmd_legality(5, 0, &error));
  EXPECT_EQ(DIAG_FAC_NEED_JUMP, error);
  EXPECT_TRUE(sim_log::logged("qendiag_fac_cmd_legality", "[qendiag_fac]:  need to jump [5] , failure !  error_no[11]## need jump to "
                     "this table ! \n\n"));
}

TEST_F(FacDispatch, RefusalsAreLoggedWithTheirNumber) {
  replyTo(truncated(facRequest(0, 0), 16));
  EXPECT_TRUE(sim_log::logged("qen_diag_fac", "req len is less than reused_header length !  error_no[2] The req_pkg : "
                     "length less than reused_header failure ! \n\n"));
  replyTo(facRequest(0, 0, 1));
  EXPECT_TRUE(sim_log::logged("qen_diag_fac", "neither execute nor query ! error_no[13]## neither execute nor query "
                     "failure !\n \n"));
  // A refused request ends with this line. A served one ends with "end ! ", which the hand-over
  // test looks for.
  EXPECT_TRUE(sim_log::logged("qen_diag_fac", "end !!! \n"));
  // A group out of range is logged twice with number 8, once by the lookup and once by the
  // dispatcher, which gets the number through the error pointer.
  replyTo(facRequest(21, 3));
  EXPECT_TRUE(sim_log::logged("qendiag_fac_cmd_legality", "[qendiag_fac]:  more than MAX , failure !  error_no[8]## level_1 CMD "
                     "beyond ! \n\n"));
  EXPECT_TRUE(sim_log::logged("qen_diag_fac", "qendiag_fac_cmd is badly ! error_no[8] \n"));
  // The lookup does not set an error for an unlisted sub-command, so the dispatcher logs number 0
  // although it refuses the request.
  replyTo(facRequest(13, 7));
  EXPECT_TRUE(sim_log::logged("qendiag_fac_cmd_legality", "subcmd:7 is nonsupport."));
  EXPECT_TRUE(sim_log::logged("qen_diag_fac", "qendiag_fac_cmd is badly ! error_no[0] \n"));
}

TEST_F(FacDispatch, NullRequestIsABadParameter) {
  // Called directly with a null pointer, since a request sent as a packet always has bytes. Only
  // the code is checked, as there is nothing to echo.
  auto* rsp = static_cast<uint8_t*>(qen_diag_fac(nullptr, 20));
  ASSERT_NE(nullptr, rsp);
  EXPECT_EQ(20, rsp[0]);
  EXPECT_TRUE(sim_log::logged("qen_diag_fac", "req_pkt is NULL ! error_no[1] The request package : NULL parament "
                     "failure ! \n\n"));
}

TEST_F(FacDispatch, RowHandlerGetsTheRequestAndItsReplyGoesOut) {
  const Packet req = facRequest(19, 0, 0, {0xAA, 0xBB});
  const Packet reply = replyTo(req);
  EXPECT_EQ(1, probe::calls);
  // Header and payload must arrive whole: 16 bytes and then 0xAA and 0xBB. Neither payload byte
  // may turn up in the reply.
  EXPECT_EQ(req, probe::seen);
  // Header kept, error 0, group/sub-command/type copied, result preset to 1.
  Packet expected = facRequest(19, 0, 0, {1, 0, 0, 0});
  EXPECT_EQ(expected, reply);
  EXPECT_TRUE(sim_log::logged("qendiag_fac_check_valtor_dual_verify_result", "[qendiag_fac]: begin ! \n"));
  EXPECT_TRUE(sim_log::logged("qendiag_fac_check_valtor_dual_verify_result", "[qendiag_fac]: end !\n"));
  EXPECT_TRUE(sim_log::logged("qen_diag_fac", "end ! \n"));
}

TEST_F(FacDispatch, ReplyPatternRefusals) {
  // The handler reads 4 payload bytes: a request with 1 is refused with 3.
  probe::need = 20;
  // One payload byte makes 17 bytes against the 20 needed, which gives error 3.
  const Packet shortReq = facRequest(19, 0, 0, {9});
  EXPECT_EQ(errorReply(20, withError(shortReq, 3)), replyTo(shortReq));
  EXPECT_TRUE(sim_log::logged("qendiag_fac_check_valtor_dual_verify_result", "[qendiag_fac]: request of 17 bytes, 20 needed ! error_no[3] The request "
                     "package : length failure ! \n\n"));

  // Back to 17 before the next step, as the length refusal would otherwise come ahead of the
  // allocation. Later tests need this value too.
  probe::need = 17;
  // The reply's allocation fails, yet the caller must still get an error reply, with number 4 in
  // the echoed request.
  sim_diag::failNextAlloc(1);
  const Packet req = facRequest(19, 0);
  EXPECT_EQ(errorReply(20, withError(req, 4)), replyTo(req));
  EXPECT_TRUE(sim_log::logged("qendiag_fac_check_valtor_dual_verify_result", "[qendiag_fac]:allocate memory for rsp_pkt failed!\n"));

  void* refusal = nullptr;
  EXPECT_EQ(nullptr, qendiag_fac_rsp_begin("h", nullptr, 17, 20, 17, kFacResult, &refusal));
  // The null return alone does not say that a reply exists. For a null request too, the refusal
  // must be filled in, with code 20 in its first byte.
  ASSERT_NE(nullptr, refusal);
  EXPECT_EQ(20, *static_cast<uint8_t*>(refusal));
}

// Every row the groups list, and the first sub-command past each group.
const struct GroupRows {
  uint16_t group;
  std::vector<uint32_t> subs;
  // The lowest sub-command without a row, which can be a gap: group 13 has a row 9 but none for 7,
  // and group 14 has 2 but not 1.
  uint32_t firstMissing;
} kGroups[] = {
    {0, {}, 33},
    {2, {0, 1, 2, 3, 4, 5}, 6},
    {3, {0, 1, 2, 3}, 4},
    {4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10},
    {6, {0, 1, 2, 3, 4, 5, 6}, 7},
    {9, {0, 1, 2, 3, 4, 5}, 6},
    {12, {0, 1, 2, 3, 4}, 5},
    {13, {0, 1, 2, 3, 4, 5, 6, 9}, 7},
    {14, {0, 2}, 1},
    {15, {0, 1, 2}, 3},
    {18, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10},
    {19, {0}, 1},
};

TEST_F(FacDispatch, TableServesEveryListedRow) {
  for (const GroupRows& g : kGroups) {
    std::vector<uint32_t> subs = g.subs;
    if (g.group == 0) {
      for (uint32_t s = 0; s <= 32; ++s) subs.push_back(s);
    }
    for (uint32_t sub : subs) {
      SCOPED_TRACE(testing::Message() << g.group << "/" << sub);
      DIAG_FAC_ERROR_TYPE error = DIAG_FAC_OK;
      const diag_fac_cmd_t* row = qendiag_fac_cmd_legality(g.group, sub, &error);
      ASSERT_NE(nullptr, row);
      EXPECT_EQ(sub, row->sub_cmd);
      EXPECT_EQ(0, row->reserved);
      EXPECT_EQ(1, row->support);
      EXPECT_NE(nullptr, row->handler);
      EXPECT_EQ(DIAG_FAC_OK, error);
    }
    DIAG_FAC_ERROR_TYPE error = DIAG_FAC_OK;
    EXPECT_EQ(nullptr, qendiag_fac_cmd_legality(g.group, g.firstMissing, &error)) << g.group;
    EXPECT_EQ(DIAG_FAC_OK, error);
  }
  EXPECT_EQ(nullptr, qendiag_fac_cmd_legality(0, 0, nullptr));
  EXPECT_TRUE(sim_log::logged("qendiag_fac_cmd_legality", "[qendiag_fac]: parament NULL ! \n"));
}

// What each row of the group lists must point at: its own handler.
#define LISTED_ROW(sub, name) {group, sub, &name, #name},
#define LISTED_WORD_ROW(sub, name, shape, rsp_len, words) LISTED_ROW(sub, name)
#define LISTED_GROUP(code)                    \
  {                                           \
    constexpr uint16_t group = code;          \
    const ListedRow rows[] = {FAC_GROUP_##code(LISTED_ROW, LISTED_WORD_ROW)}; \
    for (const ListedRow& r : rows) listed.push_back(r); \
  }

// The order of the fields must match the initializer in `LISTED_ROW`.
struct ListedRow {
  uint16_t group;
  uint32_t sub;
  diag_fac_handler handler;
  const char* name;
};

std::vector<ListedRow> listedRows() {
  std::vector<ListedRow> listed;
  FAC_GROUPS(LISTED_GROUP)
  return listed;
}

TEST_F(FacDispatch, EveryRowPointsAtItsListedHandler) {
  const std::vector<ListedRow> rows = listedRows();
  // The loop below checks only the rows it is given, so a row dropped from the lists would go
  // unnoticed without this count.
  EXPECT_EQ(95u, rows.size());  // 33 + 6 + 4 + 10 + 7 + 6 + 5 + 8 + 2 + 3 + 10 + 1
  for (const ListedRow& r : rows) {
    SCOPED_TRACE(testing::Message() << r.group << "/" << r.sub << " " << r.name);
    DIAG_FAC_ERROR_TYPE error = DIAG_FAC_OK;
    const diag_fac_cmd_t* row = qendiag_fac_cmd_legality(r.group, r.sub, &error);
    ASSERT_NE(nullptr, row);
    // Compares addresses, so a row that points at another group's handler fails even if that
    // handler has the same signature.
    EXPECT_EQ(r.handler, row->handler);
  }
}

TEST_F(FacDispatch, TwoGoogleKeyRowsShareOneHandler) {
  DIAG_FAC_ERROR_TYPE error = DIAG_FAC_OK;
  const diag_fac_cmd_t* a = qendiag_fac_cmd_legality(0, 24, &error);
  const diag_fac_cmd_t* b = qendiag_fac_cmd_legality(0, 25, &error);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  // Two separate rows with one handler: the handler's address does not tell which of the two
  // sub-commands was asked for.
  EXPECT_NE(a, b);
  EXPECT_EQ(a->handler, b->handler);
  // The names come from the same lists as the addresses, so this pins which handler the lists give
  // for rows that are easy to mix up.
  for (const ListedRow& r : listedRows()) {
    if (r.group == 0 && (r.sub == 24 || r.sub == 25)) {
      EXPECT_STREQ("qendiag_fac_exec_write_googlekey", r.name);
    }
    if (r.group == 0 && r.sub == 31) {
      EXPECT_STREQ("qen_fac_sync", r.name);
    }
    if (r.group == 13 && r.sub == 9) {
      EXPECT_STREQ("qendiag_fac_sensor_pressure", r.name);
    }
  }
}

// The result has three values: 1 for support 1, 0 for support 0 and -1 for anything else. The last
// two share one error number, so only the result separates them.
TEST_F(FacDispatch, SupportCheck) {
  const struct {
    unsigned short support;
    int result;
    DIAG_FAC_ERROR_TYPE error;
  } cases[] = {
      {1, 1, DIAG_FAC_OK},
      {0, 0, DIAG_FAC_SUPPORT_FAIL},
      {2, -1, DIAG_FAC_SUPPORT_FAIL},
      {0xFFFF, -1, DIAG_FAC_SUPPORT_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.support);
    DIAG_FAC_ERROR_TYPE error = DIAG_FAC_OK;
    EXPECT_EQ(c.result, qendiag_fac_support(c.support, &error));
    EXPECT_EQ(c.error, error);
  }
  // Support 1 would pass, so -1 here is due to the null error pointer.
  EXPECT_EQ(-1, qendiag_fac_support(1, nullptr));
  EXPECT_TRUE(sim_log::logged("qendiag_fac_support", "[qendiag_fac]:  support byte failure ! error_no[12]## support byte "
                     "failure !\n\n"));
  EXPECT_TRUE(sim_log::logged("qendiag_fac_support", "[qendiag_fac]: beyond MAX ! \n"));
}

TEST_F(FacDispatch, ErrorTexts) {
  const char* kFailure = "[qendiag_fac_show_error_str] function failure ! \n";
  // Code 35 is the last with its own text. 36, 1000 and -1 lie on either side of the range and
  // must all get the failure text instead of a read outside the table.
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {0, "DIAG reused OK ! \n"},
      {3, "The request package : length failure ! \n"},
      {12, "support byte failure !\n"},
      {22, "operate file failure! \n"},
      {26, " update  failure!"},
      {35, "simlock reinit error ! \n"},
      {36, kFailure},
      {1000, kFailure},
      {-1, kFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The cast lets values that the enumeration does not name reach the function's range check.
    EXPECT_STREQ(c.text, qendiag_fac_show_error_str(static_cast<DIAG_FAC_ERROR_TYPE>(c.code)));
  }
  EXPECT_TRUE(sim_log::logged("qendiag_fac_show_error_str", "[qendiag_fac]: error_no more than MAX ! \n"));
}

}  // namespace
