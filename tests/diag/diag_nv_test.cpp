// The diag NV client against the stand-in modem on the callback channel.
#include "diag/diag_nv.h"

#include <diag_lsm.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "control/diag_control.h"
#include "control/log_capture.h"
#include "control/log_capture.h"

namespace {

using sim_diag::Packet;
using Clock = std::chrono::steady_clock;

Packet nvBody(uint8_t cmd, uint16_t item, const Packet& data) {
  return sim_diag::nvRequest(cmd, item, data);
}

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// Brings the library up before registering the callback, and clears the log last so that set-up
// lines cannot satisfy a test's log check. Tests can therefore count on exactly one registration
// at their start.
class DiagNv : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Diag_LSM_Init(nullptr));
    register_callback();
    sim_log::clear();
  }
};

TEST_F(DiagNv, RegistrationHandsTheCallbackItsContext) {
  EXPECT_EQ(sim_diag::callbackRegistrations(), 1);
  EXPECT_EQ(*static_cast<int*>(sim_diag::callbackContext()), 100);
}

TEST_F(DiagNv, ReadGetsTheReplyPacketUnescaped) {
  // Flag and escape bytes travel escaped; the caller sees them plain.
  Packet data = {0x7E, 0x31, 0x7D, 0x7D, 0x7E, 0x32};
  sim_diag::setNvItem(2497, data);
  // Six bytes longer than the 134 asked for and filled with 0xEE, so a write past the given length
  // shows. The 134 bytes are one command byte, two item bytes and 131 data bytes.
  unsigned char out[140];
  memset(out, 0xEE, sizeof(out));
  EXPECT_EQ(diag_nv_read(2497, out, 134), 0);
  EXPECT_EQ(Packet(out, out + 134), nvBody(38, 2497, data));
  EXPECT_EQ(out[134], 0xEE);  // never past the caller's length

  std::vector<Packet> sent = sim_diag::sentPackets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], nvBody(38, 2497, {}));
  // One transaction switches the logging mode to 6 and then to 1, so a lone pair means a single
  // transaction.
  EXPECT_EQ(sim_diag::loggingModes(), (std::vector<int>{6, 1}));
  EXPECT_TRUE(sim_log::logged("process_reply", "\n process_reply cmd id 38\n"));
  EXPECT_TRUE(sim_log::logged("process_diag_data", "process_diag_data, pending: 38"));
}

TEST_F(DiagNv, ShortCallerBufferTakesOnlyItsLength) {
  // Four bytes hold the command, the item number and the first data byte only. 453 is 0x01C5, so
  // the caller sees 38, C5, 01, 9, while 8 and 7 are dropped.
  sim_diag::setNvItem(453, {9, 8, 7});
  unsigned char out[5] = {0, 0, 0, 0, 0xEE};
  diag_nv_read(453, out, 4);
  EXPECT_EQ(Packet(out, out + 5), (Packet{38, 453 & 0xFF, 453 >> 8, 9, 0xEE}));
}

TEST_F(DiagNv, WriteSendsTheItemThenASyncAndTakesTheReply) {
  Packet data(131);
  // The values 1 to 131 differ at every position, so a shifted or shortened copy cannot pass.
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8_t>(i + 1);
  // The call overwrites its buffer with the reply, so the original bytes are kept in data for the
  // comparisons.
  Packet buf = data;
  EXPECT_EQ(diag_nv_write(6853, buf.data(), 131), 0);

  std::vector<Packet> sent = sim_diag::sentPackets();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], nvBody(39, 6853, data));
  ASSERT_EQ(sent[1].size(), 8u);
  EXPECT_EQ(Packet(sent[1].begin(), sent[1].begin() + 4), (Packet{75, 19, 48, 0}));
  // Bytes 4 and 5 form a little-endian number. Only its upper bound is checked, as the exact value
  // is not fixed by this test.
  EXPECT_LT(sent[1][4] | (sent[1][5] << 8), 100);
  EXPECT_EQ(Packet(sent[1].begin() + 6, sent[1].end()), (Packet{'/', 0}));

  EXPECT_EQ(sim_diag::nvItem(6853), data);
  // The write's reply replaces the caller's bytes.
  Packet reply = nvBody(39, 6853, data);
  // The reply has 134 bytes and the buffer 131. It now starts with 39, C5, 1A (6853 is 0x1AC5),
  // and the last three data bytes no longer fit. A caller cannot reuse the buffer as item data
  // after a write.
  EXPECT_EQ(buf, Packet(reply.begin(), reply.begin() + 131));
  // Two pairs, because the item and the sync are separate transactions.
  EXPECT_EQ(sim_diag::loggingModes(), (std::vector<int>{6, 1, 6, 1}));
}

