// The e-label upload and the omitted-item record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/hardwareinfo_control.h"
#include "hal/drivernode.h"
#include "hal/hal_fixture.h"
#include "utils/proc_utils.h"
#include "utils/stored_file.h"

namespace {

constexpr const char* kDir = "/mnt/vendor/persist/elabel/";
const std::string kImage = std::string(kDir) + "regulatory_info.png";
// Holds the previous image from "start" until a digest arrives: a match deletes this copy, a
// mismatch moves it back to kImage.
const std::string kBackup = std::string(kDir) + "regulatory_info_copy.png";
constexpr const char* kOmit = "/efs/factory/omit_data";

// md5sum prints the digest, blanks and the path, so cutting at the first blank keeps the digest.
// With no output find() gives npos and substr() returns the empty text.
std::string md5Of(const std::string& path) {
  const std::string out = exe_sh_cmd("md5sum " + shell_quote(path));
  return out.substr(0, out.find(' '));
}

// Builds 501 slots of four characters, "000N" to "500N", 2004 in all. The flag of item i stands at
// 4 * i + 3, which the offsets in OmittedItemRecord rely on.
std::string freshRecord() {
  std::string r;
  for (int i = 0; i <= 500; ++i) {
    char slot[8];
    snprintf(slot, sizeof(slot), "%03dN", i);
    r += slot;
  }
  return r;
}

class Records : public testing::Test {
 protected:
  // Leaves an image and no backup before each test. "omitData" is configured without its root:
  // drivernode puts "/efs/" in front, which gives kOmit.
  void SetUp() override {
    sim_hwinfo::writeTable("");
    hal_test::writeConfig(R"({"driver_node": {"elabel_path": "/mnt/vendor/persist/elabel/",
                             "elabel_file_name": "regulatory_info.png",
                             "omitData": "factory/omit_data"}})");
    sim_root::writeNode(kImage, "OLD IMAGE");
    sim_root::removeNode(kBackup);
    sim_log::clear();
  }
  interfaceConf conf_;
};

TEST_F(Records, ElabelUploadWithTheRightDigest) {
  drivernode dn(&conf_);
  ASSERT_TRUE(dn.set_elable("start"));
  EXPECT_FALSE(sim_root::exists(kImage));
  EXPECT_EQ(sim_root::readNode(kBackup), "OLD IMAGE");

  // A byte takes two digits and a separator, so the trailing blank adds nothing: 12 characters
  // give 4 bytes, and the next chunk appends 3 more to make 7.
  EXPECT_TRUE(dn.set_elable("89 50 4E 47 "));
  EXPECT_TRUE(dn.set_elable("0A 1B FF"));
  EXPECT_EQ(sim_root::readNode(kImage), std::string("\x89PNG\x0A\x1B\xFF", 7));
  // Three is the byte count of the second chunk, not of the whole image.
  EXPECT_TRUE(sim_log::logged("", "n = 3"));

  EXPECT_TRUE(dn.set_elable("md5=" + md5Of(kImage)));
  EXPECT_FALSE(sim_root::exists(kBackup));
  EXPECT_EQ(sim_root::readNode(kImage), std::string("\x89PNG\x0A\x1B\xFF", 7));
}

TEST_F(Records, ElabelWrongOrEmptyDigestRestoresThePreviousImage) {
  drivernode dn(&conf_);
  struct Case {
    const char* what;
    bool chunks;       // an image was uploaded after "start"
    std::string md5;   // the station's digest
  };
  const Case kCases[] = {
      {"wrong digest", true, "md5=0123456789abcdef0123456789abcdef"},
      {"empty digest over an upload", true, "md5="},
      // md5sum prints nothing for a missing image: no digest is no match.
      {"no image at all", false, "md5="},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    sim_root::writeNode(kImage, "OLD IMAGE");
    ASSERT_TRUE(dn.set_elable("start"));
    if (c.chunks) {
      // Puts "AB" in the image, so a digest refused without a rollback would show up below as "AB"
      // instead of the old text.
      ASSERT_TRUE(dn.set_elable("41 42"));
    }
    EXPECT_FALSE(dn.set_elable(c.md5));
    EXPECT_EQ(sim_root::readNode(kImage), "OLD IMAGE");
    EXPECT_FALSE(sim_root::exists(kBackup));
  }
}

