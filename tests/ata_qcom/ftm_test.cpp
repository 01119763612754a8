// Diag command 52: the FTM commands, through the diag library's tables, with
// a test client that records what it is sent and answers as scripted.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <cstring>
#include <string>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "utils/customNvUtils.h"
#include "control/diag_control.h"
#include "control/property_control.h"
#include "diag_packets.h"
#include "recording_table.h"
#include "support/fakes/fake_app_client.h"
#include "support/fakes/fake_custom_nv.h"
#include "support/sim_root.h"

using diag_test::errorReply;
using diag_test::ftmReply;
using diag_test::ftmRequest;
using diag_test::Packet;
using diag_test::putU16;
using diag_test::putU32;
using diag_test::u16At;
using diag_test::u32At;
using fakes::FakeAppClient;
using sim_diag::Outcome;

namespace {

// Sends command 52 requests and checks the reply bytes together with their effects: files under
// kDir, messages recorded by the test client, properties, logged commands or the custom-NV record.
// File reads and writes are tried on the phone first and go to the client when the phone cannot
// open the file, while the case commands go to the client directly. A reply holds the command ID
// at byte 4, a u16 status at byte 10 and the command's data from byte 12. Tests that expect client
// traffic must call addClient first.
const std::string kDir = "/data/vendor/fac_sources/FTM_AP/";

// Adds no terminator and keeps embedded NULs, so callers that need a NUL-ended name pass an
// explicit length, as in std::string("seq.cfg\0", 8).
Packet bytes(const std::string& s) { return Packet(s.begin(), s.end()); }
// The caller must make sure that at + n lies within the packet; nothing here checks it.
std::string text(const Packet& p, size_t at, size_t n) {
  return std::string(p.begin() + at, p.begin() + at + n);
}

Packet readRequest(uint32_t offset, uint16_t max, const std::string& name) {
  return diag_test::ftmReadRequest(offset, max, name);
}
Packet writeRequest(const std::string& name, uint8_t append, const std::string& content,
                    int declared = -1) {
  return diag_test::ftmWriteRequest(name, append, content, declared);
}

class Ftm : public ::testing::Test {
 protected:
  // Clearing the log keeps a message from an earlier test from satisfying a log check in this one.
  void SetUp() override {
    ataFactoryComm::instantiate();
    sim_log::clear();
  }

  // Registers the test client for the default package.
  void addClient(uint8_t result, const std::string& msg = "", const Packet& data = {}) {
    client = new FakeAppClient();
    client->answer.result = result;
    client->answer.msg = msg;
    client->answer.data = data;
    ataFactoryComm::registerClient(velqari_pkg, fakes::remoteOf(client));
  }

  // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value; a wrong
  // outcome is reported and the test goes on with whatever packet came back.
  Packet reply(const Packet& req) {
    sim_diag::Result r = sim_diag::request(req);
    EXPECT_EQ(Outcome::kReply, r.outcome);
    return r.reply;
  }

  android::sp<FakeAppClient> client;
};

TEST_F(Ftm, ReadsAFileOfTheWorkingDirectory) {
  std::string content;
  for (int i = 0; i < 3000; ++i) content.push_back(static_cast<char>('a' + i % 26));
  sim_root::writeNode(kDir + "fixture.bin", content);
  const struct Case {
    const char* what;
    uint32_t offset;
    uint16_t max;
    uint16_t status;
    size_t count;
  } cases[] = {
      {"from the start, capped at 1024", 0, 4096, 0, 1024},
      {"a few bytes", 100, 16, 0, 16},
      {"partial at the end", 2990, 100, 0, 10},
      {"offset at the size", 3000, 100, 2, 0},
      {"offset past the end", 5000, 100, 2, 0},
  };
  // The reply is 12 bytes of header and status, 10 of file size, offset and count, and a fixed
  // 1024-byte data area: 1046 in all, however little was read. Reading 100 bytes at 2990 of 3000
  // yields 10 with status 0, while an offset at or past the size gives status 2 and still reports
  // the size and offset.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Packet data;
    putU32(data, 0, 3000);
    putU32(data, 4, c.offset);
    putU16(data, 8, static_cast<uint16_t>(c.count));
    // substr throws when the offset is beyond the string, as 5000 is here, so it is called only
    // when bytes are expected.
    const std::string part = c.count > 0 ? content.substr(c.offset, c.count) : "";
    data.insert(data.end(), part.begin(), part.end());
    EXPECT_EQ(ftmReply(5, c.status, data, 1046), reply(readRequest(c.offset, c.max, "fixture.bin")));
  }
}

