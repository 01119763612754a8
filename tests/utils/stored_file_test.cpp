// Stored data replaced whole: a kill or a failure at any step leaves the old
// file, a full disk answers failure with the old value still readable.
#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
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
  void TearDown() override {
    set_replace_fault(nullptr);
    set_label_calls(nullptr);
  }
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

// Sets the modification time `age` seconds back.
void ageBy(const std::string& path, int age) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= age;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST_F(StoredFile, AReplacementRemovesTheLeftoversNoLiveWriterCanOwn) {
  const struct Case {
    const char* name;
    int age;  // seconds since its last write
    bool gone;
  } kCases[] = {
      {"pba_sn.new.Ab12Cd", 3600, true},  // a writer killed an hour ago
      {"pba_sn.new.x9Y8z7", 61, true},
      {"pba_sn.new.Qw34Er", 0, false},  // a live writer's
      {"pba_sn.new.Ty56Ui", 30, false},
      {"sku_code.new.Ab12Cd", 3600, false},  // another file's: its own write removes it
      {"pba_sn.new.Ab12", 3600, false},      // no name a replacement makes
      {"pba_sn.new.Ab12Cd.keep", 3600, false},
      {"pba_sn.old", 3600, false},
  };
  for (const Case& c : kCases) {
    const std::string path = std::string(kDir) + "/" + c.name;
    sim_root::writeNode(path, "partial");
    ageBy(path, c.age);
  }
  EXPECT_EQ(replace_file(kFile, "NEW"), 3);
  EXPECT_EQ(sim_root::readNode(kFile), "NEW");
  for (const Case& c : kCases) {
    EXPECT_EQ(sim_root::exists(std::string(kDir) + "/" + c.name), !c.gone) << c.name;
  }
}

// The label stand-ins, called on the replacing thread: what the old file
// carries, what the new one has from its folder and what it was given.
struct LabelRecord {
  std::string old;                 // empty: no label
  int getError = 0;                // errno of a failed read when there is no label
  std::string fresh;               // the new file's own
  int setError = 0;                // 0: the write succeeds
  std::vector<std::string> asked;  // the replaced file's label was read
  std::vector<std::string> set;    // "<file the descriptor names>=<label>"
} g_label;

ssize_t getLabel(const char* path, const char* name, void* value, size_t size) {
  const bool old = path == kFile;
  if (old) g_label.asked.push_back(path);
  const std::string& label = old ? g_label.old : g_label.fresh;
  if (strcmp(name, "security.selinux") != 0 || label.empty()) {
    errno = old ? g_label.getError : ENODATA;
    return -1;
  }
  if (size < label.size()) {
    errno = ERANGE;
    return -1;
  }
  memcpy(value, label.data(), label.size());
  return static_cast<ssize_t>(label.size());
}

int setLabel(int fd, const char* name, const void* value, size_t size, int) {
  char file[PATH_MAX] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  if (readlink(link.c_str(), file, sizeof(file) - 1) < 0) return -1;
  g_label.set.push_back(std::string(file) + "=" + name + ":" +
                        std::string(static_cast<const char*>(value), size));
  if (g_label.setError == 0) return 0;
  errno = g_label.setError;
  return -1;
}

const label_calls kLabelCalls = {getLabel, setLabel};

TEST_F(StoredFile, TheNewFileTakesTheOldOnesSecurityLabel) {
  const std::string kLabel = std::string("u:object_r:factory_efs_file:s0", 31);  // NUL included
  const std::string kFolderLabel = std::string("u:object_r:efs_file:s0", 23);
  const struct Case {
    const char* what;
    std::string old;
    int getError;
    std::string fresh;
    int setError;
    int result;
    const char* after;
    bool labelled;  // the new file was given the old label
  } kCases[] = {
      {"own label", kLabel, 0, kFolderLabel, 0, 3, "NEW", true},
      {"own label, none from the folder", kLabel, 0, "", 0, 3, "NEW", true},
      {"the folder's label", kFolderLabel, 0, kFolderLabel, 0, 3, "NEW", false},
      {"file without a label", "", ENODATA, kFolderLabel, 0, 3, "NEW", false},
      {"file system without labels", "", ENOTSUP, "", 0, 3, "NEW", false},
      // A reader the policy lets in by the label would lose the file.
      {"label refused", kLabel, 0, kFolderLabel, EPERM, -1, "OLD", true},
  };
  set_label_calls(&kLabelCalls);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    sim_root::writeNode(kFile, "OLD");
    g_label.old = c.old;
    g_label.getError = c.getError;
    g_label.fresh = c.fresh;
    g_label.setError = c.setError;
    g_label.asked.clear();
    g_label.set.clear();
    EXPECT_EQ(replace_file(kFile, "NEW"), c.result);
    EXPECT_EQ(sim_root::readNode(kFile), c.after);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"pba_sn"});
    EXPECT_EQ(g_label.asked.size(), 1u);
    if (!c.labelled) {
      EXPECT_TRUE(g_label.set.empty());
      continue;
    }
    // Set on the new file while it still has its own name: the label is in
    // place when the rename makes it the file.
    ASSERT_EQ(g_label.set.size(), 1u);
    const std::string prefix = kFile + ".new.";
    EXPECT_EQ(g_label.set[0].substr(0, prefix.size()), prefix);
    EXPECT_EQ(g_label.set[0].substr(prefix.size() + 6), "=security.selinux:" + kLabel);
  }
  // A first file has no label to keep: the folder's applies.
  sim_root::removeNode(kFile);
  g_label.asked.clear();
  g_label.set.clear();
  EXPECT_EQ(replace_file(kFile, "NEW"), 3);
  EXPECT_TRUE(g_label.asked.empty());
  EXPECT_TRUE(g_label.set.empty());
}

}  // namespace
