// The reader thread end to end over a real pseudo-terminal: the test is the
// station on the master end, the hub's reader opens the slave as its port,
// and a recording application client answers the forwarded lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "ata/ata_acm.h"
#include "ata/ata_chunk.h"
#include "ata/ata_port.h"
#include "conf/interfaceConf.h"
#include "control/hidl_control.h"
#include "control/log_capture.h"
#include "services/customnv_service.h"
#include "station/pty_station.h"
#include "support/fakes/fake_app_client.h"
#include "support/long_data.h"
#include "support/sim_root.h"

namespace {

using ::android::sp;
using AtaEventMsg = fakes::FakeAppClient::AtaEventMsg;
using serial_test::nowMs;

const char kStateNode[] = "/sys/class/android_usb/android0/state";
// The reply to a client result of 0, and kFail the reply to 1. Both are 8 bytes long, which the
// receive calls use as the count to wait for.
const std::string kPass = "\r\npass\r\n";
const std::string kFail = "\r\nfail\r\n";

// Polls every 10 ms and checks once more after the deadline, so a condition that turns true during
// the last sleep still counts.
bool waitFor(const std::function<bool()>& done, int ms) {
  const long end = nowMs() + ms;
  while (nowMs() < end) {
    if (done()) return true;
    usleep(10000);
  }
  return done();
}

class SerialReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(station.ok());
    sim_root::writeNode(kStateNode, "CONFIGURED\n");
    hub = ataFactoryComm::instantiate();
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->conf, nullptr);
    hub->conf->acm_port = station.slavePath();
    // Answers result 0, or 1 for a message that begins with "FAIL".
    client = new fakes::FakeAppClient();
    client->reply = [](const AtaEventMsg& msg) {
      AtaEventMsg reply = msg;
      reply.result = std::string(msg.msg).compare(0, 4, "FAIL") == 0 ? 1 : 0;
      return reply;
    };
    ataFactoryComm::registerClient("com.factory.velqari", fakes::remoteOf(client));
    sim_log::clear();
  }

  void TearDown() override {
    client->releaseCalls();
    hub->disableAcm(true);
    ataFactoryComm::unregisterClient("com.factory.velqari");
  }

  // Successful opens since SetUp cleared the log. The line end belongs to the logged message and
  // has to match.
  int opens() { return sim_log::countLogged("open_usb", "Open usb success\r\n"); }

  // Starts the reader and waits until it has opened and set up the port.
  void startReader() {
    hub->disableAcm(false);
    ASSERT_TRUE(waitFor([&] { return opens() >= 1; }, 3000));
  }

  // What the reader's reads returned since the capture was cleared.
  static std::vector<int> readSizes() {
    const std::string head = "read_a_line(): ret_val:";
    std::vector<int> sizes;
    for (const sim_log::Entry& e : sim_log::entries()) {
      const size_t at = e.text.find(head);
      if (at != std::string::npos) sizes.push_back(atoi(e.text.c_str() + at + head.size()));
    }
    return sizes;
  }
  static int bytesRead() {
    int total = 0;
    for (int n : readSizes()) total += std::max(n, 0);
    return total;
  }

  // Sends `bytes` and waits until the reader has read them all, in as many
  // reads as the terminal cut them into: what is sent next is a read of its own.
  void sendAlone(const std::string& bytes) {
    const int want = bytesRead() + static_cast<int>(bytes.size());
    station.send(bytes);
    ASSERT_TRUE(waitFor([&] { return bytesRead() >= want; }, 3000))
        << long_data::summary(bytes);
  }

  // Sends `first`, and `rest` while the reader is held at the read that
  // took `first` (or its start), before it has handled it: `rest` waits in
  // the terminal and is read as soon as that read is handled, however late
  // this thread runs. The time at which the reader is let go.
  long sendWhileHeld(const std::string& first, const std::string& rest) {
    sim_log::line_hold firstRead("read_a_line", "ret_val:");
    station.send(first);
    EXPECT_TRUE(firstRead.waitHeld(3000)) << long_data::summary(first);
    station.send(rest);
    return nowMs();
  }

  serial_test::pty_station station;
  ataFactoryComm* hub = nullptr;
  sp<fakes::FakeAppClient> client;
};

