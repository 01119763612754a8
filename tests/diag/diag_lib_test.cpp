// The diag library stand-in as its clients rely on it: subsystem tables,
// dispatch on the library's threads, library-owned replies, error replies.
#include <diag_lsm.h>
#include <diagpkt.h>
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "control/diag_control.h"

namespace {

using sim_diag::Outcome;
using sim_diag::Packet;

// Each handler answers a 6-byte reply whose byte 4 names it.
void* replyNamed(uint8_t name, uint16_t code) {
  uint8_t* r = static_cast<uint8_t*>(diagpkt_subsys_alloc(11, code, 6));
  // The allocator can be told to fail; a null result is then passed on as "no reply".
  if (r != nullptr) r[4] = name;
  return r;
}
uint16_t codeOf(void* req) {
  uint8_t* p = static_cast<uint8_t*>(req);
  // The command code lies in bytes 2 and 3, low byte first: 0x34 0x01 reads as 0x0134.
  return static_cast<uint16_t>(p[2] | (p[3] << 8));
}
void* handlerA(void* req, uint16_t) { return replyNamed('A', codeOf(req)); }
void* handlerB(void* req, uint16_t) { return replyNamed('B', codeOf(req)); }
void* handlerC(void* req, uint16_t) { return replyNamed('C', codeOf(req)); }
void* handlerShadowed(void* req, uint16_t) { return replyNamed('S', codeOf(req)); }

// Each row gives the first and last code of a range, both included, and its handler. Code 252
// falls into both rows of the second table, so handlerShadowed should never answer.
const diagpkt_table_row kFirstRows[] = {{52, 52, handlerA}, {54, 60, handlerB}};
const diagpkt_table_row kSecondRows[] = {{251, 253, handlerC}, {252, 252, handlerShadowed}};
// The fourth value is the row count and has to match the array, since the pointer carries no
// length.
const diagpkt_table kFirst = {0, DIAGPKT_SUBSYS_TABLE_CODE, 11, 2, 0, kFirstRows};
const diagpkt_table kSecond = {0, DIAGPKT_SUBSYS_TABLE_CODE, 11, 2, 0, kSecondRows};

Packet subsysRequest(uint8_t subsys, uint16_t code, size_t extra = 2) {
  // With the default two extra bytes, code 52 for subsystem 11 becomes 75 11 52 0 0xA0 0xA1.
  Packet p = {75, subsys, static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8)};
  for (size_t i = 0; i < extra; i++) p.push_back(static_cast<uint8_t>(0xA0 + i));
  return p;
}

Packet badCommand(const Packet& req) {
  // The error reply is one byte longer than the request: 19, then the request unchanged. An empty
  // request gives the single byte 19.
  Packet r(req.size() + 1);
  r[0] = 19;
  std::copy(req.begin(), req.end(), r.begin() + 1);
  return r;
}

TEST(DiagDispatch, RequestReachesTheRowWhoseRangeHoldsItsCode) {
  diagpkt_tbl_reg(&kFirst);
  diagpkt_tbl_reg(&kSecond);
  struct Case {
    Packet req;
    int handler;  // 0: no row, error reply 19
  } cases[] = {
      {subsysRequest(11, 52), 'A'},
      {subsysRequest(11, 54), 'B'},   // first of a range
      {subsysRequest(11, 60), 'B'},   // last of a range
      {subsysRequest(11, 57), 'B'},
      {subsysRequest(11, 252), 'C'},  // the first registered row wins
      {subsysRequest(11, 53), 0},
      {subsysRequest(11, 61), 0},
      {subsysRequest(11, 0x0134), 0},  // 52 in the low byte only
      {subsysRequest(12, 52), 0},      // another subsystem
      {{38, 11, 52, 0}, 0},            // not a subsystem command
      {{75, 11, 52}, 0},               // too short for a command code
      {{}, 0},
  };
  for (const Case& c : cases) {
    sim_diag::Result r = sim_diag::request(c.req);
    ASSERT_EQ(r.outcome, Outcome::kReply);
    if (c.handler == 0) {
      // Without a matching row the library answers by itself and echoes the request, even when
      // that is too short to hold a code.
      EXPECT_EQ(r.reply, badCommand(c.req));
    } else {
      ASSERT_EQ(r.reply.size(), 6u);
      EXPECT_EQ(r.reply[4], c.handler) << "code " << (c.req[2] | (c.req[3] << 8));
      // The allocator's subsystem header carries the request's code.
      EXPECT_EQ(Packet(r.reply.begin(), r.reply.begin() + 4), Packet(c.req.begin(), c.req.begin() + 4));
    }
  }
}