TEST_F(Ftm, NamesWithASlashAreUsedAsTheyAre) {
  sim_root::writeNode("/data/local/tmp/abs.txt", "absolute");
  Packet r = reply(readRequest(0, 64, "/data/local/tmp/abs.txt"));
  EXPECT_EQ(0, u16At(r, 10));
  EXPECT_EQ(8u, u16At(r, 20));
  EXPECT_EQ("absolute", text(r, 22, 8));

  // The bare name is looked for in the working directory only; the phone
  // has no such file there, so the client is asked for it.
  addClient(0);
  // The client answers without fields or data, so the count is 0; the record shows that it was
  // given the full path under kDir, not the bare name.
  r = reply(readRequest(0, 64, "abs.txt"));
  EXPECT_EQ(0u, u16At(r, 20));
  ASSERT_EQ(1u, client->records().size());
  EXPECT_EQ("read_file", std::string(client->records()[0].sub));
  EXPECT_EQ("filepath:" + kDir + "abs.txt;offset:0;max_size:64",
            std::string(client->records()[0].msg));
}

TEST_F(Ftm, ReadFromTheClientCountsOnlyWhatItCarried) {
  const struct Case {
    const char* what;
    uint8_t result;
    std::string msg;
    std::string data;
    uint16_t status;
    uint32_t fileSize;
    uint16_t count;
  } cases[] = {
      {"as announced", 0, "file_size:5000;readSize:8", "12345678", 0, 5000, 8},
      {"readSize past the data", 0, "file_size:40;readSize:900", "wxyz", 0, 40, 4},
      {"no readSize", 0, "file_size:7", "abc", 0, 7, 0},
      {"no file_size", 0, "readSize:2", "ab", 0, 0, 2},
      {"client failed", 1, "file_size:9;readSize:1", "q", 3, 9, 1},
  };
  // The count is the smaller of readSize and the bytes delivered: 900 announced with 4 carried
  // gives 4, and no readSize gives 0 even though 3 bytes came. A failing client gives status 3,
  // yet its size and data are still passed on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    addClient(c.result, c.msg, bytes(c.data));
    Packet r = reply(readRequest(12, 100, "/nowhere/file.bin"));
    EXPECT_EQ("filepath:/nowhere/file.bin;offset:12;max_size:100",
              std::string(client->records().at(0).msg));
    EXPECT_EQ(c.status, u16At(r, 10));
    EXPECT_EQ(c.fileSize, u32At(r, 12));
    // The offset is echoed from the request; the client's answers do not contain one.
    EXPECT_EQ(12u, u32At(r, 16));
    EXPECT_EQ(c.count, u16At(r, 20));
    EXPECT_EQ(c.data.substr(0, c.count), text(r, 22, c.count));
    // The rest of the data area must be zero, so bytes beyond the count never show up in the
    // reply.
    EXPECT_EQ(Packet(1024 - c.count, 0), Packet(r.begin() + 22 + c.count, r.end()));
  }
}

TEST_F(Ftm, WriteTruncatesOrAppends) {
  const struct Step {
    uint8_t append;
    std::string content;
    std::string after;
  } steps[] = {
      {0, "abc", "abc"}, {1, "def", "abcdef"}, {0, "x", "x"}, {1, "", "x"}, {0, "", ""},
  };
  // The steps build on the file left by the one before, so their order matters. An empty append
  // leaves "x" as it is, while an empty write without append truncates it to nothing.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.content);
    EXPECT_EQ(ftmReply(6, 0), reply(writeRequest("out.txt", s.append, s.content)));
    EXPECT_EQ(s.after, sim_root::readNode(kDir + "out.txt"));
  }
}

