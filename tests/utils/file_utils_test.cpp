#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "control/log_capture.h"
#include "support/sim_root.h"
#include "utils/file_utils.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDir = "/data/fu";
const std::string kNode = "/data/fu/node";
const std::string kMissing = "/data/fu/missing";

// Permission bits without the file type; 0 also stands for a path that cannot be examined.
mode_t modeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Counts log entries, not occurrences: an entry that holds the text twice counts once.
size_t countLines(const std::string& part) {
  size_t n = 0;
  for (const auto& e : sim_log::entries())
    if (e.text.find(part) != std::string::npos) ++n;
  return n;
}

class FileUtilsTest : public testing::Test {
 protected:
  // The folder is rebuilt so that no link, mode or content leaks from one test into the next. The
  // process umask is not reset here, so tests that compare modes set it themselves.
  void SetUp() override {
    fs::remove_all(kDir);
    fs::create_directories(kDir);
    sim_log::clear();
  }
};

TEST_F(FileUtilsTest, ReadersDifferInHowMuchTheyTake) {
  struct Case {
    std::string content;
    std::string word;
    std::string line;
    std::string whole;
    std::string multi;
  };
  // For "a\nb\n" the word and line readers stop at "a", the whole-file reader drops just the final
  // newline and gives "a\nb", and the multi-line reader joins the lines to "ab". A leading newline
  // makes the first line empty, while the word reader skips it. A NUL at the start leaves the
  // whole-file reader with nothing.
  const Case kCases[] = {
      {"  12 34\n", "12", "  12 34", "  12 34", "  12 34"},
      {"a\nb\n", "a", "a", "a\nb", "ab"},
      {"abc\n\n", "abc", "abc", "abc\n", "abc"},
      {"abc", "abc", "abc", "abc", "abc"},
      // not white space: the first word and the lines keep it
      {std::string("\0abc", 4), std::string("\0abc", 4), std::string("\0abc", 4), "",
       std::string("\0abc", 4)},
      {"", "", "", "", ""},
      {"\n\t x y", "x", "", "\n\t x y", "\t x y"},
  };
  for (const Case& c : kCases) {
    sim_root::writeNode(kNode, c.content);
    EXPECT_EQ(read_file(kNode), c.word) << c.content;
    EXPECT_EQ(readAndCheckFile(kNode), c.word) << c.content;
    EXPECT_EQ(readFile(kNode), c.whole) << c.content;
    EXPECT_EQ(Read_multiLine(kNode), c.multi) << c.content;
    EXPECT_EQ(read_file_by_line(kNode), c.line) << c.content;
  }
}

TEST_F(FileUtilsTest, FirstLineKeepsBytesAfterNul) {
  // The explicit length 5 is needed: built from the bare literal, the string would end at the NUL.
  sim_root::writeNode(kNode, std::string("a\0b\nc", 5));
  EXPECT_EQ(read_file_by_line(kNode), std::string("a\0b", 3));
}

TEST_F(FileUtilsTest, MissingFileGivesEmptyTextAndLogs) {
  EXPECT_EQ(read_file(kMissing), "");
  EXPECT_TRUE(sim_log::containsPart("file:/data/fu/missing open error."));
  EXPECT_TRUE(sim_log::containsPart("read_file:Open desc file fail: No such file or directory"));
  sim_log::clear();
  EXPECT_EQ(readFile(kMissing), "");
  EXPECT_TRUE(sim_log::containsPart("readFile:Open desc file fail: No such file or directory"));
  EXPECT_EQ(read_file_by_line(kMissing), "");
  EXPECT_EQ(Read_multiLine(kMissing), "");
  sim_log::clear();
  EXPECT_EQ(readAndCheckFile(kMissing), "");
  EXPECT_TRUE(sim_log::containsPart(
      "check_file_exits(): file: /data/fu/missing  do not exist , No such file or directory"));
  EXPECT_FALSE(sim_log::containsPart("open error"));  // not even opened
}

TEST_F(FileUtilsTest, MultiLineEndsOnLinesLongerThanItsBuffer) {
  // The 3000-byte line must come back complete, with the next line joined directly to it.
  const std::string longLine(3000, 'x');
  sim_root::writeNode(kNode, longLine + "\nz\n");
  EXPECT_EQ(Read_multiLine(kNode), longLine + "z");
}