TEST_F(SerialReader, LineIsAnsweredAfterTheContinuationWait) {
  startReader();
  long sent = nowMs();
  station.send("AT+RUNCASE=KEY_TEST\r\n");

  EXPECT_EQ(station.receive(3000, kPass.size()), kPass);
  EXPECT_GE(nowMs() - sent, 190);
  EXPECT_LT(nowMs() - sent, 500);
  EXPECT_EQ(client->messages(), std::vector<std::string>{"KEY_TEST"});
  // Nothing more follows.
  EXPECT_EQ(station.receive(serial_test::kSilenceMs), "");
}

TEST_F(SerialReader, SecondChunkCompletesThePendingLine) {
  startReader();
  const long sent = sendWhileHeld("AT+RUNCASE=KEY", "_TEST\r\n");

  EXPECT_EQ(station.receive(3000, kPass.size()), kPass);
  // The continuation ends the wait at once.
  EXPECT_LT(nowMs() - sent, 150);
  EXPECT_EQ(station.receive(serial_test::kSilenceMs), "");
  EXPECT_EQ(client->messages(), std::vector<std::string>{"KEY_TEST"});
  EXPECT_TRUE(sim_log::logged("threadLoop", "NOT AT COMMAND:_TEST\r\n"));
}

TEST_F(SerialReader, LateContinuationJoinsTheTakenLineAndIsLost) {
  client->holdCalls();
  startReader();
  station.send("AT+RUNCASE=SLOW\r\n");
  ASSERT_TRUE(client->waitEntered(1));  // the worker has taken its line
  station.send("hello\r\n");
  // The reader has handled it while the worker still answers.
  EXPECT_TRUE(waitFor([&] { return sim_log::logged("threadLoop", "NOT AT COMMAND:hello\r\n"); },
                      3000));
  client->releaseCalls();

  EXPECT_EQ(station.receive(3000, kPass.size()), kPass);
  EXPECT_EQ(station.receive(serial_test::kSilenceMs), "");
  EXPECT_EQ(client->messages(), std::vector<std::string>{"SLOW"});

  // Once answered, the next chunk is a chunk of its own again.
  station.send("hello\r\n");
  EXPECT_EQ(station.receive(3000, 18), "\r\nNOT AT COMMAND\r\n");
}

// A chunk without an AT+ command is answered by the reader itself and does not reach the client.
// Capital "AT" anywhere in it gives OK, as "xxATyy" shows; small letters do not count, so
// "at+query=x" is refused.
TEST_F(SerialReader, ChunksThatAreNoLineGetAFixedReply) {
  struct Case {
    const char* chunk;
    const char* reply;
  };
  const Case cases[] = {
      {"AT\r\n", "\r\nOK\r\n"},
      {"xxATyy\r\n", "\r\nOK\r\n"},
      {"at+query=x\r\n", "\r\nNOT AT COMMAND\r\n"},
      {"hello\r\n", "\r\nNOT AT COMMAND\r\n"},
  };
  startReader();
  for (const Case& c : cases) {
    station.send(c.chunk);
    // A chunk under five bytes waits out the port's two-second byte gap.
    EXPECT_EQ(station.receive(4000, strlen(c.reply)), c.reply) << c.chunk;
    // The line is logged after the reply is written.
    const std::string line = std::string("NOT AT COMMAND:") + c.chunk;
    EXPECT_TRUE(waitFor([&] { return sim_log::logged("threadLoop", line); }, 1000)) << c.chunk;
  }
  EXPECT_TRUE(client->messages().empty());
}

TEST_F(SerialReader, TwoLinesCloseTogetherAreEachAnsweredOnce) {
  startReader();
  sendWhileHeld("AT+RUNCASE=FIRST\r\n", "AT+RUNCASE=FAIL_SECOND\r\n");

  std::string replies = station.receive(3000, kPass.size() + kFail.size());
  EXPECT_EQ(station.receive(600), "");
  // The first line goes on as soon as the second arrives, so it answers first.
  EXPECT_EQ(replies, kPass + kFail);
  auto seen = client->messages();
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"FAIL_SECOND", "FIRST"}));
}

