// The callback channel and the modem behind it: what a diag NV client is
// answered, frame by frame.
#include <diag_lsm.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "control/diag_control.h"

namespace {

using sim_diag::Packet;

// Collects what reaches the registered callback.
struct Inbox {
  // Held by collect() while it appends and by send() while it clears or copies, because a reply is
  // delivered on a thread other than the test's.
  std::mutex mu;
  std::condition_variable cv;
  std::vector<Packet> packets;
  std::thread::id thread;
  // collect() returns this as it stands. The inbox is global and outlives a test, so a test that
  // changes the value has to put 0 back.
  int answer = 0;
};
Inbox g_inbox;

// The context is read as an int on delivery, so the pointer given at registration must still be
// alive then.
int collect(unsigned char* data, int len, void* context) {
  EXPECT_EQ(*static_cast<int*>(context), 100);
  std::lock_guard<std::mutex> lock(g_inbox.mu);
  g_inbox.packets.emplace_back(data, data + len);
  g_inbox.thread = std::this_thread::get_id();
  g_inbox.cv.notify_all();
  return g_inbox.answer;
}

// Registers collect() afresh for each test with that fixture object's own context_. g_inbox is
// shared by the tests, so send() empties the packet list before each request.
class DiagChannel : public testing::Test {
 protected:
  void SetUp() override { diag_register_callback(collect, &context_); }

  // The packets that came back for `req` within the wait.
  std::vector<Packet> send(Packet req, int waitMs = 1000) {
    // The list is cleared before the request goes out, so a quick reply is not wiped. The lock is
    // then dropped, or collect() would block while the request is being sent.
    std::unique_lock<std::mutex> lock(g_inbox.mu);
    g_inbox.packets.clear();
    lock.unlock();
    EXPECT_EQ(diag_callback_send_data(0, req.data(), static_cast<int>(req.size())), 0);
    lock.lock();
    // The predicate is tested before sleeping, so a reply that came before the lock was retaken is
    // not missed. The wait ends at the first packet, so a second one may be absent from the copy.
    // After a time-out the copy is empty.
    g_inbox.cv.wait_for(lock, std::chrono::milliseconds(waitMs),
                        [] { return !g_inbox.packets.empty(); });
    return g_inbox.packets;
  }

  static Packet nvRequest(uint8_t cmd, uint16_t item, const Packet& data = {}) {
    return sim_diag::nvRequest(cmd, item, data);
  }

  int context_ = 100;
};

TEST_F(DiagChannel, NvWriteIsStoredAndReadBackAsAFrame) {
  Packet data = {0x01, 0x7E, 0x7D, 0x02};
  std::vector<Packet> w = send(nvRequest(39, 2497, data));
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0], sim_diag::nvFrame(nvRequest(39, 2497, data)));
  // The four bytes written are kept as a full 131-byte item, the other 127 being zero.
  Packet stored(131, 0);
  std::copy(data.begin(), data.end(), stored.begin());
  EXPECT_EQ(sim_diag::nvItem(2497), stored);

  std::vector<Packet> r = send(nvRequest(38, 2497));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], sim_diag::nvFrame(nvRequest(38, 2497, data)));
  EXPECT_NE(g_inbox.thread, std::this_thread::get_id());
}

TEST_F(DiagChannel, ReadOfAnItemNeverWrittenIsInactive) {
  std::vector<Packet> r = send(nvRequest(38, 453));
  ASSERT_EQ(r.size(), 1u);
  // The request comes back with the inactive status, and the read itself must not create the item.
  EXPECT_EQ(r[0], sim_diag::nvFrame(nvRequest(38, 453), sim_diag::kNvInactive));
  EXPECT_FALSE(sim_diag::nvItem(453).has_value());
}

TEST(DiagFrame, EscapesFlagAndEscapeBytesAndEndsWithTheFlag) {
  // The status goes low byte first, so 0x0005 becomes 05 00. An escaped byte is sent as 7D and
  // then the byte XOR 0x20: 7E becomes 7D 5E, and 7D becomes 7D 5D.
  Packet f = sim_diag::nvFrame({0x26, 0x7E, 0x7D, 0x10}, 0x0005);
  // Body and status escaped, then CRC and flag.
  Packet head = {0x26, 0x7D, 0x5E, 0x7D, 0x5D, 0x10, 0x05, 0x00};
  // At least two CRC bytes and the flag follow. This is a lower bound because a CRC byte may
  // itself need escaping.
  ASSERT_GE(f.size(), head.size() + 3);
  EXPECT_EQ(Packet(f.begin(), f.begin() + head.size()), head);
  EXPECT_EQ(f.back(), 0x7E);
  for (size_t i = 0; i + 1 < f.size(); i++) EXPECT_NE(f[i], 0x7E) << i;
}