TEST_F(FileUtilsTest, FirstLineIsReadAgainWhileEmpty) {
  sim_root::writeNode(kNode, "");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(read_file_check_exist(kNode), "");
  // An empty file costs ten repeats of 10 ms, so at least 100 ms pass. The value is logged 11
  // times: once for the first read and once for each repeat.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_EQ(countLines("first read fail,read again"), 10u);
  EXPECT_TRUE(sim_log::containsPart(
      "first read fail,read again loop_tick = 10 ,10ms once,total 10 times"));
  EXPECT_EQ(countLines("rtstr = "), 11u);

  sim_log::clear();
  // The text arrives after about 30 ms, well within the 100 ms of retries. The exact number of
  // repeats depends on scheduling, so the test asks only for fewer than 10.
  std::thread late([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    sim_root::writeNode(kNode, "ready\n");
  });
  EXPECT_EQ(read_file_check_exist(kNode), "ready");
  late.join();
  EXPECT_LT(countLines("first read fail"), 10u);
}

TEST_F(FileUtilsTest, BufferReadBoundsAndDropsOneNewline) {
  struct Case {
    std::string content;
    int size;
    int want;
    std::string text;
  };
  // A size of 8 leaves room for 7 characters and the terminator, hence "0123456". Of two trailing
  // newlines one is dropped. Size 0 is an error, while size 1 has no room for text and succeeds
  // without touching the buffer.
  const Case kCases[] = {
      {"0123456789abcdefghij", 8, 0, "0123456"},
      {"ab\n", 8, 0, "ab"},
      {"ab\n\n", 8, 0, "ab\n"},
      {"abcdefg\n", 8, 0, "abcdefg"},  // newline past the room stays unread
      {"", 8, 0, "untouched"},
      {"abc", 0, -1, "untouched"},
      {"abc", 1, 0, "untouched"},
  };
  for (const Case& c : kCases) {
    sim_root::writeNode(kNode, c.content);
    // Refilled for each case, so "untouched" proves that the helper wrote nothing, not even a
    // terminator.
    char buf[16] = "untouched";
    EXPECT_EQ(read_file(kNode.c_str(), buf, c.size), c.want) << c.content;
    EXPECT_STREQ(buf, c.text.c_str()) << c.content;
  }
  sim_log::clear();
  char buf[8] = "keep";
  sim_root::writeNode(kNode, "");
  EXPECT_EQ(read_file(kNode.c_str(), buf, 8), 0);
  EXPECT_TRUE(sim_log::containsPart("read_file:/data/fu/node,size:8,rt:"));
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(read_file(kMissing.c_str(), buf, 8), -1);
  EXPECT_TRUE(sim_log::containsPart("read_file:Open desc file fail: No such file or directory"));
}

TEST_F(FileUtilsTest, SizeAndModificationTime) {
  sim_root::writeNode(kNode, std::string(20, 'a'));
  EXPECT_EQ(get_file_size(kNode.c_str()), 20);
  EXPECT_EQ(get_file_size(kMissing.c_str()), 0);
  EXPECT_TRUE(sim_log::containsPart("open /data/fu/missing fali"));

  // Sets access and modification time alike. 1700000000 is 22:13:20 UTC on 14 November 2023, the
  // text expected in the log below.
  const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, kNode.c_str(), times, 0), 0);
  sim_log::clear();
  EXPECT_EQ(get_file_last_change_time(kNode), 1700000000L);
  EXPECT_TRUE(sim_log::containsPart("get_file_last_change_time: 1700000000\n"));
  EXPECT_TRUE(sim_log::containsPart("time is: Tue Nov 14 22:13:20 2023\n"));
  sim_log::clear();
  EXPECT_EQ(get_file_last_change_time(kMissing), 0);
  EXPECT_TRUE(sim_log::containsPart("get_file_last_change_time: 0\n"));
  EXPECT_TRUE(sim_log::containsPart("/data/fu/missing  do not exist"));
}

TEST_F(FileUtilsTest, SysIntReadsFirstFourBytes) {
  struct Case {
    const char* content;
    int want;
  };
  // Only four bytes are taken, so "123456" gives 1234. Parsing stops at the first character that
  // is not part of the number: "7a" gives 7, and "x1" gives 0, the same as an empty file.
  const Case kCases[] = {{"1\n", 1}, {"123456", 1234}, {"", 0}, {"-3", -3}, {"x1", 0}, {"7a", 7}};
  for (const Case& c : kCases) {
    sim_root::writeNode(kNode, c.content);
    EXPECT_EQ(readSys_int(kNode.c_str()), c.want) << c.content;
  }
  EXPECT_EQ(readSys_int(nullptr), -1);
  sim_log::clear();
  EXPECT_EQ(readSys_int(kMissing.c_str()), -ENOENT);
  bool logged = false;
  // Priority, tag and text must all match on the same entry.
  for (const auto& e : sim_log::entries())
    logged |= e.prio == 4 && e.tag == "factoryInterface_common" &&
              e.text == "[Meta] write_int failed to open /data/fu/missing\n";
  EXPECT_TRUE(logged);
}

