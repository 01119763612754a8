// Factory group 0: sizes, reset, the fuse flag and its check, phone
// information, the camera flag, the LED tip, sleep, the drive-node stub, the
// flags, the NFC SIM choice, sync and the pressure test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ata_qcom/diag_fac_system.h"
#include "control/property_control.h"
#include "diag_packets.h"
#include "recording_table.h"
#include "support/fakes/fake_factory_interface.h"
#include "support/sim_root.h"

namespace {

using diag_test::facReply;
using diag_test::facRequest;
using sim_log::logged;
using diag_test::Packet;
using diag_test::send;
using diag_test::putU32;
using diag_test::RecordingTable;
using fakes::FakeFactoryInterface;
using FI = FakeFactoryInterface::method;


// In these replies the status is byte 16 and the text starts at 17. The size replies differ and
// have a builder of their own.
Packet reply(uint32_t sub, size_t length, uint8_t status, const std::string& text = "") {
  return diag_test::facStatusReply(0, sub, length, status, text);
}

// Replies of 0/0 to 0/2: u32 value at 16, status at 20.
Packet sizeReply(uint32_t sub, uint32_t value, uint8_t status) {
  Packet p = facReply(0, sub, 24);
  putU32(p, 16, value);
  p[20] = status;
  return p;
}

// The handler of sub-command 0, 1 or 2.
const char* sizeFunc(uint32_t sub) {
  // Indexed directly by the sub-command, so only 0, 1 and 2 may be passed.
  static const char* const kNames[] = {"qendiag_fac_check_rom_size", "qendiag_fac_check_ram_size",
                                       "qendiag_fac_get_cpu_max_freq_size"};
  return kNames[sub];
}

// Compared as a whole line, so both line feeds at the end count.
const char kReadError[] = "read node is ERROR ! error_no[22] operate file failure! \n\n";

class FacSystem : public diag_test::RoutedTest {};

TEST_F(FacSystem, SizesAreWholeNumbers) {
  const struct Case {
    const char* what;
    uint32_t sub;
    const char* words;
    std::optional<RecordingTable::Reply> answer;
    Packet expected;
  } cases[] = {
      {"ROM in G", 0, "ROM", RecordingTable::Reply{0, "64G"}, sizeReply(0, 64, 0)},
      {"RAM in G", 1, "RAM", RecordingTable::Reply{0, "8G"}, sizeReply(1, 8, 0)},
      {"RAM unknown to the service", 1, "RAM", RecordingTable::Reply{0, "-1G"}, sizeReply(1, 0, 1)},
      {"ROM not a number", 0, "ROM", RecordingTable::Reply{0, "64GB"}, sizeReply(0, 0, 1)},
      {"ROM unanswered", 0, "ROM", std::nullopt, sizeReply(0, 0, 1)},
      {"frequency", 2, "CPU_Freq", RecordingTable::Reply{0, "2400000"}, sizeReply(2, 2400000, 0)},
      {"frequency 0", 2, "CPU_Freq", RecordingTable::Reply{0, "0"}, sizeReply(2, 0, 1)},
      {"frequency failed", 2, "CPU_Freq", RecordingTable::Reply{1, "2400000"}, sizeReply(2, 0, 1)},
      {"frequency is not in G", 2, "CPU_Freq", RecordingTable::Reply{0, "2400G"}, sizeReply(2, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table.clear();
    table.replies.clear();
    if (c.answer) table.script(c.words, c.answer->result, c.answer->msg);
    sim_log::clear();
    EXPECT_EQ(c.expected, send(facRequest(0, c.sub)));
    EXPECT_EQ(std::vector<std::string>{std::string("query ") + c.words}, table.offered());
    EXPECT_EQ(c.expected[20] == 1, logged(sizeFunc(c.sub), kReadError)) << "the read error line";
  }
}

TEST_F(FacSystem, WordsAndTheirStatus) {
  table.script("recovery_wipe_data", 0, "pass");
  table.script("clearALL", 0, "pass");
  table.script("clearFingerprintData", 1, "fail");
  table.script("exit_velqari", 0, "pass");
  table.script("mode,3", 0, "pass");
  table.script("nfc_sim,sim2", 0, "pass");
  table.script("SYNC", 0, "pass");
  diag_test::expectRouted(table, {
      {"wipe", facRequest(0, 3), reply(3, 48, 0), {"ctrl recovery_wipe_data"}},
      {"sleep", facRequest(0, 12, 0, {30, 0, 0, 0}), reply(12, 20, 0), {"ctrl power,sleep,30"}},
      {"ata flag, sent is enough", facRequest(0, 15), reply(15, 20, 0), {"ctrl write_ataflag"}},
      {"exit", facRequest(0, 16), reply(16, 20, 0), {"ctrl exit_velqari"}},
      {"clear flags", facRequest(0, 18), reply(18, 20, 0), {"ctrl clearALL"}},
      {"fingerprint data", facRequest(0, 19), reply(19, 20, 1), {"ctrl clearFingerprintData"}},
      {"mode 3", facRequest(0, 21, 0, {3}), reply(21, 20, 0), {"query mode,3"}},
      {"mode 4 unanswered", facRequest(0, 21, 0, {4}), reply(21, 20, 1), {"query mode,4"}},
      {"NFC SIM 2", facRequest(0, 26, 0, {2}), reply(26, 17, 0), {"ctrl nfc_sim,sim2"}},
      {"sync", facRequest(0, 31), reply(31, 17, 0), {"ctrl SYNC"}},
  });
  // The exit's status is its answered result, never a passed 0 for a
  // result whose low byte is 0.
  const struct {
    int32_t result;
    uint8_t status;
  } kExits[] = {{0, 0}, {1, 1}, {7, 7}, {256, 1}, {258, 2}};
  for (const auto& c : kExits) {
    SCOPED_TRACE(c.result);
    table.script("exit_velqari", c.result, "");
    EXPECT_EQ(reply(16, 20, c.status), send(facRequest(0, 16)));
  }
  // The sleep number needs its four bytes.
  const Packet shortSleep = facRequest(0, 12, 0, {30});
  EXPECT_EQ(diag_test::errorReply(20, diag_test::withError(shortSleep, 3)), send(shortSleep));
}

TEST_F(FacSystem, PhoneInformation) {
  android::sp<FakeFactoryInterface> fi = new FakeFactoryInterface;
  fi->registerAsService();
  fi->answer(FI::get_SN).texts = {"SN0001"};
  fi->answer(FI::getTestResultFromNV).b = true;
  table.script("EMMCID", 0, "150100484147344133");
  table.script("runintest", 1, "0");
  table.script("CpuID", 0, std::string(128, 'k'));
  table.script("CPUNAME", 0, std::string(127, 'c'));
  const auto id = [](uint16_t v) { return Packet{static_cast<uint8_t>(v), 0}; };
  const struct Case {
    const char* what;
    uint16_t id;
    std::string verifiedBoot;
    Packet expected;
  } cases[] = {
      {"query", 0, "", reply(5, 149, 0, "150100484147344133")},
      {"query answered fail", 6, "", reply(5, 149, 1)},
      {"query nobody serves", 1, "", reply(5, 149, 1)},
      {"property", 3, "", reply(5, 149, 0, "P1_V1.0.0_20261201")},
      {"property unset", 8, "", reply(5, 149, 1, "unknown")},
      {"128 characters: cut, refused", 2, "", reply(5, 149, 1, std::string(93, 'k'))},
      {"127 characters: cut, taken", 13, "", reply(5, 149, 0, std::string(93, 'c'))},
      {"serial number", 4, "", reply(5, 149, 0, "SN0001")},
      {"NV test result", 5, "", reply(5, 149, 0, "pass")},
      {"boot state green", 12, "green", reply(5, 149, 0, "TRUE")},
      {"boot state orange", 12, "orange", reply(5, 149, 0, "FALSE")},
      {"unknown id", 18, "", reply(5, 149, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.verifiedBoot.empty()) sim_props::set("ro.boot.verifiedbootstate", c.verifiedBoot);
    EXPECT_EQ(c.expected, send(facRequest(0, 5, 0, id(c.id))));
  }
  EXPECT_TRUE(logged("qendiag_fac_read_phone_info", "Factory: Unknown phone info cmd id: 18"));
  EXPECT_TRUE(logged("qendiag_verified_boot", "getprop ro.boot.verifiedbootstate phone_pro_info=orange  len=6 \n"));
  // "unknown" is the default of an unset property, never a value.
  sim_props::clear("ro.vendor.build.display.qenid");
  EXPECT_EQ(reply(5, 149, 1, "unknown"), send(facRequest(0, 5, 0, id(3))));
}

TEST_F(FacSystem, FuseFlagOnTheMiscPartition) {
  const char kMisc[] = "/dev/block/bootdevice/by-name/misc";
  EXPECT_EQ(reply(4, 21, 0), send(facRequest(0, 4)));
  const std::string misc = sim_root::readNode(kMisc);
  ASSERT_EQ(65536u, misc.size());
  EXPECT_EQ("QFPROMblown", misc.substr(32768, 11));
  EXPECT_EQ(std::string(32768, '\0'), misc.substr(0, 32768));
  EXPECT_EQ(std::string(65536 - 32779, '\0'), misc.substr(32779));
  EXPECT_TRUE(logged("qendiag_write_misc", "commands is 11/11"));

  // A partition that takes only part of the flag: the count written is
  // logged, and the flag is not written.
  struct rlimit saved;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = saved;
  limit.rlim_cur = 32768 + 5;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
  const Packet partial = send(facRequest(0, 4));
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &saved));
  EXPECT_EQ(reply(4, 21, 1), partial);
  EXPECT_TRUE(logged("qendiag_write_misc", "commands is 5/11"));

  sim_root::removeNode(kMisc);
  EXPECT_EQ(reply(4, 21, 1), send(facRequest(0, 4)));
  EXPECT_TRUE(logged("qendiag_write_misc", "qendiag_write_misc:fail to open the misc path"));
  EXPECT_FALSE(sim_root::exists(kMisc));
}

TEST_F(FacSystem, FuseCheck) {
  // The whole text has to match, with either case of the x: one digit fewer or one more is not
  // blown, so a prefix comparison would be wrong.
  const struct {
    const char* text;
    bool blown;
  } cases[] = {
      {"0x303030", true}, {"0X303030", true}, {"0x30303", false}, {"0x3030301", false},
      {"", false},        {"0x", false},      {"0x000000", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.blown, qendiag_fuse_reg_blown(c.text));
  }
  // A null text is answered with false and not read.
  EXPECT_FALSE(qendiag_fuse_reg_blown(nullptr));
  // The host's procfs has no fuse register: status 1 and no verdict.
  EXPECT_EQ(reply(7, 24, 1), send(facRequest(0, 7)));
}

TEST_F(FacSystem, CameraFlag) {
  const char kFlag[] = "/data/misc/camera/dualcam_flag.bin";
  // The status stays at byte 16 and the flag is a 32-bit value at byte 20.
  const auto flagReply = [](uint8_t status, uint32_t value) {
    Packet p = reply(9, 28, status);
    putU32(p, 20, value);
    return p;
  };
  // The escape ends after 03 because 'r' is no hex digit. The flag is the first byte alone, so the
  // value is 3 and "rest" is ignored.
  sim_root::writeNode(kFlag, "\x03rest");
  EXPECT_EQ(flagReply(0, 3), send(facRequest(0, 9)));
  EXPECT_EQ(3, check_camera_cali_flag());
  // An empty file has no flag byte and is treated like a missing one: the reply has status 1 and
  // value 0, while the helper called directly returns -1.
  sim_root::writeNode(kFlag, "");
  EXPECT_EQ(flagReply(1, 0), send(facRequest(0, 9)));
  EXPECT_EQ(-1, check_camera_cali_flag());
  sim_root::removeNode(kFlag);
  EXPECT_EQ(flagReply(1, 0), send(facRequest(0, 9)));
  EXPECT_TRUE(logged("check_camera_cali_flag", "open /data/misc/camera/dualcam_flag.bin fali"));
}

TEST_F(FacSystem, LedTipClosesAfterItsDelay) {
  table.script("led,close", 0, "pass");
  // Taken before the request goes out, so the measured delay cannot come out shorter than the real
  // one.
  const auto start = RecordingTable::Clock::now();
  EXPECT_EQ(reply(11, 20, 0), send(facRequest(0, 11, 0, {1})));
  // The reply does not wait for the close.
  EXPECT_LT(RecordingTable::Clock::now() - start, std::chrono::milliseconds(900));
  // The payload asks for a delay of 1 second, and up to 4 are allowed for it on a busy machine.
  ASSERT_TRUE(table.waitFor(1, std::chrono::seconds(4)));
  EXPECT_EQ(std::vector<std::string>{"ctrl led,close"}, table.offered());
  {
    // The list of times is filled by the closing thread, so it is read under the table's lock. The
    // inner block releases the lock before the polling starts.
    std::lock_guard<std::mutex> guard(table.lock);
    EXPECT_GE(table.when[0] - start, std::chrono::seconds(1));
  }
  // The thread's last act; the test ends only after it.
  for (int i = 0; i < 100 && !logged("close_led_tip", "close led tip sucess"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(logged("close_led_tip", "close led tip sucess"));
}

TEST_F(FacSystem, RepeatedLedTipRequestsShareOneTimer) {
  table.script("led,close", 0, "pass");
  // Idle is counted once the first request has started the diag stand-in's
  // own threads.
  send(facRequest(0, 14, 0, {0, 0, 0}));
  const int idle = sim_root::threadsOf();
  for (int i = 0; i < 300; ++i) ASSERT_EQ(reply(11, 20, 0), send(facRequest(0, 11, 0, {1})));
  EXPECT_LE(sim_root::threadsOf(), idle + 2);
  const auto last = RecordingTable::Clock::now();
  ASSERT_TRUE(table.waitFor(1, std::chrono::seconds(4)));
  {
    std::lock_guard<std::mutex> guard(table.lock);
    EXPECT_GE(table.when[0] - last, std::chrono::milliseconds(900));  // from the last request
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(std::vector<std::string>{"ctrl led,close"}, table.offered());

  // A new request moves the deadline, also to an earlier time.
  ASSERT_EQ(reply(11, 20, 0), send(facRequest(0, 11, 0, {2})));
  const auto start = RecordingTable::Clock::now();
  ASSERT_EQ(reply(11, 20, 0), send(facRequest(0, 11, 0, {0})));
  ASSERT_TRUE(table.waitFor(2, std::chrono::seconds(1)));
  {
    std::lock_guard<std::mutex> guard(table.lock);
    EXPECT_LT(table.when[1] - start, std::chrono::milliseconds(800));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_EQ(2u, table.offered().size());
  for (int i = 0; i < 100 && sim_root::threadsOf() > idle; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(sim_root::threadsOf(), idle);  // the timer's thread ends with its work
}

TEST_F(FacSystem, DriveNodeAnswersWithoutANode) {
  // Builds two zero bytes, the operation and then `data` filler bytes, so the length of the data
  // can be varied on its own.
  const auto req = [](uint8_t op, size_t data) {
    Packet payload{0, 0, op};
    payload.resize(3 + data, 0x5A);
    return facRequest(0, 14, 0, payload);
  };
  // Operation 0 reads and needs no data. Operation 1 writes and needs all 32 bytes: 31 give status
  // 1, here in the normal reply and not as an error 3. Operation 2 is not supported.
  EXPECT_EQ(reply(14, 52, 0), send(req(0, 0)));
  EXPECT_TRUE(logged("qendiag_fac_handle_drive_node", "read Driver node data  is "));
  EXPECT_EQ(reply(14, 52, 0), send(req(1, 32)));
  EXPECT_EQ(reply(14, 52, 1), send(req(1, 31)));  // data cut short
  EXPECT_EQ(reply(14, 52, 1), send(req(2, 32)));
  EXPECT_TRUE(logged("qendiag_fac_handle_drive_node", "Now is not support"));
  EXPECT_TRUE(table.offered().empty());
}

TEST_F(FacSystem, PressureTest) {
  table.script("case_name:BAROMETER", 0, "pass");
  const auto req = [](const std::string& name, const std::string& data) {
    // The name is a fixed field of 24 bytes padded with NULs, followed by the data and its
    // terminator. The copy does not check the length, so names here must fit in 24 characters.
    Packet payload(24, 0);
    std::copy(name.begin(), name.end(), payload.begin());
    payload.insert(payload.end(), data.begin(), data.end());
    payload.push_back(0);
    return facRequest(0, 32, 0, payload);
  };
  const struct Case {
    const char* what;
    Packet req;
    uint8_t status;
    std::vector<std::string> offered;
    std::string standard;
  } cases[] = {
      {"runs", req("BAROMETER", "1013.25"), 0, {"runcase case_name:BAROMETER"}, "1013.25"},
      {"empty name", req("", "1013.25"), 1, {}, ""},
      {"empty data", req("BAROMETER", ""), 1, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table.clear();
    // The refused rows expect no stored value, so the one saved by the first row has to go.
    sim_props::clear("persist.vendor.pressure.standard_data");
    Packet expected = reply(32, 44, c.status);
    // The reply repeats the name field even when the request is refused: bytes 16 to 39 of the
    // request appear at 17 to 40, one further on because the status comes first.
    std::copy(c.req.begin() + 16, c.req.begin() + 40, expected.begin() + 17);
    EXPECT_EQ(expected, send(c.req));
    EXPECT_EQ(c.offered, table.offered());
    EXPECT_EQ(c.standard, sim_props::get("persist.vendor.pressure.standard_data"));
  }
  {
    std::lock_guard<std::mutex> guard(table.lock);
    // Empties the recorded words directly and under the lock, so the last check sees only what the
    // next request offers.
    table.seen.clear();
  }
  // The standard value is stored before the case is run, so when storing fails the status is 1 and
  // no case starts. Running it anyway would test against an old standard.
  sim_props::failNextSet();
  EXPECT_EQ(1, send(req("BAROMETER", "1013.25"))[16]);
  EXPECT_TRUE(table.offered().empty());
}

}  // namespace