// With 300 ms spent in the client per line, several lines are under way together. Alternating pass
// and fail makes a swapped or repeated reply visible.
TEST_F(SerialReader, ManyLinesInFlightAreEachAnsweredWithTheirOwnReply) {
  client->delayMs = 300;
  startReader();
  const char* lines[] = {"AT+RUNCASE=A1\r\n", "AT+RUNCASE=FAIL_B2\r\n", "AT+RUNCASE=C3\r\n",
                         "AT+RUNCASE=FAIL_D4\r\n"};
  for (const char* line : lines) sendAlone(line);
  std::string replies = station.receive(5000, 2 * kPass.size() + 2 * kFail.size());
  EXPECT_EQ(station.receive(600), "");
  // Each line's own reply, in the order the lines came.
  EXPECT_EQ(replies, kPass + kFail + kPass + kFail);
  auto seen = client->messages();
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"A1", "C3", "FAIL_B2", "FAIL_D4"}));
}

TEST_F(SerialReader, FrameWhileALineIsPendingIsAnsweredAsAFrame) {
  sp<sim_services::CustomNvService> nv = new sim_services::CustomNvService();
  nv->registerAsService("default");
  startReader();

  // Write one byte 0x00 to item 1/2 at offset 0.
  const std::string frame("\x4B\x0B\xFD\x00\x01\x01\x02\x00\x00\x00\x00\x00\x00\x00\x00\x0A\x0D\x7E", 18);
  sendWhileHeld("AT+RUNCASE=KEY", frame);

  const std::string frameReply("\x4B\x0B\xFD\x00\x00\x0A\x0D\x7E", 8);
  EXPECT_EQ(station.receive(3000, frameReply.size() + kPass.size()), frameReply + kPass);
  EXPECT_EQ(client->messages(), std::vector<std::string>{"KEY"});
  std::vector<uint8_t> item;
  ASSERT_TRUE(nv->readEntry(sim_services::CustomNvService::itemKey(1, 2), &item));
  EXPECT_EQ(item, std::vector<uint8_t>{0x00});
  sim_hidl::kill(nv);
}

TEST_F(SerialReader, LinesInOneWriteAreEachAnsweredInOrder) {
  startReader();
  station.send("AT+RUNCASE=A1\r\nAT+RUNCASE=FAIL_B2\r\nAT+RUNCASE=C3\r\n");

  EXPECT_EQ(station.receive(3000, 2 * kPass.size() + kFail.size()), kPass + kFail + kPass);
  EXPECT_EQ(station.receive(serial_test::kSilenceMs), "");
  auto seen = client->messages();
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"A1", "C3", "FAIL_B2"}));
}

TEST_F(SerialReader, LineInMoreThanTwoReadsIsAnsweredOnceWhole) {
  startReader();
  // The rest outgrows one read of the reader's buffer, so the line crosses
  // at least three reads however the terminal cuts the writes; it is all in
  // the terminal before the first read is handled, so the reads follow
  // one another within the line's wait on the reader's pace alone.
  const std::string first(3000, 'W'), second(4500, 'X'), third(4500, 'Y');
  static_assert(4500 + 4500 > ata_acm::kBufferSize, "the rest takes two reads");
  const std::string line = "AT+RUNCASE=" + first + second + third + "\r\n";
  sendWhileHeld("AT+RUNCASE=" + first, second + third + "\r\n");

  EXPECT_EQ(station.receive(3000, kPass.size()), kPass);
  EXPECT_EQ(station.receive(serial_test::kSilenceMs), "");
  EXPECT_PRED_FORMAT2(long_data::same, client->messages(),
                      std::vector<std::string>{first + second + third});
  EXPECT_GE(readSizes().size(), 3u);
  EXPECT_EQ(bytesRead(), static_cast<int>(line.size()));
}

namespace {

// The byte after the header is the status: 0 here, 1 in kFrameFailed.
const std::string kFrameWriteOk("\x4B\x0B\xFD\x00\x00\x0A\x0D\x7E", 8);
const std::string kFrameFailed("\x4B\x0B\xFD\x00\x01\x0A\x0D\x7E", 8);

// A write of `payload` to item 1/2 at offset 0.
std::string writeFrame(const std::string& payload) {
  // The first 14 bytes are header and fields, so a frame has 17 bytes more than its payload.
  return std::string("\x4B\x0B\xFD\x00\x01\x01\x02\x00\x00\x00\x00\x00\x00\x00", 14) + payload +
         std::string("\x0A\x0D\x7E", 3);
}

}  // namespace