TEST_F(FileUtilsTest, ChecksOfExistenceAndType) {
  const std::string file = "/data/fu/f";
  const std::string link = "/data/fu/l";
  const std::string dangling = "/data/fu/d";
  sim_root::writeNode(file, "x");
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  ASSERT_EQ(symlink("/data/fu/nowhere", dangling.c_str()), 0);
  struct Case {
    std::string path;
    bool exists;
    bool regular;
  };
  // Existence follows links, so a dangling link counts as missing. The type check looks at the
  // link itself, so a link to a regular file is not a file.
  const Case kCases[] = {
      {file, true, true},       {link, true, false},      {dangling, false, false},
      {kDir, true, false},      {kMissing, false, false},
  };
  for (const Case& c : kCases) {
    sim_log::clear();
    EXPECT_EQ(check_file_exist(c.path.c_str()), c.exists) << c.path;
    EXPECT_EQ(check_file_exits(c.path), c.exists) << c.path;
    // checkFileExist() takes a writable char pointer, which c_str() cannot supply.
    std::string copy = c.path;
    EXPECT_EQ(checkFileExist(&copy[0]), c.exists) << c.path;
    EXPECT_EQ(is_file(c.path.c_str()), c.regular) << c.path;
    // Of the four helpers called, two log a missing path, hence exactly 2 lines.
    EXPECT_EQ(countLines("do not exist"), c.exists ? 0u : 2u) << c.path;
  }
}

TEST_F(FileUtilsTest, TruncatingWriteCreatesWith0664UnderAnyMask) {
  const mode_t before = umask(077);
  EXPECT_EQ(write_file(kNode, "hello"), 5);
  EXPECT_EQ(modeOf(kNode), 0664u);
  EXPECT_EQ(sim_root::readNode(kNode), "hello");
  EXPECT_TRUE(sim_log::containsPart("creat_file: "));
  // The process's mask is never touched: other threads create files too.
  EXPECT_EQ(umask(before), 077u);

  sim_log::clear();
  EXPECT_EQ(write_file(kNode, "hi"), 2);
  EXPECT_EQ(sim_root::readNode(kNode), "hi");
  EXPECT_FALSE(sim_log::containsPart("creat_file"));
  EXPECT_EQ(write_file(kNode, ""), 0);
  EXPECT_EQ(sim_root::readNode(kNode), "");

  sim_log::clear();
  EXPECT_EQ(write_file(std::string("/data/fu/nodir/x"), "a"), -1);
  EXPECT_TRUE(sim_log::containsPart("creat /data/fu/nodir/x file failed"));
}

TEST_F(FileUtilsTest, AppendingWriters) {
  EXPECT_EQ(write_file(kNode.c_str(), "ab"), 0);
  EXPECT_EQ(write_file(kNode.c_str(), "cd"), 0);
  EXPECT_EQ(sim_root::readNode(kNode), "abcd");
  EXPECT_EQ(append_file(kNode.c_str(), "x\0y", 3), 0);
  EXPECT_EQ(sim_root::readNode(kNode), std::string("abcdx\0y", 7));
  EXPECT_EQ(clear_file(kNode.c_str()), 0);
  EXPECT_EQ(sim_root::readNode(kNode), "");

  sim_log::clear();
  EXPECT_EQ(write_file("/data/fu/nodir/x", static_cast<const char*>("a")), -1);
  EXPECT_TRUE(sim_log::containsPart("write_file:Open file fail: No such file or directory"));
  EXPECT_EQ(append_file("/data/fu/nodir/x", "a", 1), -1);
  EXPECT_TRUE(sim_log::containsPart("append_file:Open file fail: No such file or directory"));
  EXPECT_EQ(clear_file("/data/fu/nodir/x"), -1);
  // Opened but refused: not written.
  EXPECT_EQ(write_file("/dev/full", static_cast<const char*>("a")), -1);
  EXPECT_TRUE(sim_log::containsPart("write_file:Write /dev/full fail: No space left on device"));
}