TEST_F(Records, ElabelStartAndChunks) {
  drivernode dn(&conf_);
  // No image: nothing is touched, the backup may be the only copy.
  sim_root::removeNode(kImage);
  sim_root::writeNode(kBackup, "ONLY COPY");
  EXPECT_TRUE(dn.set_elable("start"));
  EXPECT_EQ(sim_root::readNode(kBackup), "ONLY COPY");
  EXPECT_FALSE(sim_root::exists(kImage));

  // A label rolled back over a longer upload keeps no tail of it.
  sim_root::writeNode(kImage, "MUCH LONGER UNFINISHED UPLOAD");
  sim_root::writeNode(kBackup, "AB");
  EXPECT_FALSE(dn.set_elable("md5=0123456789abcdef0123456789abcdef"));
  EXPECT_EQ(sim_root::readNode(kImage), "AB");

  // Pairs stand at 0-1, 3-4, ...: without separators the text is misread.
  const struct {
    const char* chunk;
    std::string bytes;
  } kChunks[] = {
      {"0A1B", std::string("\x0A\xF0", 2)},
      {"00", std::string("\x00", 1)},
      {"7", std::string("\xF0", 1)},  // the end of the text as the low digit
  };
  for (const auto& k : kChunks) {
    SCOPED_TRACE(k.chunk);
    sim_root::removeNode(kImage);
    EXPECT_TRUE(dn.set_elable(k.chunk));
    EXPECT_EQ(sim_root::readNode(kImage), k.bytes);
  }
  std::string longest;
  for (int i = 0; i < 341; ++i) longest += "AA ";
  longest.pop_back();  // 1022 characters, 341 bytes
  sim_root::removeNode(kImage);
  EXPECT_TRUE(dn.set_elable(longest));
  EXPECT_EQ(sim_root::readNode(kImage).size(), 341u);
  EXPECT_FALSE(dn.set_elable(longest + " AA"));
  EXPECT_EQ(sim_root::readNode(kImage).size(), 341u);
}

TEST_F(Records, RepeatedStartKeepsTheLabelThroughAFailedUpload) {
  drivernode dn(&conf_);
  const std::string original = md5Of(kImage);
  ASSERT_TRUE(dn.set_elable("start"));
  ASSERT_TRUE(dn.set_elable("start"));  // the station starts over
  ASSERT_TRUE(dn.set_elable("41 42"));
  EXPECT_FALSE(dn.set_elable("md5=" + original));
  EXPECT_EQ(sim_root::readNode(kImage), "OLD IMAGE");
  EXPECT_FALSE(sim_root::exists(kBackup));
}