TEST_F(DiagChannel, FileSystemSyncAndOtherCommands) {
  // The reply keeps the first six request bytes, with 42 in bytes 4 and 5, and puts eight zeros in
  // place of the path: 14 bytes, with no frame around them.
  std::vector<Packet> s = send({75, 19, 48, 0, 42, 0, '/', 0});
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0], (Packet{75, 19, 48, 0, 42, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // 0x4B is 75 again, so the first byte alone does not select the sync reply. Other requests come
  // back whole behind a leading 19.
  std::vector<Packet> o = send({0x4B, 0x05, 0x01});
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0], (Packet{19, 0x4B, 0x05, 0x01}));
}

TEST_F(DiagChannel, AnswerModesApplyToTheNextRequestsOnly) {
  sim_diag::setNvItem(6853, {0xAA});
  sim_diag::answerNext(sim_diag::Answer::kNone);
  // Silence is the expected result here, so the short wait saves most of the default second.
  EXPECT_TRUE(send(nvRequest(38, 6853), 200).empty());

  sim_diag::answerNext(sim_diag::Answer::kWrongItem);
  std::vector<Packet> item = send(nvRequest(38, 6853));
  ASSERT_EQ(item.size(), 1u);
  EXPECT_EQ(item[0][1] | (item[0][2] << 8), 6854);

  // The count of 2 is used up by the NV read and the sync, so the third request gets a normal
  // answer.
  sim_diag::answerNext(sim_diag::Answer::kWrongCommand, 2);
  EXPECT_NE(send(nvRequest(38, 6853))[0][0], 38);
  EXPECT_NE(send({75, 19, 48, 0, 1, 0, '/', 0})[0][0], 75);

  std::vector<Packet> normal = send(nvRequest(38, 6853));
  ASSERT_EQ(normal.size(), 1u);
  EXPECT_EQ(normal[0], sim_diag::nvFrame(nvRequest(38, 6853, {0xAA})));
}

TEST_F(DiagChannel, ResponderReplacesTheModemAndEveryPacketIsDelivered) {
  sim_diag::setResponder([](const Packet& req) {
    return std::vector<Packet>{{req[0], 1}, {req[0], 2}};
  });
  std::vector<Packet> got = send({0x11, 0x22});
  // send() may return after the first packet. Poll for up to 50 times 10 ms, sleeping without the
  // lock so that collect() can add the second.
  for (int i = 0; i < 50 && got.size() < 2; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard<std::mutex> lock(g_inbox.mu);
    got = g_inbox.packets;
  }
  EXPECT_EQ(got, (std::vector<Packet>{{0x11, 1}, {0x11, 2}}));
  EXPECT_EQ(sim_diag::sentPackets().back(), (Packet{0x11, 0x22}));

  // A null responder brings the simulated modem back, which answers 0x11 with the leading 19.
  sim_diag::setResponder(nullptr);
  EXPECT_EQ(send({0x11}).at(0), (Packet{19, 0x11}));
}

TEST_F(DiagChannel, DeliverReturnsWhatTheCallbackAnswered) {
  g_inbox.answer = -1;
  EXPECT_EQ(sim_diag::deliver({1, 2, 3}), -1);
  g_inbox.answer = 0;
  EXPECT_EQ(sim_diag::deliver({1}), 0);
  EXPECT_EQ(sim_diag::callbackContext(), &context_);
}

// Uses no fixture, since DiagChannel would register a callback. Null data and zero length both
// give -1 and leave no entry in the sent list. Without a callback deliver() gives nullopt, which
// cannot be confused with a callback's own answer.
TEST(DiagChannelBare, BadPacketsAreRefusedAndNothingIsDeliveredWithoutACallback) {
  unsigned char b[1] = {0x26};
  EXPECT_EQ(diag_callback_send_data(0, nullptr, 1), -1);
  EXPECT_EQ(diag_callback_send_data(0, b, 0), -1);
  EXPECT_TRUE(sim_diag::sentPackets().empty());
  EXPECT_EQ(sim_diag::deliver({1}), std::nullopt);
  EXPECT_EQ(sim_diag::callbackRegistrations(), 0);
}

}  // namespace