TEST_F(FileUtilsTest, DeleteOnlyFilesLargeEnoughAndReportFailedRemoval) {
  struct Case {
    int size;
    int want;
    bool kept;
  };
  // The file always holds 10 bytes. A limit of 11 keeps it and returns -1; a limit equal to the
  // size already deletes it.
  const Case kCases[] = {{11, -1, true}, {10, 0, false}, {0, 0, false}};
  for (const Case& c : kCases) {
    sim_root::writeNode(kNode, std::string(10, 'z'));
    EXPECT_EQ(delete_file(kNode.c_str(), c.size), c.want) << c.size;
    EXPECT_EQ(sim_root::exists(kNode), c.kept) << c.size;
  }
  sim_log::clear();
  EXPECT_EQ(delete_file(kMissing.c_str(), 0), -1);
  EXPECT_TRUE(sim_log::containsPart("/data/fu/missing  do not exist"));
  fs::create_directories("/data/fu/sub");
  EXPECT_EQ(delete_file("/data/fu/sub", 0), -1);  // unlink of a directory fails
  EXPECT_TRUE(fs::exists("/data/fu/sub"));
}

TEST_F(FileUtilsTest, CopyReplacesTheWholeDestination) {
  std::string big;
  for (int i = 0; i < 5000; ++i) big.push_back(static_cast<char>('a' + i % 26));
  struct Case {
    std::string source;
    const char* oldDest;  // nullptr: missing
  };
  const Case kCases[] = {
      {big, nullptr},
      {"short", "a much longer old destination"},
      {"", "old"},
  };
  std::string src = "/data/fu/src";
  std::string dst = "/data/fu/dst";
  for (const Case& c : kCases) {
    sim_root::writeNode(src, c.source);
    if (c.oldDest) sim_root::writeNode(dst, c.oldDest);
    else sim_root::removeNode(dst);
    umask(077);  // a created copy gets its mode whatever the mask
    EXPECT_EQ(copy_file(&src[0], &dst[0]), 0);
    EXPECT_EQ(sim_root::readNode(dst), c.source);
    if (!c.oldDest) { EXPECT_EQ(modeOf(dst), 0660u); }
  }
}

TEST_F(FileUtilsTest, CopyFailures) {
  std::string src = "/data/fu/src";
  std::string missing = kMissing;
  std::string badDst = "/data/fu/nodir/dst";
  sim_root::writeNode(src, "x");
  EXPECT_EQ(copy_file(nullptr, &src[0]), -1);
  EXPECT_TRUE(sim_log::containsPart("NULL point. \n"));
  EXPECT_EQ(copy_file(&missing[0], &src[0]), -1);
  EXPECT_TRUE(sim_log::containsPart("copy_file:Open source file fail: No such file or directory"));
  EXPECT_EQ(copy_file(&src[0], &badDst[0]), -1);
  EXPECT_TRUE(sim_log::containsPart("copy_file:Open desc file fail: No such file or directory"));
}

TEST_F(FileUtilsTest, CreateMakesOneDirectoryLevelOnly) {
  umask(0);
  fs::create_directories("/data/fu/a");
  // The last path component is taken as a file name: only its parent "b" is created, and "a" has
  // to exist already.
  check_and_create("/data/fu/a/b/file", 0770);
  EXPECT_TRUE(fs::is_directory("/data/fu/a/b"));
  EXPECT_EQ(modeOf("/data/fu/a/b"), 0770u);
  EXPECT_TRUE(sim_log::containsPart("path:/data/fu/a/b"));

  sim_log::clear();
  check_and_create("/data/fu/x/y/file", 0770);
  EXPECT_FALSE(fs::exists("/data/fu/x"));
  EXPECT_TRUE(sim_log::containsPart("mkdir: /data/fu/x/y  failed, No such file or directory"));

  sim_log::clear();
  check_and_create("/data/fu/a/b/other", 0777);  // already there: nothing to do
  EXPECT_FALSE(sim_log::containsPart("mkdir"));

  const fs::path here = fs::current_path();
  // A path without a slash is itself made a directory, relative to the working directory. The old
  // directory is restored before the check so that later tests are unaffected.
  fs::current_path(kDir);
  check_and_create("plain", 0777);
  fs::current_path(here);
  EXPECT_TRUE(fs::is_directory("/data/fu/plain"));
}