// A backup is the label the upload replaces until the digest check ends the
// upload: a "start" that finds an unfinished image keeps it.
TEST_F(Records, AnUnfinishedUploadNeverReplacesTheBackup) {
  drivernode dn(&conf_);
  const std::string kWrong = "md5=0123456789abcdef0123456789abcdef";
  const std::string kNew = "4E 45 57";  // "NEW"
  const std::string kNewDigest = "md5=24d459a81449d7210c8f9a86c2913034";
  const struct Case {
    const char* what;
    std::vector<std::string> steps;
    std::string image;  // what the failed upload leaves
  } kCases[] = {
      {"start again after a chunk", {"start", "41 42", "start", "43 44", kWrong}, "OLD IMAGE"},
      {"three aborted starts", {"start", "41", "start", "42", "start", "43", kWrong}, "OLD IMAGE"},
      {"a completed upload, then an aborted one",
       {"start", kNew, kNewDigest, "start", "41 42", "start", "43", kWrong},
       "NEW"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    sim_root::writeNode(kImage, "OLD IMAGE");
    sim_root::removeNode(kBackup);
    for (const std::string& step : c.steps) {
      if (step == kWrong) {
        EXPECT_FALSE(dn.set_elable(step));
      } else {
        EXPECT_TRUE(dn.set_elable(step)) << step;
      }
    }
    EXPECT_EQ(sim_root::readNode(kImage), c.image);
    EXPECT_FALSE(sim_root::exists(kBackup));
  }
}

TEST_F(Records, AFullDiskDuringTheChunksKeepsTheBackup) {
  drivernode dn(&conf_);
  ASSERT_TRUE(dn.set_elable("start"));
  const std::string folder = std::string(kDir).substr(0, std::string(kDir).size() - 1);
  ASSERT_TRUE(sim_root::fullDisk(folder, 64 * 1024));
  EXPECT_FALSE(dn.set_elable("41 42"));
  // The station starts over on the full disk, then again once it has room.
  EXPECT_TRUE(dn.set_elable("start"));
  EXPECT_EQ(sim_root::readNode(kBackup), "OLD IMAGE");
  sim_root::removeNode(folder + "/.filler");
  EXPECT_TRUE(dn.set_elable("start"));
  EXPECT_TRUE(dn.set_elable("41 42"));
  EXPECT_FALSE(dn.set_elable("md5=0123456789abcdef0123456789abcdef"));
  EXPECT_EQ(sim_root::readNode(kImage), "OLD IMAGE");
  EXPECT_FALSE(sim_root::exists(kBackup));
  sim_root::emptyDisk(folder);
}

TEST_F(Records, ElabelFolderAndImageModesDoNotHangOnTheProcessMask) {
  drivernode dn(&conf_);
  sim_root::removeNode(kImage);
  rmdir(kDir);
  ASSERT_FALSE(sim_root::exists(kDir));
  const mode_t before = umask(077);
  EXPECT_TRUE(dn.set_elable("41"));
  struct stat folder, image;
  ASSERT_EQ(stat(kDir, &folder), 0);
  ASSERT_EQ(stat(kImage.c_str(), &image), 0);
  // The folder is made under the process's own mask, but always searchable
  // by its owner; the image gets its mode whatever the mask.
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
  EXPECT_EQ(image.st_mode & 07777, 0644u);
  EXPECT_EQ(umask(before), 077u);

  umask(022);
  sim_root::removeNode(kImage);
  rmdir(kDir);
  EXPECT_TRUE(dn.set_elable("41"));
  ASSERT_EQ(stat(kDir, &folder), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0755u);
  EXPECT_EQ(umask(before), 022u);
}

TEST_F(Records, OmittedItemRecord) {
  drivernode dn(&conf_);
  sim_root::removeNode(kOmit);
  // A single item on a missing record starts a fresh one.
  EXPECT_TRUE(dn.set_omitData("P", 5));
  std::string expected = freshRecord();
  // Slot 5 starts at 4 * 5 = 20 and reads "005N", so its flag is character 23.
  expected[23] = 'P';
  EXPECT_EQ(sim_root::readNode(kOmit), expected);
  EXPECT_EQ(dn.get_omitData(5), "P");
  EXPECT_EQ(dn.get_omitData(6), "N");
  // Index 0 reads everything behind the first slot: 2004 - 4 = 2000 characters.
  EXPECT_EQ(dn.get_omitData(0), expected.substr(4));
  EXPECT_EQ(dn.get_omitData(0).size(), 2000u);

  // The last valid item: its flag at 4 * 500 + 3 = 2003 is the final character of the record.
  EXPECT_TRUE(dn.set_omitData("F", 500));
  EXPECT_EQ(dn.get_omitData(500), "F");
  EXPECT_EQ(dn.get_omitData(5), "P");  // the rest is kept

  const struct {
    std::string data;
    // A single item needs an index from 1 to 500 and one character that is neither blank nor NUL;
    // -1 needs exactly 2000 characters without a blank. For 2147483647 the offset 4 * index + 3
    // does not fit an int, so the range has to be checked before the multiplication.
    int index;
  } kRefused[] = {
      {"P", 501},
      {"P", 0},
      {"P", -2},
      {"PP", 5},
      {"", 5},
      {" ", 5},                  // would cut the record at the blank
      {std::string(1, '\0'), 5},
      {"\n", 5},
      {std::string(1999, 'Y'), -1},
      {std::string(1999, 'Y') + " ", -1},
      {"P", 2147483647},
  };
  const std::string before = sim_root::readNode(kOmit);
  for (const auto& r : kRefused) {
    SCOPED_TRACE(std::to_string(r.index) + " with " + std::to_string(r.data.size()) + " chars");
    EXPECT_FALSE(dn.set_omitData(r.data, r.index));
    EXPECT_EQ(sim_root::readNode(kOmit), before);
  }
  EXPECT_EQ(dn.get_omitData(501), "");
  EXPECT_EQ(dn.get_omitData(2147483647), "");

  // The whole record at once.
  EXPECT_TRUE(dn.set_omitData(std::string(2000, 'Y'), -1));
  EXPECT_EQ(sim_root::readNode(kOmit), "000N" + std::string(2000, 'Y'));

  EXPECT_TRUE(dn.init_omitData());
  EXPECT_EQ(sim_root::readNode(kOmit), freshRecord());
}

// Holds each replacement of the record at its first step until a second
// writer has come there too (or a while has passed): two writers that both
// read the record before either replaced it then lose one item.
struct Rendezvous {
  std::mutex lock;
  std::condition_variable came;
  int writers = 0;
} g_meet;

bool meetAtCreate(replace_step step, const char* path) {
  if (step != replace_step::kCreate || std::string(path) != kOmit) return true;
  std::unique_lock<std::mutex> hold(g_meet.lock);
  ++g_meet.writers;
  g_meet.came.notify_all();
  g_meet.came.wait_for(hold, std::chrono::milliseconds(300), [] { return g_meet.writers >= 2; });
  return true;
}

TEST_F(Records, ConcurrentItemWritesKeepEveryItem) {
  drivernode first(&conf_);
  drivernode second(&conf_);  // two owners, one record
  sim_root::writeNode(kOmit, freshRecord());
  g_meet.writers = 0;
  set_replace_fault(meetAtCreate);
  bool wrote5 = false;
  bool wrote6 = false;
  std::thread a([&] { wrote5 = first.set_omitData("P", 5); });
  std::thread b([&] { wrote6 = second.set_omitData("F", 6); });
  a.join();
  b.join();
  set_replace_fault(nullptr);
  EXPECT_TRUE(wrote5);
  EXPECT_TRUE(wrote6);
  EXPECT_EQ(first.get_omitData(5), "P");
  EXPECT_EQ(first.get_omitData(6), "F");
}

}  // namespace