TEST(DiagDispatch, TableOfAnotherCommandCodeIsNotServed) {
  // Uses the same rows and subsystem as kFirst but command code 38, so a request starting with 75
  // must not reach handlerA.
  const diagpkt_table plain = {0, 38, 11, 2, 0, kFirstRows};
  diagpkt_tbl_reg(&plain);
  // Registering a null table must be harmless.
  diagpkt_tbl_reg(nullptr);
  Packet req = subsysRequest(11, 52);
  EXPECT_EQ(sim_diag::request(req).reply, badCommand(req));
}

TEST(DiagDispatch, RowsAreCopiedAtRegistration) {
  {
    diagpkt_table_row rows[] = {{70, 70, handlerA}};
    diagpkt_table t = {0, DIAGPKT_SUBSYS_TABLE_CODE, 11, 1, 0, rows};
    diagpkt_tbl_reg(&t);
    // Changing the rows after registration, and leaving their scope before the request, shows that
    // the library does not go back to the caller's array.
    rows[0].first_code = rows[0].last_code = 71;
  }
  EXPECT_EQ(sim_diag::request(subsysRequest(11, 70)).reply[4], 'A');
}

// Filled in on the library's thread and read by the test after request() has returned with the
// reply.
std::thread::id g_handlerThread;
uint16_t g_seenLen;
Packet g_seenReq;
void* recordingHandler(void* req, uint16_t len) {
  g_handlerThread = std::this_thread::get_id();
  g_seenLen = len;
  // The copy is taken before byte 4 is overwritten, so it shows the request as it arrived.
  g_seenReq.assign(static_cast<uint8_t*>(req), static_cast<uint8_t*>(req) + len);
  // Refusals write into the request and echo it.
  static_cast<uint8_t*>(req)[4] = 3;
  return diagpkt_err_rsp(20, req, len);
}

TEST(DiagDispatch, HandlerRunsOnALibraryThreadWithAWritableCopy) {
  const diagpkt_table_row rows[] = {{80, 80, recordingHandler}};
  const diagpkt_table t = {0, DIAGPKT_SUBSYS_TABLE_CODE, 11, 1, 0, rows};
  diagpkt_tbl_reg(&t);
  Packet req = subsysRequest(11, 80, 5);
  sim_diag::Result r = sim_diag::request(req);
  ASSERT_EQ(r.outcome, Outcome::kReply);
  EXPECT_NE(g_handlerThread, std::this_thread::get_id());
  EXPECT_EQ(g_seenLen, req.size());
  EXPECT_EQ(g_seenReq, req);
  Packet expected(req.size() + 1);
  expected[0] = 20;
  std::copy(req.begin(), req.end(), expected.begin() + 1);
  // The error code in front moves everything up by one, so the handler's change to byte 4 appears
  // at index 5. The 9-byte request makes a 10-byte reply.
  expected[1 + 4] = 3;
  EXPECT_EQ(r.reply, expected);
}

// Handlers of different rows run at the same time: the first waits for the
// second to have run.
std::mutex g_mu;
std::condition_variable g_cv;
bool g_secondRan = false;
void* waitsForSecond(void* req, uint16_t) {
  // wait_for releases the lock while it waits, which lets second() set the flag. The predicate
  // also covers a notification sent before the wait began. If requests were served one at a time,
  // the wait would end after 5 seconds with no reply.
  std::unique_lock<std::mutex> lock(g_mu);
  bool ran = g_cv.wait_for(lock, std::chrono::seconds(5), [] { return g_secondRan; });
  return ran ? replyNamed('W', codeOf(req)) : nullptr;
}
void* second(void* req, uint16_t) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_secondRan = true;
  g_cv.notify_all();
  return replyNamed('2', codeOf(req));
}