TEST_F(DiagNv, WriteLengthsOutsideTheItemAreRefusedUnsent) {
  unsigned char buf[200] = {};
  // 132 is the first length above the 131-byte item. A negative length must be caught as well,
  // before it could be used as a size.
  for (int len : {132, 200, -1}) {
    EXPECT_EQ(diag_nv_write(2497, buf, len), -1) << len;
  }
  EXPECT_TRUE(sim_log::logged("diag_nv_write", "[diag_nv_write] write size:132 > 131"));
  EXPECT_TRUE(sim_diag::sentPackets().empty());
  // Zero is a valid length: both the item and the sync are still sent.
  EXPECT_EQ(diag_nv_write(2497, buf, 0), 0);
  EXPECT_EQ(sim_diag::sentPackets().size(), 2u);
}

// Each case: how the modem answers the first request; the client
// re-initialises the library, registers again and sends once more.
TEST_F(DiagNv, FailedCheckReinitialisesAndSendsOnceMore) {
  struct Case {
    sim_diag::Answer first;
    // Least time the read may take. A reply with the wrong command is not taken as the awaited
    // one, so the full 2 s wait runs out just as with silence. A wrong item number does end the
    // wait, and the check of the reply then fails at once.
    double minSeconds;
    std::string log;
  } cases[] = {
      {sim_diag::Answer::kNone, 2.0,
       "\n send_comand_check_respond, NV operate fail, reinit DIAG, sendbuf[0] = 38, "
       "replybuf[0] = 0\n"},
      {sim_diag::Answer::kWrongItem, 0.0,
       "\n send_comand_check_respond, NV operate fail, reinit DIAG, sendbuf[0] = 38, "
       "replybuf[0] = 38\n"},
      {sim_diag::Answer::kWrongCommand, 2.0,
       " process_diag_data, mismatch cmd_code(pending:38,actual:166)"},
  };
  sim_diag::setNvItem(2497, {0x55, 0x66});
  for (const Case& c : cases) {
    sim_diag::clearSentPackets();
    sim_log::clear();
    // The counters keep growing over the loop, so each case compares against its own starting
    // values.
    int inits = sim_diag::initCalls();
    int registrations = sim_diag::callbackRegistrations();
    // Only the first request is disturbed; the repeat gets the normal answer.
    sim_diag::answerNext(c.first);
    unsigned char out[134] = {};
    Clock::time_point t = Clock::now();
    diag_nv_read(2497, out, sizeof(out));
    double took = secondsSince(t);
    EXPECT_GE(took, c.minSeconds) << c.log;
    EXPECT_LT(took, c.minSeconds + 1.5) << c.log;
    EXPECT_TRUE(sim_log::containsPart(c.log)) << c.log;
    EXPECT_EQ(sim_diag::initCalls(), inits + 1);
    EXPECT_EQ(sim_diag::callbackRegistrations(), registrations + 1);
    EXPECT_EQ(sim_diag::sentPackets().size(), 2u);
    // The repeated request's reply must reach the caller whole, with nothing left of the failed
    // first one.
    EXPECT_EQ(Packet(out, out + 134), nvBody(38, 2497, {0x55, 0x66})) << c.log;
  }
}

