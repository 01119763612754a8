// Diag requests as a station sends them to factory-sim's diag socket: one
// request packet in, one reply packet (or none) out.
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "diag_packets.h"
#include "fd_util.h"
#include "station/factory_sim_process.h"
#include "support/sim_root.h"

namespace {

using diag_test::errorReply;
using diag_test::facReply;
using diag_test::facRequest;
using diag_test::ftmReply;
using diag_test::ftmRequest;
using diag_test::Packet;
using diag_test::putU16;
using diag_test::putU32;
using diag_test::stationReply;
using diag_test::stationRequest;
using diag_test::switchRequest;
using diag_test::u16At;
using diag_test::withError;

TEST(FactorySimDiag, RefusedGroupComesBackWithItsNumber) {
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  const Packet req = facRequest(5, 0);
  EXPECT_EQ(errorReply(19, withError(req, 11)), sim.diag(req));
}

Packet bytes(const std::string& s) { return Packet(s.begin(), s.end()); }

TEST(FactorySimDiag, LedTipRequestsDoNotPileUpThreads) {
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  // The longest delay a station can ask for: every request would still wait.
  const Packet req = facRequest(0, 11, 0, {255});
  ASSERT_EQ(facReply(0, 11, 20), sim.diag(req));
  const int idle = sim_root::threadsOf(sim.pid());
  for (int i = 0; i < 300; ++i) ASSERT_EQ(facReply(0, 11, 20), sim.diag(req));
  EXPECT_LE(sim_root::threadsOf(sim.pid()), idle + 3);
  EXPECT_EQ(sim.stop(), 0);
}

TEST(FactorySimDiag, EveryFtmCommandAnswers) {
  // The test application of --app knows the run case KEY_TEST and the
  // control word of 59; the other commands it is forwarded fail.
  sim_phone::factory_sim sim;
  ASSERT_TRUE(sim.ready());
  Packet write = bytes(std::string("hello.txt\0\0", 11));
  putU16(write, write.size(), 5);
  write.insert(write.end(), {'h', 'e', 'l', 'l', 'o'});
  Packet read;
  putU32(read, 0, 1);
  putU16(read, 4, 100);
  const std::string name("hello.txt\0", 10);
  read.insert(read.end(), name.begin(), name.end());
  Packet readData;
  putU32(readData, 0, 5);
  putU32(readData, 4, 1);
  putU16(readData, 8, 4);
  readData.insert(readData.end(), {'e', 'l', 'l', 'o'});
  Packet exitData;
  putU32(exitData, 0, 0);
  exitData.insert(exitData.end(), {'K', 0});
  const struct Case {
    Packet req;
    Packet reply;
  } cases[] = {
      {ftmRequest(0), ftmReply(0, 1, {}, 17)},  // a client is registered
      {ftmRequest(1, bytes(std::string("seq\0", 4))), ftmReply(1, 1, {}, 14)},
      {ftmRequest(2), ftmReply(2, 1)},
      {ftmRequest(3, bytes(std::string("KEY_TEST\0", 9))), ftmReply(3, 0)},
      {ftmRequest(4), ftmReply(4, 1)},
      {ftmRequest(6, write), ftmReply(6, 0)},
      {ftmRequest(5, read), ftmReply(5, 0, readData, 1046)},
      {ftmRequest(8), ftmReply(8, 1)},
      {ftmRequest(9), ftmReply(9, 0)},
      {ftmRequest(10, exitData), ftmReply(10, 1)},
      {ftmRequest(20, Packet{2, 1}), ftmReply(20, 0)},
      {ftmRequest(21, Packet(70, 0)), ftmReply(21, 1)},
      {ftmRequest(22), ftmReply(22, 0, bytes("200"), 15)},
      {ftmRequest(59), ftmReply(59, 0)},
      {ftmRequest(252), ftmReply(252, 0)},  // factory-sim serves the custom-NV records
      {ftmRequest(7), ftmReply(7, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(u16At(c.req, 4));
    EXPECT_EQ(c.reply, sim.diag(c.req));
  }
  // The unanswered ID: no reply packet comes back.
  EXPECT_TRUE(sim.diagUnanswered(ftmRequest(11)));
}

TEST(FactorySimDiag, EveryStationCommandAnswers) {
  sim_phone::factory_sim sim;
  ASSERT_TRUE(sim.ready());
  // nullptr: the simulated phone's own answer, only its framing is checked.
  const struct Case {
    uint16_t cmd;
    const char* value;
  } cases[] = {
      {0, nullptr},   {1, nullptr},    {2, "ok"},       {3, nullptr},    {4, nullptr},
      {5, "ok"},      {6, "ok"},       {7, "ok"},       {10, "ok"},      {11, "ok"},
      {12, "ok"},     {13, "ok"},      {14, "ok"},      {15, "ok"},      {16, nullptr},
      {17, nullptr},  {18, "ok"},      {19, "ok"},      {20, "ok"},      {21, nullptr},
      {22, "ok"},     {23, nullptr},   {24, "ok"},      {25, nullptr},   {26, nullptr},
      {48, "ok"},     {59, ""},        {60, "ok"},      {62, nullptr},   {70, nullptr},
      {71, nullptr},  {72, nullptr},   {73, nullptr},   {74, nullptr},   {76, nullptr},
      {80, nullptr},  {81, nullptr},   {82, nullptr},   {88, "ok"},      {89, "ok"},
      {90, "ok"},     {91, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd);
    const Packet reply = sim.diag(stationRequest(c.cmd));
    ASSERT_GE(reply.size(), 13u);
    const std::string value(reply.begin() + 12, reply.end() - 1);
    EXPECT_EQ(stationReply(c.cmd, value), reply);
    if (c.value != nullptr) {
      EXPECT_EQ(c.value, value);
    }
  }
  EXPECT_TRUE(sim.diagUnanswered(stationRequest(8)));

  EXPECT_EQ(stationReply(58, "ok"), sim.diag(switchRequest("india")));
  std::string log;
  for (int i = 0; i < 100 && log.find("reboot recovery") == std::string::npos; ++i) {
    usleep(50000);
    log = sim_root::commandLog();
  }
  EXPECT_NE(std::string::npos, log.find("reboot recovery\n"));
  EXPECT_EQ("--update_package=/data/media/0/carrier/India.ota.zip",
            sim_root::readNode("/cache/recovery/command"));
}

// A fresh phone without a test application: what nobody answered, or what
// was never stored, is no value; what the phone can do itself it does.
TEST(FactorySimDiag, NoAnswerIsNoValue) {
  sim_root::writeNode("/data/vendor/customnv/records", "");  // no record written yet
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  sim_root::clearCommandLog();
  // Queries the application would answer: no value, status 1.
  for (uint16_t cmd : {0, 76}) {
    SCOPED_TRACE(cmd);
    EXPECT_EQ(stationReply(cmd, ""), sim.diag(stationRequest(cmd)));
  }
  // No wifi or Bluetooth address stored: status 1, no bytes.
  for (uint8_t which : {0, 1}) {
    SCOPED_TRACE(which);
    EXPECT_EQ(diag_test::facStatusReply(4, 1, 23, 1), sim.diag(facRequest(4, 1, 0, {which})));
  }
  // Carrier words that would select a package they do not name: "ok", and
  // nothing is switched.
  for (const char* word : {"", "india\r\n"}) {
    EXPECT_EQ(stationReply(58, "ok"), sim.diag(switchRequest(word)));
  }
  // A name with ';' that the phone opens is written and read there.
  EXPECT_EQ(ftmReply(6, 0), sim.diag(diag_test::ftmWriteRequest("a;b.txt", 0, "hi")));
  EXPECT_EQ("hi", sim_root::readNode("/data/vendor/fac_sources/FTM_AP/a;b.txt"));
  EXPECT_EQ(diag_test::ftmReadReply(0, 2, 0, "hi"),
            sim.diag(diag_test::ftmReadRequest(0, 100, "a;b.txt")));

  usleep(300000);  // a switch thread, had one started, would have run by now
  EXPECT_EQ("", sim_root::commandLog());
  EXPECT_FALSE(sim_root::exists("/cache/recovery/command"));
}

TEST(FactorySimDiag, WipeEndsThePhoneProcess) {
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  sim_root::clearCommandLog();
  EXPECT_EQ(Packet{}, sim.diag(stationRequest(56)));
  // It ends by itself, with status 0, before anyone stops it.
  siginfo_t info = {};
  for (int i = 0; i < 250 && info.si_pid == 0; ++i) {
    ASSERT_EQ(0, waitid(P_PID, static_cast<id_t>(sim.pid()), &info, WEXITED | WNOHANG | WNOWAIT));
    if (info.si_pid == 0) usleep(20000);
  }
  EXPECT_EQ(CLD_EXITED, info.si_code);
  EXPECT_EQ(0, info.si_status);
  EXPECT_EQ("--wipe_data\n--shutdown_after\n", sim_root::readNode("/cache/recovery/command"));
  EXPECT_EQ("reboot recovery\n", sim_root::commandLog());
}

// A message of no bytes is no close: the same connection still answers.
TEST(FactorySimDiag, EmptyMessageLeavesTheConnectionOpen) {
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  unique_fd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(fd.ok());
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  strncpy(addr.sun_path, sim.diagSocket().c_str(), sizeof(addr.sun_path) - 1);
  ASSERT_EQ(connect(fd.get(), reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)), 0);
  const Packet req = facRequest(5, 0);
  ASSERT_EQ(send(fd.get(), "", 0, 0), 0);
  ASSERT_EQ(send(fd.get(), req.data(), req.size(), 0), static_cast<ssize_t>(req.size()));
  struct pollfd p = {fd.get(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  Packet reply(65536);
  const ssize_t n = recv(fd.get(), reply.data(), reply.size(), 0);
  ASSERT_GT(n, 0);
  reply.resize(static_cast<size_t>(n));
  EXPECT_EQ(errorReply(19, withError(req, 11)), reply);
}

// A connection to the phone's diag socket; with `timeoutSet`, connected as
// a station that set a timeout first does it (non-blocking), which the
// backlog refuses rather than queues once it is full.
unique_fd connectDiag(const std::string& path, bool timeoutSet = false) {
  unique_fd fd(
      socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | (timeoutSet ? SOCK_NONBLOCK : 0), 0));
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
  if (!fd.ok() || connect(fd.get(), reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) != 0)
    return unique_fd();
  return fd;
}

Packet ask(int fd, const Packet& req) {
  if (send(fd, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) return {};
  struct pollfd p = {fd, POLLIN, 0};
  if (poll(&p, 1, 5000) != 1) return {};
  Packet reply(65536);
  const ssize_t n = recv(fd, reply.data(), reply.size(), MSG_DONTWAIT);
  reply.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return reply;
}

// A refused group with `tag` as its sub-command: its error reply carries
// the tag back, so each reply can be matched to its request.
Packet taggedRequest(uint32_t tag) { return facRequest(5, tag); }
Packet taggedReply(uint32_t tag) { return errorReply(19, withError(taggedRequest(tag), 11)); }

int cores() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  return sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
}

// An idle connection costs the phone a descriptor, not a thread.
TEST(FactorySimDiag, HeldConnectionsCostNoThreads) {
  struct rlimit files;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  files.rlim_cur = files.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
  constexpr int kHeld = 1500;
  ASSERT_GE(files.rlim_cur, static_cast<rlim_t>(kHeld + 100));
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  const int idle = sim_root::threadsOf(sim.pid());
  std::vector<unique_fd> held;
  for (uint32_t i = 0; i < kHeld; i++) {
    held.push_back(connectDiag(sim.diagSocket()));
    ASSERT_TRUE(held.back().ok()) << i;
    ASSERT_EQ(taggedReply(i), ask(held.back().get(), taggedRequest(i))) << i;
  }
  EXPECT_LE(sim_root::threadsOf(sim.pid()), idle + 2 * cores());
  // Every one still answers, after all the others came.
  for (uint32_t i = 0; i < kHeld; i += 100)
    EXPECT_EQ(taggedReply(i), ask(held[i].get(), taggedRequest(i)));
}

// 200 stations that set a timeout before they connect, back to back: the
// backlog takes them all.
TEST(FactorySimDiag, FastConnectsWithATimeoutSetAreAllAccepted) {
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  std::vector<unique_fd> links;
  for (int i = 0; i < 200; i++) {
    links.push_back(connectDiag(sim.diagSocket(), true));
    ASSERT_TRUE(links.back().ok()) << "connection " << i << ": " << strerror(errno);
  }
  for (uint32_t i = 0; i < links.size(); i++)
    EXPECT_EQ(taggedReply(i), ask(links[i].get(), taggedRequest(i))) << i;
}

// Stations on connections of their own, each sending its requests ahead of
// the replies: every connection gets its own replies, in its order, while
// the workers serve them all at once.
TEST(FactorySimDiag, RepliesFollowTheirRequestsOnEachConnection) {
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  constexpr int kStations = 16;
  constexpr uint32_t kAhead = 20;
  constexpr uint32_t kRounds = 10;
  std::vector<std::thread> stations;
  std::vector<int> wrong(kStations, 0);
  for (int s = 0; s < kStations; s++) {
    stations.emplace_back([&, s] {
      unique_fd fd = connectDiag(sim.diagSocket());
      for (uint32_t r = 0; r < kRounds; r++) {
        const uint32_t first = (static_cast<uint32_t>(s) << 16) | (r * kAhead);
        for (uint32_t i = 0; i < kAhead; i++) {
          const Packet req = taggedRequest(first + i);
          if (send(fd.get(), req.data(), req.size(), MSG_NOSIGNAL) < 0) wrong[s]++;
        }
        for (uint32_t i = 0; i < kAhead; i++) {
          struct pollfd p = {fd.get(), POLLIN, 0};
          Packet reply(65536);
          const ssize_t n =
              poll(&p, 1, 5000) == 1 ? recv(fd.get(), reply.data(), reply.size(), 0) : -1;
          reply.resize(n > 0 ? static_cast<size_t>(n) : 0);
          if (reply != taggedReply(first + i)) wrong[s]++;
        }
      }
    });
  }
  for (std::thread& t : stations) t.join();
  EXPECT_EQ(wrong, std::vector<int>(kStations, 0));
}

TEST(FactorySimDiag, SystemPowerAndBatteryGroupsAnswer) {
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  // 0/5 item 3: the build name from the profile's properties.
  Packet info = facReply(0, 5, 149);
  const std::string build = "P1_V1.0.0_20261201";
  std::copy(build.begin(), build.end(), info.begin() + 17);
  EXPECT_EQ(info, sim.diag(facRequest(0, 5, 0, {3, 0})));
  // 3/1 mode 5 does nothing and says so with status 0.
  EXPECT_EQ(facReply(3, 1, 20), sim.diag(facRequest(3, 1, 0, {5})));
  // 6/2: the battery capacity of the profile's node, through the facade.
  Packet capacity = facReply(6, 2, 24);
  capacity[17] = '7';
  capacity[18] = '8';
  EXPECT_EQ(capacity, sim.diag(facRequest(6, 2)));
  // 6/3 item 2 selects no reading: status 1.
  Packet none = facReply(6, 3, 68);
  none[16] = 1;
  EXPECT_EQ(none, sim.diag(facRequest(6, 3, 0, {2, 0})));
}

}  // namespace

TEST(FactorySimDiag, DeviceCameraAudioRecordAndAddressGroupsAnswer) {
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  // The phone keeps its sensors hardware module where the loader looks.
  EXPECT_TRUE(sim_root::exists("/vendor/lib64/hw/sensors.default.so"));
  auto status = [](uint16_t group, uint32_t sub, size_t length, uint8_t s,
                   const std::string& text = "") {
    return diag_test::facStatusReply(group, sub, length, s, text);
  };
  // 2/4 and 2/5: a SKU text through the phone's custom-NV service and back.
  const std::string sku("SKU-99H-P1\0\0\0\0\0\0", 16);
  Packet set{0};
  set.insert(set.end(), sku.begin(), sku.end());
  EXPECT_EQ(status(2, 4, 20, 0), sim.diag(facRequest(2, 4, 0, set)));
  EXPECT_EQ(status(2, 5, 36, 0, sku), sim.diag(facRequest(2, 5, 0, {0})));
  // 4/2 id 11: the SIM detection record has no read.
  EXPECT_EQ(status(4, 2, 81, 1), sim.diag(facRequest(4, 2, 0, {11})));
  // 9/3: the radio test property is not set on this phone.
  EXPECT_EQ(status(9, 3, 20, 1), sim.diag(facRequest(9, 3)));
  // 12/1: the phone lists its SD card.
  EXPECT_EQ(status(12, 1, 20, 0), sim.diag(facRequest(12, 1)));
  // 13/4 id 5 and 14/0 item 18 name no item.
  EXPECT_EQ(status(13, 4, 49, 1), sim.diag(facRequest(13, 4, 0, {5})));
  EXPECT_EQ(status(14, 0, 84, 1), sim.diag(facRequest(14, 0, 0, {18, 0})));
  // 15/1 item 4 is no amplifier item.
  EXPECT_EQ(status(15, 1, 33, 1), sim.diag(facRequest(15, 1, 0, {4})));
  // 18/4: the iris LED state node.
  EXPECT_EQ(status(18, 4, 20, 0, "\x01"), sim.diag(facRequest(18, 4)));
  // 19/0: no test application answers the dual verification.
  EXPECT_EQ(status(19, 0, 20, 1), sim.diag(facRequest(19, 0)));
}