// Both arrive in one write, and the binary reply must come out complete before the text reply. The
// item is read back to show that the frame was carried out and not just acknowledged.
TEST_F(SerialReader, FrameAndLineInOneWriteAreBothAnsweredFrameFirst) {
  sp<sim_services::CustomNvService> nv = new sim_services::CustomNvService();
  nv->registerAsService("default");
  startReader();

  station.send(writeFrame("\x07") + "AT+RUNCASE=KEY\r\n");

  EXPECT_EQ(station.receive(3000, kFrameWriteOk.size() + kPass.size()), kFrameWriteOk + kPass);
  EXPECT_EQ(client->messages(), std::vector<std::string>{"KEY"});
  std::vector<uint8_t> item;
  ASSERT_TRUE(nv->readEntry(sim_services::CustomNvService::itemKey(1, 2), &item));
  EXPECT_EQ(item, std::vector<uint8_t>{0x07});
  sim_hidl::kill(nv);
}

TEST_F(SerialReader, FramesOfManyReadsAreAnsweredOrRefused) {
  sp<sim_services::CustomNvService> nv = new sim_services::CustomNvService();
  nv->registerAsService("default");
  startReader();
  struct Case {
    const char* name;
    size_t payload;
    std::string reply;
  };
  const Case cases[] = {
      {"joined", 6000, kFrameWriteOk},
      {"longer than the buffer", 9000, kFrameFailed},
  };
  for (const Case& c : cases) {
    station.send(writeFrame(std::string(c.payload, 'p')) + "AT+RUNCASE=KEY\r\n");
    EXPECT_EQ(station.receive(3000, c.reply.size() + kPass.size()), c.reply + kPass) << c.name;
    EXPECT_EQ(station.receive(serial_test::kSilenceMs), "") << c.name;
  }
  std::vector<uint8_t> item;
  ASSERT_TRUE(nv->readEntry(sim_services::CustomNvService::itemKey(1, 2), &item));
  EXPECT_PRED_FORMAT2(long_data::same, item, std::vector<uint8_t>(6000, 'p'));
  sim_hidl::kill(nv);
}

TEST_F(SerialReader, ThreeHeaderBytesAloneAreNoLine) {
  startReader();
  station.send(std::string("\x4B\x0B\xFD", 3));
  // A chunk under five bytes waits out the port's two-second byte gap; the
  // frame it may start then waits as long again for its rest.
  EXPECT_EQ(station.receive(kShortReadWaitMs + ata_chunk_splitter::kFrameGapMs + 200), "");
  EXPECT_FALSE(sim_log::containsPart("NOT AT COMMAND:"));
  station.send("hello\r\n");
  EXPECT_EQ(station.receive(3000, 18), "\r\nNOT AT COMMAND\r\n");
}

TEST_F(SerialReader, PaddedProductFieldReachesTheStationWhole) {
  sp<sim_services::CustomNvService> nv = new sim_services::CustomNvService();
  nv->registerAsService("default");
  std::vector<uint8_t> record(3552, 0);
  memcpy(record.data() + 256, "CS1", 3);  // customerSn
  ASSERT_TRUE(nv->writeEntry(sim_services::CustomNvService::recordKey("product_info", 0), record));
  startReader();

  station.send("AT+QUERY=customersn\r\n");

  EXPECT_EQ(station.receive(3000, 32), std::string("CS1") + std::string(29, '\0'));
  EXPECT_EQ(station.receive(serial_test::kSilenceMs), "");
  sim_hidl::kill(nv);
}

TEST_F(SerialReader, MissingStateNodeCountsAsPluggedIn) {
  // SetUp has created the node, so it has to go before the reader starts.
  sim_root::removeNode(kStateNode);
  startReader();
  station.send("hello\r\n");
  EXPECT_EQ(station.receive(3000, 18), "\r\nNOT AT COMMAND\r\n");
}