TEST_F(DiagNv, NoReplyAtAllLeavesTheCallerBytes) {
  // Two silences cover the first request and its one repeat. Each costs a 2 s wait, hence the 4 s
  // below, and no third request follows.
  sim_diag::answerNext(sim_diag::Answer::kNone, 2);
  unsigned char out[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Clock::time_point t = Clock::now();
  diag_nv_read(2497, out, sizeof(out));
  EXPECT_GE(secondsSince(t), 4.0);
  EXPECT_EQ(Packet(out, out + 8), (Packet{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(sim_diag::sentPackets().size(), 2u);
}

TEST_F(DiagNv, CallerBufferHoldingTheRequestDoesNotPassATimeOut) {
  sim_diag::answerNext(sim_diag::Answer::kNone, 1);
  sim_diag::setNvItem(2497, {0x42});
  // The buffer already starts with the command and item number that a good reply would have. A
  // check made on the caller's bytes would take the time-out for success, so the second request
  // shows that the received reply is what gets checked.
  unsigned char out[134] = {38, 2497 & 0xFF, 2497 >> 8};
  diag_nv_read(2497, out, sizeof(out));
  EXPECT_EQ(sim_diag::sentPackets().size(), 2u);
  EXPECT_EQ(out[3], 0x42);
}

TEST_F(DiagNv, LibraryThatStaysDownEndsTheTransaction) {
  sim_diag::answerNext(sim_diag::Answer::kNone, 1);
  // The first request gets no answer and the next 101 initialisations fail. The client stops after
  // those 101 tries, so it neither registers again nor repeats the request.
  sim_diag::failInit(101);
  int inits = sim_diag::initCalls();
  unsigned char out[4] = {};
  diag_nv_read(2497, out, sizeof(out));
  EXPECT_EQ(sim_diag::initCalls(), inits + 101);
  EXPECT_TRUE(sim_log::logged("send_comand_check_respond", "send_comand_check_respond: Diag_LSM_Init() failed."));
  EXPECT_EQ(sim_diag::sentPackets().size(), 1u);
  EXPECT_EQ(sim_diag::callbackRegistrations(), 1);
}

TEST_F(DiagNv, HdlcPairsOfAnNvReplyAreUnescaped) {
  struct Case {
    Packet frameBody;  // raw bytes before the five-byte trailer
    Packet data;       // what the caller reads from byte 3 on
  } cases[] = {
      {{38, 0xC1, 0x09, 0x7D, 0x5E, 0x11}, {0x7E, 0x11}},
      {{38, 0xC1, 0x09, 0x7D, 0x5D, 0x12}, {0x7D, 0x12}},
      {{38, 0xC1, 0x09, 0x7D, 0x33, 0x13}, {0x7D, 0x33, 0x13}},  // not a pair: copied
      {{38, 0xC1, 0x09, 0x21, 0x7D}, {0x21, 0x7D}},  // escape at the end of the body
  };
  for (const Case& c : cases) {
    // The case is captured by value because the responder stays set after this loop pass ends.
    sim_diag::setResponder([c](const Packet&) {
      Packet f = c.frameBody;
      // The trailer is two status bytes, two bytes in the place of the CRC, and the flag.
      f.insert(f.end(), {0x00, 0x00, 0xAB, 0xCD, 0x7E});
      return std::vector<Packet>{f};
    });
    unsigned char out[12];
    memset(out, 0xEE, sizeof(out));
    diag_nv_read(0x09C1, out, sizeof(out));
    Packet expected(3 + c.data.size());
    expected[0] = 38;
    expected[1] = 0xC1;
    expected[2] = 0x09;
    std::copy(c.data.begin(), c.data.end(), expected.begin() + 3);
    // The caller gets the raw frame's length of the zero-filled plain buffer.
    expected.resize(c.frameBody.size() + 5, 0);
    // In the first case the raw frame has 6 + 5 = 11 bytes and the plain text 5. Bytes 5 to 10 are
    // therefore zero, and only byte 11 keeps its 0xEE.
    expected.resize(sizeof(out), 0xEE);
    EXPECT_EQ(Packet(out, out + sizeof(out)), expected);
  }
  EXPECT_TRUE(sim_log::logged("process_diag_data", " rsp cmd_code,len (38,11) \n"));
}

TEST_F(DiagNv, CallbackRefusesWhatIsNotPending) {
  struct Case {
    Packet packet;
  } cases[] = {{{38, 1, 0}}, {{0x9E + 1}}, {{}}};
  for (const Case& c : cases) {
    Packet p = c.packet;
    EXPECT_EQ(process_diag_data(p.data(), static_cast<int>(p.size()), nullptr), -1);
  }
  EXPECT_TRUE(sim_log::logged("process_diag_data", " process_diag_data, mismatch cmd_code(pending:158,actual:38)"));
}

TEST_F(DiagNv, ConcurrentReadsRunOneAfterTheOther) {
  // A slow modem: without the transaction lock both requests would be out
  // before the first reply.
  sim_diag::setResponder([](const Packet& req) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Packet body(134, 0);
    std::copy(req.begin(), req.begin() + 3, body.begin());
    // The low item byte is repeated as data, so each thread can tell its own reply from the
    // other's.
    body[3] = req[1];
    return std::vector<Packet>{sim_diag::nvFrame(body)};
  });
  unsigned char a[4] = {}, b[4] = {};
  std::thread t1([&] { diag_nv_read(0x11, a, 4); });
  std::thread t2([&] { diag_nv_read(0x22, b, 4); });
  t1.join();
  t2.join();
  // Overlapping transactions would give 6, 6, 1, 1. Which thread goes first is left open, so the
  // requests are only counted.
  EXPECT_EQ(sim_diag::loggingModes(), (std::vector<int>{6, 1, 6, 1}));
  EXPECT_EQ(Packet(a, a + 4), (Packet{38, 0x11, 0, 0x11}));
  EXPECT_EQ(Packet(b, b + 4), (Packet{38, 0x22, 0, 0x22}));
  EXPECT_EQ(sim_diag::sentPackets().size(), 2u);
}

// Has to exist even though it is empty: the default action of SIGUSR1 would end the process.
void ignoreSignal(int) {}

TEST_F(DiagNv, SignalDuringTheWaitDoesNotEndIt) {
  struct sigaction sa = {};
  sa.sa_handler = ignoreSignal;  // no SA_RESTART: the wait sees EINTR
  sigaction(SIGUSR1, &sa, nullptr);
  sim_diag::setNvItem(0x33, {0x44});
  sim_diag::setResponder([](const Packet& req) {
    // The reply takes 500 ms and the signal comes at about 150 ms, so it falls inside the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Packet body(134, 0);
    std::copy(req.begin(), req.begin() + 3, body.begin());
    body[3] = 0x44;
    return std::vector<Packet>{sim_diag::nvFrame(body)};
  });
  unsigned char out[4] = {};
  std::thread reader([&] { diag_nv_read(0x33, out, 4); });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // Aimed at the reader thread. A signal sent to the whole process could be handled by the main
  // thread and leave the wait undisturbed.
  pthread_kill(reader.native_handle(), SIGUSR1);
  reader.join();
  // Had the interrupted wait counted as a time-out, the request would have been sent twice.
  EXPECT_EQ(sim_diag::sentPackets().size(), 1u);
  EXPECT_EQ(Packet(out, out + 4), (Packet{38, 0x33, 0, 0x44}));
}

TEST_F(DiagNv, RawCommandsSendEveryByte) {
  sim_diag::setResponder([](const Packet& req) {
    Packet r = req;
    // The extra byte makes the reply longer than the request, so the copy to the caller has to be
    // cut to the caller's length.
    r.push_back(0x99);
    return std::vector<Packet>{r};
  });
  unsigned char data[3] = {0xA1, 0xA2, 0xA3};
  EXPECT_EQ(diag_send_cmd(0x4B, data, 3), 0);
  EXPECT_EQ(sim_diag::sentPackets().back(), (Packet{0x4B, 0xA1, 0xA2, 0xA3}));
  // The reply is 4B A1 A2 A3 99. The three-byte buffer takes its start, so the command byte now
  // stands where the first data byte was.
  EXPECT_EQ(Packet(data, data + 3), (Packet{0x4B, 0xA1, 0xA2}));

  unsigned char pkt[3] = {0x0C, 0x01, 0x02};
  EXPECT_EQ(diag_send_cmdext(pkt, 3), 0);
  // This call takes the command as the first byte of the packet and adds a zero at the end, while
  // diag_send_cmd() puts the command in front and adds nothing.
  EXPECT_EQ(sim_diag::sentPackets().back(), (Packet{0x0C, 0x01, 0x02, 0x00}));
  EXPECT_EQ(Packet(pkt, pkt + 3), (Packet{0x0C, 0x01, 0x02}));

  std::vector<unsigned char> big(1300, 0x5A);
  diag_send_cmd(0x4B, big.data(), static_cast<int>(big.size()));
  // A long packet is cut to 1198 bytes, not refused: here the command and 1197 data bytes.
  EXPECT_EQ(sim_diag::sentPackets().back().size(), 1198u);
  diag_send_cmdext(big.data(), static_cast<int>(big.size()));
  EXPECT_EQ(sim_diag::sentPackets().back().size(), 1198u);
  // The closing zero is kept within the 1198 bytes, so the caller's part is cut to make room for
  // it.
  EXPECT_EQ(sim_diag::sentPackets().back().back(), 0);
}

}  // namespace
