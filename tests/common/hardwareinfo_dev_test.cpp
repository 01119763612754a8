/*
 * Queries a simulated hardware-info device and checks the return code, all 64 bytes of the
 * caller's buffer and the text form of the answer. Both kinds of failure return -1 and give an
 * empty text, but a refused command leaves "Fail" in the buffer while a missing device leaves it
 * untouched. Each case sets the device up before asking.
 */
#include "common/hardwareinfo_dev.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "control/hardwareinfo_control.h"
#include "control/log_capture.h"

namespace {

constexpr unsigned int kBoardId = 0xC0404818u;
const std::string k64(64, 'Q');

// The raw buffer starts pre-filled, so untouched bytes show.
std::string rawQuery(int (*query)(unsigned int, char*), unsigned int request, int& rc) {
  char buf[64];
  memset(buf, 'Z', sizeof(buf));
  rc = query(request, buf);
  // The explicit length keeps the bytes behind a NUL, which a plain C string conversion would
  // drop.
  return std::string(buf, sizeof(buf));
}

// The head may be at most 64 bytes long; beyond that the unsigned subtraction would wrap.
std::string padded(const std::string& head) { return head + std::string(64 - head.size(), 'Z'); }

TEST(HardwareInfoDevice, AnswersAndFailures) {
  struct Case {
    const char* what;
    bool device;
    std::string table;
    unsigned int request;
    int rc;
    std::string raw;   // the caller's buffer afterwards
    std::string text;  // the text form
  };
  const Case kCases[] = {
      {"short answer", true, "0x18 P1EVT001\n", kBoardId, 0, padded(std::string("P1EVT001\0", 9)),
       "P1EVT001"},
      {"full answer has no terminator", true, "0x18 " + k64 + "\n", kBoardId, 0, k64, k64},
      {"empty answer", true, "0x18 \"\"\n", kBoardId, 0, padded(std::string("\0", 1)), ""},
      {"other command", true, "0x18 A\n0x05 imx586\n", 0xC0404805u, 0,
       padded(std::string("imx586\0", 7)), "imx586"},
      {"rejected", true, "0x18 reject\n", kBoardId, -1, padded(std::string("Fail\0", 5)), ""},
      {"unknown command", true, "0x18 A\n", 0xC0404842u, -1, padded(std::string("Fail\0", 5)), ""},
      {"no device", false, "", kBoardId, -1, std::string(64, 'Z'), ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.device) sim_hwinfo::writeTable(c.table);
    else sim_hwinfo::removeDevice();
    // gethwInfo is overloaded, so the cast picks the form that fills a buffer. Both functions must
    // give the same bytes and code.
    for (auto query : {&gethwInfoToChar, static_cast<int (*)(unsigned int, char*)>(&gethwInfo)}) {
      int rc = 0;
      EXPECT_EQ(rawQuery(query, c.request, rc), c.raw);
      EXPECT_EQ(rc, c.rc);
    }
    EXPECT_EQ(gethwInfo(c.request), c.text);
  }
}

TEST(HardwareInfoDevice, FailuresAreLogged) {
  char buf[64] = {};
  sim_hwinfo::removeDevice();
  sim_log::clear();
  EXPECT_EQ(gethwInfoToChar(kBoardId, buf), -1);
  EXPECT_TRUE(sim_log::containsPart("gethwInfoToChar(): open fail \n"));

  sim_hwinfo::writeTable("0x18 reject\n");
  // Drops the open failure logged above, so the next check sees just the rejected request.
  sim_log::clear();
  EXPECT_EQ(gethwInfoToChar(kBoardId, buf), -1);
  EXPECT_TRUE(sim_log::containsPart("gethwInfoToChar(): ioctl fail \n,error:Invalid argument"));
}

}  // namespace