TEST(DiagDispatch, HandlersOfDifferentRowsRunConcurrently) {
  const diagpkt_table_row rows[] = {{90, 90, waitsForSecond}, {91, 91, second}};
  const diagpkt_table t = {0, DIAGPKT_SUBSYS_TABLE_CODE, 11, 2, 0, rows};
  diagpkt_tbl_reg(&t);
  sim_diag::Result first{Outcome::kTimeout, {}};
  // The 10-second limit is longer than the handler's 5-second wait, so a library that runs
  // handlers in turn shows up as a missing reply and not as a timeout.
  std::thread station([&] { first = sim_diag::request(subsysRequest(11, 90), 10000); });
  // Gives the first request time to reach its handler before the second one is sent.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(sim_diag::request(subsysRequest(11, 91)).reply[4], '2');
  station.join();
  ASSERT_EQ(first.outcome, Outcome::kReply);
  EXPECT_EQ(first.reply[4], 'W');
}

// Guards the set below, since the handler may run on more than one library thread.
std::mutex g_threadsLock;
std::set<std::thread::id> g_threads;
void* recordsItsThread(void* req, uint16_t) {
  {
    std::lock_guard<std::mutex> hold(g_threadsLock);
    g_threads.insert(std::this_thread::get_id());
  }
  return replyNamed('T', codeOf(req));
}

TEST(DiagDispatch, RequestsOneAfterAnotherReuseTheLibraryThreads) {
  const diagpkt_table_row rows[] = {{92, 92, recordsItsThread}};
  const diagpkt_table t = {0, DIAGPKT_SUBSYS_TABLE_CODE, 11, 1, 0, rows};
  diagpkt_tbl_reg(&t);
  for (int i = 0; i < 200; i++) {
    ASSERT_EQ(sim_diag::request(subsysRequest(11, 92)).reply[4], 'T') << i;
  }
  std::lock_guard<std::mutex> hold(g_threadsLock);
  // 200 requests sent one after another may use two threads at most; a new thread for each request
  // would fail here.
  EXPECT_LE(g_threads.size(), 2u);
}

TEST(DiagConnection, SentPacketsKeepTheLatest1024) {
  // Drops whatever was recorded earlier, so the count below covers this test's packets alone.
  sim_diag::clearSentPackets();
  for (int i = 0; i < 1030; i++) {
    // The counter is stored low byte first, so each packet can be recognised: 1029 is 0x0405 and
    // becomes 5, 4.
    unsigned char packet[3] = {75, static_cast<unsigned char>(i & 0xFF),
                               static_cast<unsigned char>(i >> 8)};
    ASSERT_EQ(diag_callback_send_data(0, packet, sizeof(packet)), 0);
  }
  std::vector<Packet> sent = sim_diag::sentPackets();
  ASSERT_EQ(sent.size(), 1024u);
  // 1030 packets less the 1024 kept means that numbers 0 to 5 were dropped, so the oldest one left
  // is number 6.
  EXPECT_EQ(sent.front(), (Packet{75, 6, 0}));
  EXPECT_EQ(sent.back(), (Packet{75, 1029 & 0xFF, 1029 >> 8}));
  sim_diag::clearSentPackets();
}

// Static storage that never came from the packet allocator, so freeing it would be an error.
uint8_t g_foreign[8];
void* noReply(void*, uint16_t) { return nullptr; }
void* foreignPointer(void*, uint16_t) { return g_foreign; }
void* discardsABuffer(void* req, uint16_t len) {
  diagpkt_subsys_alloc(11, 102, 40);  // released by the library
  return diagpkt_err_rsp(19, req, len);
}
void* slow(void* req, uint16_t) {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return replyNamed('L', codeOf(req));
}

