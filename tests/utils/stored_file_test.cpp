// Stored data replaced whole: a kill or a failure at any step leaves the old
// file, a full disk answers failure with the old value still readable.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/log_capture.h"
#include "support/sim_root.h"
#include "utils/file_utils.h"
#include "utils/stored_file.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDir = "/data/stored";
const std::string kFile = "/data/stored/pba_sn";

mode_t modeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::vector<std::string> folderNames() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kDir)) names.push_back(e.path().filename());
  return names;
}

replace_step g_stopAt;
bool failAt(replace_step step, const char*) { return step != g_stopAt; }
bool killAt(replace_step step, const char*) {
  if (step == g_stopAt) raise(SIGKILL);
  return true;
}

struct StepCase {
  replace_step step;
  const char* name;
  const char* after;  // what the file holds once the replacement stopped there
};
// Before the rename the old file is whole; after it, the new one is.
const StepCase kSteps[] = {
    {replace_step::kCreate, "create", "OLD"},
    {replace_step::kWrite, "write", "OLD"},
    {replace_step::kSync, "sync", "OLD"},
    {replace_step::kRename, "rename", "OLD"},
    {replace_step::kSyncFolder, "sync folder", "NEW"},
};

class StoredFile : public testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(kDir);
    fs::create_directories(kDir);
    sim_root::writeNode(kFile, "OLD");
    sim_log::clear();
  }
  void TearDown() override { set_replace_fault(nullptr); }
};

TEST_F(StoredFile, FailureAtAnyStepAnswersFailureAndLeavesNoNewFile) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.name);
    sim_root::writeNode(kFile, "OLD");
    sim_log::clear();
    g_stopAt = c.step;
    set_replace_fault(failAt);
    EXPECT_EQ(replace_file(kFile, "NEW"), -1);
    EXPECT_EQ(read_file(kFile), c.after);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"pba_sn"});
    EXPECT_TRUE(sim_log::logged("replace_file", "replace " + kFile + " failed at " + c.name +
                                                    ": Input/output error"));
  }
  set_replace_fault(nullptr);
  EXPECT_EQ(replace_file(kFile, "NEW"), 3);
  EXPECT_EQ(sim_root::readNode(kFile), "NEW");
}

TEST_F(StoredFile, KillBetweenStepsLeavesTheOldOrTheNewValueWhole) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.name);
    sim_root::writeNode(kFile, "OLD");
    g_stopAt = c.step;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      set_replace_fault(killAt);
      replace_file(kFile, "NEW");
      _exit(0);  // not reached: the seam kills the writer
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(sim_root::readNode(kFile), c.after);
  }
}

TEST_F(StoredFile, FullDiskAnswersFailureAndKeepsTheOldValue) {
  ASSERT_TRUE(sim_root::fullDisk(kDir, 16 * 1024));
  // A short value would fit in the old file's own block, a long one not:
  // neither may touch the old file.
  for (const std::string& value : {std::string("NEW"), std::string(10000, 'N')}) {
    SCOPED_TRACE(value.size());
    EXPECT_EQ(replace_file(kFile, value), -1);
    EXPECT_EQ(sim_root::readNode(kFile), "OLD");
    EXPECT_TRUE(sim_log::containsPart("No space left on device"));
  }
  EXPECT_EQ(folderNames().size(), 2u);  // the file and the filler
  sim_root::emptyDisk(kDir);
}

TEST_F(StoredFile, ModesNeverComeFromTheProcessMask) {
  const mode_t before = umask(077);
  const std::string fresh = std::string(kDir) + "/fresh";
  EXPECT_EQ(replace_file(fresh, "a"), 1);
  EXPECT_EQ(modeOf(fresh), 0664u);
  EXPECT_EQ(replace_file(fresh + "2", "a", 0640), 1);
  EXPECT_EQ(modeOf(fresh + "2"), 0640u);
  // A replaced file keeps the mode it had.
  chmod(kFile.c_str(), 0604);
  EXPECT_EQ(replace_file(kFile, "NEW"), 3);
  EXPECT_EQ(modeOf(kFile), 0604u);
  EXPECT_EQ(umask(before), 077u);
}

TEST_F(StoredFile, LinksAndWhatIsNoFile) {
  const std::string link = std::string(kDir) + "/link";
  ASSERT_EQ(symlink("pba_sn", link.c_str()), 0);
  EXPECT_EQ(replace_file(link, "NEW"), 3);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(sim_root::readNode(kFile), "NEW");

  const std::string folder = std::string(kDir) + "/folder";
  fs::create_directories(folder);
  EXPECT_EQ(replace_file(folder, "x"), -1);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(replace_file(std::string(kDir) + "/nodir/x", "x"), -1);
  EXPECT_EQ(replace_file(kFile, ""), 0);  // empty data is stored too
  EXPECT_EQ(sim_root::readNode(kFile), "");
}

TEST_F(StoredFile, CopyReplacesTheDestinationWhole) {
  const std::string src = std::string(kDir) + "/src";
  const std::string dst = std::string(kDir) + "/dst";
  std::string big;
  for (int i = 0; i < 70000; ++i) big.push_back(static_cast<char>(i % 251));
  sim_root::writeNode(src, big);
  sim_root::writeNode(dst, "a much longer old destination than the source" + big);
  EXPECT_TRUE(replace_with_copy(src, dst, 0660));
  EXPECT_EQ(sim_root::readNode(dst), big);

  sim_root::removeNode(dst);
  EXPECT_TRUE(replace_with_copy(src, dst, 0660));
  EXPECT_EQ(modeOf(dst), 0660u);

  EXPECT_FALSE(replace_with_copy(std::string(kDir) + "/missing", dst, 0660));
  EXPECT_EQ(sim_root::readNode(dst), big);
}

}  // namespace
