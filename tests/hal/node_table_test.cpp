/*
 * Exercises reading and writing of kernel nodes that are chosen by the cmd and subcmd of a
 * nodeinfo_type. Both calls return 0 on success and 1 on failure, and a read also passes the
 * buffer to the chosen entry's handler, which sets the result byte. The tests use two entries, {1,
 * 0} for the NFC node and {0, 0} for the RPMB state. Many cases preset the result to 77, a value
 * no handler here produces, so an untouched result shows that no handler ran.
 */
#include "hal/node_table.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "hal/hal_fixture.h"

namespace {

constexpr const char* kNfc = "/sys/nfc/nfc_fwupdate";

// Only the first character counts: "10" gives 1, while "2" and an empty node give 0.
TEST(NodeTable, NfcUpdateStateIsOneForALeadingOne) {
  const struct {
    const char* text;
    uint8_t result;
  } kCases[] = {{"1\n", 1}, {"10", 1}, {"0\n", 0}, {"2", 0}, {"", 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    sim_root::writeNode(kNfc, c.text);
    nodeinfo_type info = {1, 0, 77};
    char buf[32];
    memset(buf, 0, sizeof(buf));
    EXPECT_EQ(readNode_data(&info, buf, sizeof(buf)), 0);
    EXPECT_EQ(info.result, c.result);
  }
  // One trailing newline dropped, the text bounded by the buffer.
  sim_root::writeNode(kNfc, "1234567\n");
  nodeinfo_type info = {1, 0, 0};
  // Room for three characters and the terminator, so "1234567" is cut to "123".
  char buf[4];
  EXPECT_EQ(readNode_data(&info, buf, sizeof(buf)), 0);
  EXPECT_STREQ(buf, "123");
}

TEST(NodeTable, RpmbStateNodeIsAbsentOnAHost) {
  // procfs has no such entry here: the read fails, and the handler still
  // runs over what the caller's buffer holds.
  const struct {
    // This entry's handler returns the first byte itself, not a flag: '1' is 49, '0' is 48 and an
    // empty buffer gives 0.
    const char* buffer;
    uint8_t result;
  } kCases[] = {{"1", 49}, {"0", 48}, {"", 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.buffer);
    nodeinfo_type info = {0, 0, 77};
    char buf[8] = {};
    strcpy(buf, c.buffer);
    EXPECT_EQ(readNode_data(&info, buf, sizeof(buf)), 1);
    EXPECT_EQ(info.result, c.result);
  }
  // An unterminated caller's buffer is read no further than its size.
  nodeinfo_type info = {0, 0, 77};
  char buf[2] = {'1', '1'};
  EXPECT_EQ(readNode_data(&info, buf, sizeof(buf)), 1);
  EXPECT_EQ(info.result, 49);
}

TEST(NodeTable, OutOfRangeAndRefusedArguments) {
  // The valid pairs are {0, 0} and {1, 0}, so these exceed the range by cmd, by subcmd or by both.
  const struct {
    uint8_t cmd;
    uint8_t subcmd;
  } kOut[] = {{2, 0}, {0, 1}, {1, 1}, {255, 255}};
  for (const auto& o : kOut) {
    SCOPED_TRACE(std::to_string(o.cmd) + "/" + std::to_string(o.subcmd));
    sim_log::clear();
    nodeinfo_type info = {o.cmd, o.subcmd, 77};
    char buf[8] = "1";
    char data[] = "1";
    EXPECT_EQ(readNode_data(&info, buf, sizeof(buf)), 1);
    EXPECT_EQ(writeNode_data(&info, data), 1);
    EXPECT_EQ(info.result, 77);
    EXPECT_TRUE(sim_log::logged("", "cmd or subcmd over the maximum range "));
  }
  // A valid pair, so each refusal below is due to the null pointer or the buffer size alone.
  nodeinfo_type info = {1, 0, 77};
  char buf[8] = {};
  char data[] = "1";
  EXPECT_EQ(readNode_data(&info, nullptr, 8), 1);
  EXPECT_EQ(readNode_data(&info, buf, 0), 1);
  EXPECT_EQ(readNode_data(&info, buf, -1), 1);
  EXPECT_EQ(readNode_data(nullptr, buf, 8), 1);
  EXPECT_EQ(writeNode_data(&info, nullptr), 1);
  EXPECT_EQ(writeNode_data(nullptr, data), 1);
  EXPECT_EQ(info.result, 77);
}

TEST(NodeTable, WritesAppend) {
  sim_root::writeNode(kNfc, "");
  nodeinfo_type info = {1, 0, 0};
  char data[] = "1";
  EXPECT_EQ(writeNode_data(&info, data), 0);
  EXPECT_EQ(writeNode_data(&info, data), 0);
  // Two writes of "1" leave "11", so the second did not replace the first.
  EXPECT_EQ(sim_root::readNode(kNfc), "11");
  EXPECT_TRUE(sim_log::logged("", "path = /sys/nfc/nfc_fwupdate, data = 1"));
  // The replay-protected memory node cannot be created on a host.
  nodeinfo_type rpmb = {0, 0, 0};
  EXPECT_EQ(writeNode_data(&rpmb, data), 1);
}

}  // namespace