TEST(DiagDispatch, OutcomesOfAHandler) {
  const diagpkt_table_row rows[] = {
      {100, 100, noReply}, {101, 101, foreignPointer}, {102, 102, discardsABuffer}, {103, 103, slow}};
  const diagpkt_table t = {0, DIAGPKT_SUBSYS_TABLE_CODE, 11, 4, 0, rows};
  diagpkt_tbl_reg(&t);
  struct Case {
    uint16_t code;
    int timeoutMs;
    Outcome outcome;
    size_t replyLen;
  } cases[] = {
      {100, 2000, Outcome::kNoReply, 0},
      {101, 2000, Outcome::kNoReply, 0},  // not the library's packet: not sent, not freed
      {102, 2000, Outcome::kReply, 1 + 6},
      {103, 20, Outcome::kTimeout, 0},
  };
  for (const Case& c : cases) {
    sim_diag::Result r = sim_diag::request(subsysRequest(11, c.code), c.timeoutMs);
    EXPECT_EQ(r.outcome, c.outcome) << c.code;
    EXPECT_EQ(r.reply.size(), c.replyLen) << c.code;
  }
  // One byte more than a 16-bit length can express, so the request is refused for its size.
  EXPECT_EQ(sim_diag::request(Packet(65536, 0)).outcome, Outcome::kTooLong);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // let the slow handler end
}

TEST(DiagPackets, SubsystemAllocatorWritesTheHeaderAndZeroFills) {
  // The code is written low byte first, so 0x1234 becomes 0x34, 0x12 after the command and
  // subsystem bytes.
  uint8_t* p = static_cast<uint8_t*>(diagpkt_subsys_alloc(11, 0x1234, 20));
  ASSERT_NE(p, nullptr);
  const uint8_t header[] = {75, 11, 0x34, 0x12};
  EXPECT_EQ(memcmp(p, header, 4), 0);
  for (int i = 4; i < 20; i++) EXPECT_EQ(p[i], 0) << i;

  // Three bytes cannot hold the 4-byte header, and 65536 is past the 16-bit limit; both give null.
  EXPECT_EQ(diagpkt_subsys_alloc(11, 251, 3), nullptr);
  EXPECT_EQ(diagpkt_subsys_alloc(11, 251, 65536), nullptr);
  // Exactly the next two allocations fail, and the third works again without a reset.
  sim_diag::failNextAlloc(2);
  EXPECT_EQ(diagpkt_subsys_alloc(11, 251, 20), nullptr);
  EXPECT_EQ(diagpkt_subsys_alloc(11, 251, 20), nullptr);
  p = static_cast<uint8_t*>(diagpkt_subsys_alloc(11, 251, 20));
  EXPECT_NE(p, nullptr);
}

TEST(DiagPackets, ErrorReplyIsTheCodeThenTheRequest) {
  const uint8_t req[] = {75, 11, 251, 0, 2, 0};
  struct Case {
    uint8_t code;
    const void* req;
    uint16_t len;
    Packet reply;
  } cases[] = {
      {20, req, 6, {20, 75, 11, 251, 0, 2, 0}},
      {19, req, 3, {19, 75, 11, 251}},
      {20, nullptr, 6, {20}},
      {19, req, 0, {19}},
  };
  for (const Case& c : cases) {
    uint8_t* p = static_cast<uint8_t*>(diagpkt_err_rsp(c.code, c.req, c.len));
    ASSERT_NE(p, nullptr);
    // The pointer carries no length, so the expected size decides how many bytes are compared. A
    // null request yields the code alone, even with a length of 6.
    EXPECT_EQ(Packet(p, p + c.reply.size()), c.reply);
  }
}

TEST(DiagConnection, InitFailsAsOftenAsAsked) {
  // The two failures are used up by the first two calls. The third connects, and the call count
  // includes the failed attempts.
  sim_diag::failInit(2);
  EXPECT_FALSE(Diag_LSM_Init(nullptr));
  EXPECT_FALSE(sim_diag::connected());
  EXPECT_FALSE(Diag_LSM_Init(nullptr));
  EXPECT_TRUE(Diag_LSM_Init(nullptr));
  EXPECT_TRUE(sim_diag::connected());
  EXPECT_EQ(sim_diag::initCalls(), 3);
}

TEST(DiagConnection, LoggingModesAreRecordedInOrder) {
  diag_switch_logging(DIAG_MODE_CALLBACK, nullptr);
  diag_switch_logging(DIAG_MODE_USB, nullptr);
  EXPECT_EQ(sim_diag::loggingModes(), (std::vector<int>{6, 1}));
}

}  // namespace