TEST_F(SerialReader, UnplugClosesThePortAndPlugReopensIt) {
  startReader();
  sim_root::writeNode(kStateNode, "DISCONNECTED\n");
  station.send("hello\r\n");  // the read that finds the cable gone
  ASSERT_TRUE(waitFor([&] { return sim_log::logged("closeCom", "close com"); }, 3000));
  EXPECT_TRUE(sim_log::logged("read_a_line", "usb disaconnect."));
  EXPECT_TRUE(sim_log::logged("threadLoop", "usb wipe out,close serial port."));
  EXPECT_EQ(station.receive(serial_test::kSilenceMs), "");

  sim_root::writeNode(kStateNode, "CONFIGURED\n");
  ASSERT_TRUE(waitFor([&] { return opens() >= 2; }, 3000));
  station.send("hello\r\n");
  EXPECT_EQ(station.receive(3000, 18), "\r\nNOT AT COMMAND\r\n");
}

TEST_F(SerialReader, ReplyOfALineWhosePortClosedGoesNowhereElse) {
  client->holdCalls();
  startReader();
  station.send("AT+RUNCASE=SLOW\r\n");
  ASSERT_TRUE(client->waitEntered(1));
  sim_root::writeNode(kStateNode, "DISCONNECTED\n");
  station.send("hello\r\n");
  ASSERT_TRUE(waitFor([&] { return sim_log::logged("closeCom", "close com"); }, 3000));

  // Descriptors opened now take the numbers the port had.
  std::vector<int> files;
  for (int i = 0; i < 4; i++) {
    std::string path = "/data/reuse" + std::to_string(i);
    files.push_back(open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  }
  client->releaseCalls();
  ata_acm::waitLineWorkers();  // the reply went wherever it went
  for (size_t i = 0; i < files.size(); i++) {
    if (files[i] >= 0) close(files[i]);
    EXPECT_EQ(sim_root::readNode("/data/reuse" + std::to_string(i)), "") << i;
  }
  EXPECT_EQ(station.receive(200), "");
}

// Deleting the hub during the call must block until the worker is done, because the worker still
// uses the hub's tables.
TEST_F(SerialReader, HubDestructionWaitsForTheLineBeingAnswered) {
  // A hub of its own, so the test may destroy it.
  auto* own = new ataFactoryComm();
  own->conf->acm_port = station.slavePath();
  client->delayMs = 800;
  own->disableAcm(false);
  ASSERT_TRUE(waitFor([&] { return opens() >= 1; }, 3000));
  station.send("AT+RUNCASE=KEY_TEST\r\n");
  ASSERT_TRUE(client->waitEntered(1));

  delete own;
  // The worker routed through the hub's tables and finished before they went.
  EXPECT_EQ(client->messages(), std::vector<std::string>{"KEY_TEST"});
  EXPECT_EQ(station.receive(1000, kPass.size()), kPass);
}

// An empty path makes every open fail with "No such file or directory". The reader gives up by
// itself after the eleventh failure, and the lower time bound shows that it pauses between tries.
TEST_F(SerialReader, ElevenFailedOpensEndTheReader) {
  hub->conf->acm_port = "";
  long started = nowMs();
  hub->disableAcm(false);
  // A reader that ends by itself leaves `acm` set and not running. It becomes null when the hub
  // stops the reader, as the next test checks.
  ASSERT_TRUE(waitFor([&] { return hub->acm != nullptr && !hub->acm->isRunning(); }, 12000));
  long took = nowMs() - started;

  EXPECT_EQ(sim_log::countLogged("open_usb", "Open  fail,error:No such file or directory"), 11);
  EXPECT_TRUE(sim_log::logged("requestExit", "requestExit"));
  EXPECT_GE(took, 6000);
}

// With no input, the reader sits waiting on the port. The stop must interrupt that wait and not
// depend on the station sending something.
TEST_F(SerialReader, StopReturnsPromptlyWhileTheStationIsSilent) {
  startReader();
  long started = nowMs();
  hub->disableAcm(true);
  EXPECT_LT(nowMs() - started, 1000);
  EXPECT_EQ(hub->acm, nullptr);
}

// Covers the stop while the reader is waiting for the cable and has no port open. The log line
// shows that it has reached that wait before the stop is requested.
TEST_F(SerialReader, ExitWhileUnpluggedEndsWithoutOpening) {
  sim_root::writeNode(kStateNode, "DISCONNECTED\n");
  hub->disableAcm(false);
  ASSERT_TRUE(waitFor([&] { return sim_log::containsPart("usb state:DISCONNECT"); }, 3000));
  long started = nowMs();
  hub->disableAcm(true);
  EXPECT_LT(nowMs() - started, 1500);
  EXPECT_EQ(opens(), 0);
}

}  // namespace