ino_t inodeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A whole write makes a new file beside the old one and renames it over; a
// kernel node, where no file can be made beside it, and an append are
// written in place.
TEST_F(Ftm, WholeWritesReplaceTheFileAndNodesAreWrittenInPlace) {
  const std::string kNode = "/sys/class/ftm_probe/enable";
  std::filesystem::create_directories(kDir);
  std::filesystem::remove(kDir + "node_link");
  ASSERT_EQ(0, symlink(kNode.c_str(), (kDir + "node_link").c_str()));
  const struct Case {
    const char* name;
    std::string file;  // what the name stands for
    uint8_t append;
    bool replaced;
    std::string after;
  } cases[] = {
      {"whole.txt", kDir + "whole.txt", 0, true, "NEW"},
      {"log.txt", kDir + "log.txt", 1, false, "OLDNEW"},
      {kNode.c_str(), kNode, 0, false, "NEW"},
      {"node_link", kNode, 0, false, "NEW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_root::writeNode(c.file, "OLD");
    const ino_t before = inodeOf(c.file);
    EXPECT_EQ(ftmReply(6, 0), reply(writeRequest(c.name, c.append, "NEW")));
    EXPECT_EQ(c.after, sim_root::readNode(c.file));
    EXPECT_EQ(c.replaced, inodeOf(c.file) != before);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(kDir + "node_link"));
}

TEST_F(Ftm, AWholeWriteOnAFullDiskKeepsTheOldContent) {
  const std::string folder = kDir.substr(0, kDir.size() - 1);
  sim_root::writeNode(kDir + "cal.bin", "OLDDATA");
  ASSERT_TRUE(sim_root::fullDisk(folder, 64 * 1024));
  EXPECT_EQ(ftmReply(6, 1), reply(writeRequest("cal.bin", 0, std::string(8000, 'n'))));
  EXPECT_EQ("OLDDATA", sim_root::readNode(kDir + "cal.bin"));
  sim_root::emptyDisk(folder);
}

TEST_F(Ftm, RequestsThatOverrunAreRefused) {
  addClient(0);
  Packet noNul = ftmRequest(6, bytes("out.txt"));
  Packet shortRead = ftmRequest(5, Packet{1, 0, 0, 0, 8});
  const struct Case {
    const char* what;
    Packet req;
  } cases[] = {
      {"size past the data", writeRequest("out.txt", 0, "abc", 100)},
      {"name without its end", noNul},
      {"no size field", ftmRequest(6, Packet{'o', 0, 0})},
      {"read without its fields", shortRead},
      {"path too long to send", writeRequest(std::string(260, 'n'), 0, "abc")},
      {"exit test without its result", ftmRequest(10, Packet{1, 2})},
      {"utility without ops", ftmRequest(20, Packet{1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorReply(20, c.req), reply(c.req));
  }
  EXPECT_FALSE(sim_root::exists(kDir + "out.txt"));
  EXPECT_TRUE(client->records().empty());
}

// A ';' would split the client's "key:value;" text, so such a name is never
// sent; a file the phone opens itself is read and written as any other.
TEST_F(Ftm, NamesWithASemicolonAreServedByThePhoneOnly) {
  addClient(0);
  EXPECT_EQ(ftmReply(6, 0), reply(writeRequest("a;append:1", 0, "abc")));
  EXPECT_EQ("abc", sim_root::readNode(kDir + "a;append:1"));
  EXPECT_EQ(diag_test::ftmReadReply(0, 3, 1, "bc"), reply(readRequest(1, 10, "a;append:1")));

  // Not on the phone: answered as the client's failure without asking it.
  EXPECT_EQ(diag_test::ftmReadReply(3, 0, 9, ""), reply(readRequest(9, 10, "x;offset:9")));
  EXPECT_EQ(ftmReply(6, 2), reply(writeRequest("/nowhere/b;append:1", 0, "abc")));
  EXPECT_TRUE(client->records().empty());
}

TEST_F(Ftm, WriteThePhoneCannotOpenGoesToTheClient) {
  const struct Case {
    uint8_t result;
    uint16_t status;
  } cases[] = {{0, 0}, {4, 2}};
  // The content travels as the record's data and not in its message, which carries just the path
  // and the append flag. A client result of 4 becomes status 2, not 4.
  for (const Case& c : cases) {
    addClient(c.result);
    EXPECT_EQ(ftmReply(6, c.status), reply(writeRequest("/nowhere/f.bin", 1, "DATA")));
    ASSERT_EQ(1u, client->records().size());
    const auto rec = client->records()[0];
    EXPECT_EQ("write_file", std::string(rec.sub));
    EXPECT_EQ("filepath:/nowhere/f.bin;append:1", std::string(rec.msg));
    EXPECT_EQ(bytes("DATA"), Packet(rec.data.begin(), rec.data.end()));
  }
}

TEST_F(Ftm, EraseRemovesFilesAndKeepsSubdirectories) {
  sim_root::writeNode(kDir + "a.txt", "a");
  sim_root::writeNode(kDir + "b.log", "b");
  sim_root::writeNode(kDir + "sub/keep.txt", "k");
  sim_root::writeNode("/data/local/tmp/target", "t");
  ASSERT_EQ(0, symlink("/data/local/tmp/target", (kDir + "link").c_str()));
  EXPECT_EQ(ftmReply(7, 0), reply(ftmRequest(7)));
  EXPECT_FALSE(sim_root::exists(kDir + "a.txt"));
  EXPECT_FALSE(sim_root::exists(kDir + "b.log"));
  EXPECT_EQ("k", sim_root::readNode(kDir + "sub/keep.txt"));
  struct stat st;
  // lstat looks at the link itself; stat would follow it and so could not tell whether the link
  // survived.
  EXPECT_EQ(0, lstat((kDir + "link").c_str(), &st));
  EXPECT_EQ("t", sim_root::readNode("/data/local/tmp/target"));
}

TEST_F(Ftm, DirectoryListNamesEveryVisibleEntry) {
  sim_root::writeNode(kDir + "one.txt", "1");
  sim_root::writeNode(kDir + "sub/two.txt", "2");
  sim_root::writeNode(kDir + ".hidden", "h");
  EXPECT_EQ(ftmReply(9, 0), reply(ftmRequest(9)));
  std::vector<std::string> names;
  // directory.txt appears in its own list, so it must exist before the entries are read. The list
  // does not descend: sub is named, two.txt is not.
  const std::string list = sim_root::readNode(kDir + "directory.txt");
  // Takes only names ended by a newline; a last entry without one would be missed and fail the
  // comparison.
  for (size_t at = 0, nl; (nl = list.find('\n', at)) != std::string::npos; at = nl + 1) {
    names.push_back(list.substr(at, nl - at));
  }
  // Directory order is not fixed, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"directory.txt", "one.txt", "sub"}), names);
}

TEST_F(Ftm, IdsWithoutACommandGetNoReply) {
  for (uint16_t id : {11, 19, 23, 58, 60, 251, 253, 0xFFFF}) {
    EXPECT_EQ(Outcome::kNoReply, sim_diag::request(ftmRequest(id)).outcome) << id;
  }
  // A header with no command ID is a malformed request and gets an error packet, unlike an unknown
  // ID, which gets silence.
  const Packet bare = diag_test::header(52);
  EXPECT_EQ(errorReply(20, bare), reply(bare));
}

TEST_F(Ftm, ClientCommandsSendTheirMessageAndReportItsResult) {
  Packet exitData;
  // Sent as 0xFFFFFFFD; the expected text "-3" shows that the field is read as signed.
  putU32(exitData, 0, static_cast<uint32_t>(-3));
  exitData.insert(exitData.end(), {'K', 'E', 'Y', 0});
  // A zero-filled 64-byte name field, so "LCD" ends at its first NUL and the data starts at 64.
  Packet appendData(64, 0);
  memcpy(appendData.data(), "LCD", 3);
  appendData.insert(appendData.end(), {'r', 'g', 'b', 0});
  // The first 64 letters are the name and the other six run into the data, giving "NNNNNNd". The
  // name must be bounded by the field width, not by a search for a NUL.
  Packet longName(70, 'N');  // fills its 64-byte field: no NUL before the data
  longName.insert(longName.end(), {'d', 0});
  const struct Case {
    Packet req;
    const char* sub;
    std::string msg;
  } cases[] = {
      {ftmRequest(1, bytes(std::string("seq.cfg\0", 8))), "reconfig", "cfg_path:" + kDir + "seq.cfg"},
      {ftmRequest(2), "clear", ""},
      {ftmRequest(3, bytes(std::string("KEY_TEST\0", 9))), "runcase", "case_name:KEY_TEST"},
      {ftmRequest(4), "runall", ""},
      {ftmRequest(8), "listcase", "testlist_path:" + kDir + "testlist.txt"},
      {ftmRequest(10, exitData), "exitcase", "case_name:KEY;exit_result:-3"},
      {ftmRequest(21, appendData), "append", "case_name:LCD;case_data:rgb"},
      {ftmRequest(21, longName), "append", "case_name:" + std::string(64, 'N') + ";case_data:NNNNNNd"},
      {ftmRequest(59), "ctrl", "clearFingerprintData"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    // Both results are tried so that the status is shown to follow the client and not to be a
    // constant.
    for (uint8_t result : {0, 1}) {
      addClient(result, "");
      Packet r = reply(c.req);
      EXPECT_EQ(c.req[4], r[4]);
      EXPECT_EQ(result, u16At(r, 10));
      ASSERT_EQ(1u, client->records().size());
      EXPECT_EQ(c.sub, std::string(client->records()[0].sub));
      EXPECT_EQ(c.msg, std::string(client->records()[0].msg));
    }
  }
}

// The status is 16 bits wide: a result whose low 16 bits are 0 must not
// read as a pass.
TEST_F(Ftm, ResultsWiderThanTheStatusNeverReadAsPassed) {
  diag_test::RecordingTable table;
  diag_test::RoutedTables routed(ataFactoryComm::instantiate(), &table);
  const struct Case {
    int32_t result;
    uint16_t status;
  } cases[] = {{0, 0}, {1, 1}, {300, 300}, {65536, 1}, {65537, 1}, {0x20000, 1},
               {0x10002, 2}, {-1, 0xFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    table.answerResult = c.result;
    EXPECT_EQ(ftmReply(3, c.status), reply(ftmRequest(3, bytes(std::string("KEY\0", 4)))));
  }
}

TEST_F(Ftm, StatusAndSequenceFieldsComeFromTheAnswer) {
  // "stat" is the router's own: 1 with a client, 0 without.
  EXPECT_EQ(ftmReply(0, 0, {}, 17), reply(ftmRequest(0)));
  addClient(0, "state:2;fail_count:5;case_num:31");
  // The state and fail_count the client offers do not reach this reply: its bytes after the status
  // stay zero.
  EXPECT_EQ(ftmReply(0, 1, {}, 17), reply(ftmRequest(0)));
  // case_num:31 becomes the little-endian u16 at byte 12, which makes the reply 14 bytes long.
  EXPECT_EQ(ftmReply(1, 0, {31, 0}, 14), reply(ftmRequest(1, bytes(std::string("s\0", 2)))));
}

TEST_F(Ftm, UtilitySwitchesWifiBtAndCharging) {
  const struct Case {
    uint8_t id;
    uint8_t ops;
    const char* prop;
    const char* value;
    bool ifconfig;
  } cases[] = {
      {0, 0, "vendor.ptt_ffbm_wifi", "start", true},
      {1, 1, "vendor.ptt_ffbm_wifi", "stop", false},
      {2, 0, "vendor.ptt_ffbm_bt", "start", false},
      {4, 7, "vendor.ptt_ffbm_bt", "stop", false},
      {3, 0, "persist.usb.chgdisabled", "0", false},
      {3, 1, "persist.usb.chgdisabled", "1", false},
      {5, 0, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.id) * 10 + c.ops);
    // Cleared in each round, so a value found afterwards was set by this request and not by an
    // earlier one.
    for (const char* prop : {"vendor.ptt_ffbm_wifi", "vendor.ptt_ffbm_bt", "persist.usb.chgdisabled"}) {
      sim_props::clear(prop);
    }
    sim_root::clearCommandLog();
    EXPECT_EQ(ftmReply(20, 0), reply(ftmRequest(20, Packet{c.id, c.ops})));
    if (c.prop != nullptr) {
      EXPECT_EQ(c.value, sim_props::get(c.prop));
    }
    // Only the wifi start may run a command; the other cases must leave the log empty.
    EXPECT_EQ(c.ifconfig ? "ifconfig wlan0 up\n" : "", sim_root::commandLog());
  }
  EXPECT_EQ("", sim_props::get("vendor.ptt_ffbm_wifi"));  // id 5: nothing set
}

TEST_F(Ftm, AppVersionIsTwoHundred) {
  // Three characters after the 12 leading bytes give length 15: the text has no NUL.
  EXPECT_EQ(ftmReply(22, 0, bytes("200"), 15), reply(ftmRequest(22)));
}

TEST_F(Ftm, CloseDiagWritesTheUsbPortRecord) {
  EXPECT_EQ(ftmReply(252, 1), reply(ftmRequest(252)));  // no custom-NV service
  android::sp<fakes::FakeCustomNv> nv = new fakes::FakeCustomNv;
  nv->registerAsService();
  EXPECT_EQ(ftmReply(252, 0), reply(ftmRequest(252)));
  EXPECT_EQ(1, nv->storedRecord<fakes::FakeCustomNv::USB_PORT_CTR>(
                   fakes::FakeCustomNv::method::get_usb_port_ctr).diag_disabled);
  nv->answer(fakes::FakeCustomNv::method::set_usb_port_ctr).b = false;
  EXPECT_EQ(ftmReply(252, 1), reply(ftmRequest(252)));
}

// The record is read, changed and written back under the record lock: a
// second writer that comes while the command reads it waits for the write.
TEST_F(Ftm, CloseDiagHoldsTheRecordLock) {
  android::sp<fakes::FakeCustomNv> nv = new fakes::FakeCustomNv;
  nv->registerAsService();
  std::atomic<bool> first{true};
  std::thread other;
  std::promise<void> otherDone;
  std::future<void> otherFinished = otherDone.get_future();
  nv->answer(fakes::FakeCustomNv::method::get_usb_port_ctr).during = [&] {
    if (!first.exchange(false)) return;
    other = std::thread([&] {
      oemUtils.disableDiag(false);
      otherDone.set_value();
    });
    // Without the lock the other writer would finish inside this read.
    EXPECT_EQ(std::future_status::timeout,
              otherFinished.wait_for(std::chrono::milliseconds(300)));
  };
  EXPECT_EQ(ftmReply(252, 0), reply(ftmRequest(252)));
  other.join();
  EXPECT_EQ(0, nv->storedRecord<fakes::FakeCustomNv::USB_PORT_CTR>(
                   fakes::FakeCustomNv::method::get_usb_port_ctr).diag_disabled);
}

TEST_F(Ftm, NoReplyBufferMeansNothingDone) {
  // The reply buffer has to be obtained before the file is touched: if that fails, the station
  // hears nothing, so no change may have been made.
  sim_diag::failNextAlloc(1);
  EXPECT_EQ(Outcome::kNoReply, sim_diag::request(writeRequest("never.txt", 0, "x")).outcome);
  EXPECT_FALSE(sim_root::exists(kDir + "never.txt"));
  EXPECT_TRUE(sim_log::logged("ftm_write_file", "ftm_write_file: diagpkt_subsys_alloc failed"));
}

}  // namespace