TEST_F(FileUtilsTest, JsonRoundTripAndEmptyValues) {
  Json::Value value;
  value["name"] = "p1";
  value["list"].append(1);
  EXPECT_TRUE(write_json_to_file(kNode, value));
  Json::Value back;
  EXPECT_TRUE(readJsonFile(kNode, back));
  EXPECT_EQ(back, value);

  // Null, an empty object and an empty array are all refused before the file is created, so an
  // empty value cannot replace stored data.
  Json::Value kEmpty[] = {Json::Value(), Json::Value(Json::objectValue),
                          Json::Value(Json::arrayValue)};
  for (Json::Value& v : kEmpty) {
    sim_root::removeNode(kMissing);
    EXPECT_FALSE(write_json_to_file(kMissing, v));
    EXPECT_FALSE(sim_root::exists(kMissing));
  }
  EXPECT_FALSE(write_json_to_file("/data/fu/nodir/x.json", value));
}

TEST_F(FileUtilsTest, JsonIsWrittenInTheStyledFormOfThePhonesFiles) {
  Json::Value value;
  value["name"] = "p1";
  value["list"].append(1);
  value["list"].append("two");
  value["node"]["path"] = "/sys/x";
  value["node"]["on"] = true;
  ASSERT_TRUE(write_json_to_file(kNode, value));
  // Keys come out sorted, not in the order they were set, with three spaces per level and the
  // short array on one line. Any change in this layout fails the comparison.
  EXPECT_EQ(sim_root::readNode(kNode),
            "{\n"
            "   \"list\" : [ 1, \"two\" ],\n"
            "   \"name\" : \"p1\",\n"
            "   \"node\" : {\n"
            "      \"on\" : true,\n"
            "      \"path\" : \"/sys/x\"\n"
            "   }\n"
            "}\n");
}

TEST_F(FileUtilsTest, JsonReadAllowsCommentsAndStopsAtFF) {
  sim_root::writeNode(kNode, "// head\n{ /* c */ \"a\": 1 }\xff garbage");
  Json::Value v;
  EXPECT_TRUE(readJsonFile(kNode, v));
  ASSERT_TRUE(v.isObject());
  EXPECT_EQ(v["a"], Json::Value(1));

  // The result tells only whether the file could be opened, so callers must check the value itself
  // to learn whether parsing worked.
  sim_root::writeNode(kNode, "{ broken");
  EXPECT_TRUE(readJsonFile(kNode, v));  // a parse error is not reported

  sim_root::writeNode(kNode, std::string(100000, '[') + std::string(100000, ']'));
  EXPECT_TRUE(readJsonFile(kNode, v));  // too deep: no exception escapes

  sim_log::clear();
  EXPECT_FALSE(readJsonFile(kMissing, v));
  EXPECT_TRUE(sim_log::containsPart(
      "readJsonFile:Open file:/data/fu/missing fail: No such file or directory"));
  EXPECT_TRUE(sim_log::containsPart("readJsonFile(): --"));
}

TEST_F(FileUtilsTest, RefreshWaitsForAppearanceOrChange) {
  struct Case {
    bool exists;
    int tries;
    bool touch;  // a thread creates or rewrites the file after 20 ms
    bool want;
  };
  // With 0 tries, existence alone decides. With more, a file that was there from the start must
  // change, so an untouched one gives false after 3 tries. The 100 tries leave time for the
  // writer's 20 ms delay.
  const Case kCases[] = {
      {false, 3, false, false}, {false, 0, false, false}, {true, 0, false, true},
      {true, 3, false, false},  {false, 100, true, true}, {true, 100, true, true},
  };
  for (const Case& c : kCases) {
    if (c.exists) sim_root::writeNode(kNode, "old");
    else sim_root::removeNode(kNode);
    std::thread writer;
    if (c.touch)
      writer = std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sim_root::writeNode(kNode, "new");
      });
    EXPECT_EQ(check_file_refreshed(kNode, c.tries), c.want)
        << c.exists << " " << c.tries << " " << c.touch;
    // Joined before the next case, which may remove the file: a late writer would bring it back.
    if (writer.joinable()) writer.join();
  }
}

TEST_F(FileUtilsTest, PauseAndZeroedAllocation) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(f_usleep(10000), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
  unsigned char* p = static_cast<unsigned char*>(zmalloc(64));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
  // Memory from zmalloc() is released with plain free().
  free(p);
}

}  // namespace
