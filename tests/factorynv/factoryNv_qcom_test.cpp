/*
 * Runs the platform NV back end against a fake of the vendor NV service, so that item contents,
 * recorded writes and refusals can be checked byte by byte. A test seeds an item through the fake,
 * calls the back end through its base-class pointer, then compares the result with the item, the
 * write count or the captured log. SetUp installs the fake, fetches the shared back end and clears
 * the log, in that order. Two groups carry most of the weight: the calibration flags, which are
 * packed as 16-bit words in one item, and the generic range reads and writes, which work at an
 * offset inside an item.
 */
#include "factorynv/factoryNv_qcom.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "control/log_capture.h"
#include "control/property_control.h"
#include "factorynv/factoryNv.h"
#include "support/fakes/fake_qcrinvopt.h"

using ::interfaces::factoryInterface::V1_0::DDRTestResult;
using ::interfaces::factoryInterface::V1_0::QEN_CALI_FLAG;

namespace {

using Bytes = std::vector<uint8_t>;

// The back end is a single instance shared by the tests, so the fixture holds a plain pointer and
// does not delete it. Per-test state lives in the fake and in the log.
class FactoryNvQcomTest : public testing::Test {
 protected:
  void SetUp() override {
    service = fake::installQcriNvOpt();
    nv = get_platform_factory_nv();
    sim_log::clear();
  }

  // Binds the item to the platform back end. The size stays -1 in these tests because the range
  // calls take their length as an argument; an unset size alone does not make them refuse.
  nvItem item(int base, int offset, int size = -1) {
    nvItem i;
    i.base = base;
    i.offset = offset;
    i.size = size;
    i.nv_opt = nv;
    return i;
  }

  android::sp<fake::FakeQcriNvOpt> service;
  baseFactoryNv* nv = nullptr;
};

// Neighbouring bytes differ, so a write that lands one byte off is visible. The value wraps after
// 0xFF: in a 131-byte item, byte 127 is 0xFF and bytes 128 to 130 are 0, 1 and 2.
Bytes pattern(size_t size) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(0x80 + i);
  return b;
}

// Low byte first: word 4 is made of bytes 8 and 9. The caller must keep 2 * word + 1 inside the
// buffer, which for 131 bytes allows words 0 to 64.
unsigned wordOf(const Bytes& b, int word) { return b[2 * word] | (b[2 * word + 1] << 8); }

TEST_F(FactoryNvQcomTest, PlatformBackEndIsOneInstanceAndOtherKindsHaveNone) {
  EXPECT_EQ(get_platform_factory_nv(), nv);
  EXPECT_NE(dynamic_cast<factoryNv_qcom*>(nv), nullptr);
  EXPECT_EQ(get_oem_factory_nv(), nullptr);
  EXPECT_EQ(get_persist_factory_nv(), nullptr);
}

// One item carries both numbers, the first from byte 0 and the phone's from byte 30. Each text
// ends at a zero byte or at the end of the item, so the unterminated case yields 131 and 131 - 30
// = 101 characters.
TEST_F(FactoryNvQcomTest, SerialNumbersAtTheirOffsetsOf2497) {
  struct Case {
    const char* name;
    Bytes item;
    std::string sn, phoneSn;
  };
  Bytes both = fake::nvBytes(131, 0, "ABC");
  Bytes phone = fake::nvBytes(131, 30, "PH123");
  // Copies just the five characters of "PH123" into bytes 30 to 34, leaving "ABC" at the front
  // intact.
  for (size_t i = 30; i < 35; ++i) both[i] = phone[i];
  // No terminator anywhere: the texts stop at the end of the item.
  Bytes full(131, 'x');
  const Case kCases[] = {
      {"both", both, "ABC", "PH123"},
      {"phone only", phone, "", "PH123"},
      {"short item", Bytes{'S', 'N'}, "SN", ""},
      {"empty item", Bytes{}, "", ""},
      {"unterminated", full, std::string(131, 'x'), std::string(101, 'x')},
  };
  for (const Case& c : kCases) {
    service->setItem(NV_ITEM_SN, c.item);
    // The old text must be replaced even when the item holds nothing: an empty number still counts
    // as a successful read.
    std::string sn = "stale", phoneSn = "stale";
    EXPECT_TRUE(nv->get_SN(sn)) << c.name;
    EXPECT_TRUE(nv->get_PhoneSN(phoneSn)) << c.name;
    EXPECT_EQ(sn, c.sn) << c.name;
    EXPECT_EQ(phoneSn, c.phoneSn) << c.name;
  }
  EXPECT_TRUE(sim_log::containsPart("[getSN]"));
}

// Byte 0 alone decides: 1 and 0 have names, other values come back as unsigned decimal text, and
// an empty item reads like 0. The {0, 1} case shows that byte 1 has no influence.
TEST_F(FactoryNvQcomTest, FactoryTestModeFromByte0Of453) {
  struct Case {
    Bytes item;
    const char* text;
  };
  const Case kCases[] = {
      {{1}, "ftm mode"}, {{0, 1}, "online mode"}, {{7}, "7"}, {{255}, "255"}, {{}, "online mode"},
  };
  for (const Case& c : kCases) {
    service->setItem(NV_ITEM_FTM_MODE, c.item);
    EXPECT_EQ(nv->get_FactoryTestMode(), c.text);
  }
}

// The property is looked up on each call, so the value set between the two calls is seen at once.
TEST_F(FactoryNvQcomTest, EfsVersionProperty) {
  sim_props::clear("gsm.efs_ver");
  EXPECT_EQ(nv->get_EFS(), "invalid");
  sim_props::set("gsm.efs_ver", "EFS_2.1");
  EXPECT_EQ(nv->get_EFS(), "EFS_2.1");
}

TEST_F(FactoryNvQcomTest, InterfaceDefaultsRefuseWithNonsupport) {
  std::string text = "keep";
  struct Case {
    const char* line;
    std::function<bool()> refused;
  };
  const Case kCases[] = {
      {"nonsupport get_ModemInfo", [&] { return nv->get_ModemInfo().empty(); }},
      {"nonsupport get_MEID", [&] { return nv->get_MEID().empty(); }},
      {"nonsupport get_IMEI", [&] { return nv->get_IMEI().empty(); }},
      {"nonsupport get_IMEI2", [&] { return nv->get_IMEI2().empty(); }},
      {"nonsupport set_sn", [&] { return !nv->set_SN(text); }},
      {"nonsupport set_PhoneSN", [&] { return !nv->set_PhoneSN(text); }},
      {"nonsupport setDDRTestClass", [&] { return !nv->setDDRTestClass(DDRTestResult{}); }},
  };
  for (const Case& c : kCases) {
    // Cleared for each case so that a line logged by an earlier one cannot satisfy the check.
    sim_log::clear();
    EXPECT_TRUE(c.refused()) << c.line;
    EXPECT_TRUE(sim_log::containsPart(c.line)) << c.line;
  }
  sim_log::clear();
  DDRTestResult zero{};
  DDRTestResult got = nv->getDDRTestClass();
  EXPECT_EQ(memcmp(&got, &zero, sizeof(zero)), 0);
  EXPECT_TRUE(sim_log::containsPart("nonsupport getDDRTestClass"));
  // The refusals stop before the service: none of the calls above may leave a write behind.
  EXPECT_TRUE(service->writes().empty());
}

TEST_F(FactoryNvQcomTest, ReservedFlagsAreRefusedAndTheBufferKept) {
  // The filler 0x55 reveals a refused read that still touches the caller's buffer.
  unsigned char buf[2] = {0x55, 0x55};
  EXPECT_FALSE(nv->set_fac_flag_for_custor_reserved(3, 'd', 0));
  EXPECT_FALSE(nv->getValueFromFacFlag(3, buf, 2));
  EXPECT_EQ(buf[0], 0x55);
  EXPECT_EQ(buf[1], 0x55);
}

// The 16 flags in record order with their words in 6853 (-1: none).
struct CaliField {
  // A pointer to member lets one loop set or read whichever flag the row names, through
  // in.*f.field.
  bool QEN_CALI_FLAG::*field;
  const char* name;
  int word;
};
// A word number doubles to a byte offset, so cali_5g at word 18 occupies bytes 36 and 37. Words 16
// and 17 belong to no flag here, and the two LTE flags are neither stored nor read back.
const CaliField kCaliFields[] = {
    {&QEN_CALI_FLAG::cali_gsm, "cali_gsm", 4},
    {&QEN_CALI_FLAG::cali_gsm_multi, "cali_gsm_multi", 5},
    {&QEN_CALI_FLAG::cali_td, "cali_td", 6},
    {&QEN_CALI_FLAG::cali_td_multi, "cali_td_multi", 7},
    {&QEN_CALI_FLAG::cali_w, "cali_w", 8},
    {&QEN_CALI_FLAG::cali_w_multi, "cali_w_multi", 9},
    {&QEN_CALI_FLAG::cali_cdma, "cali_cdma", 10},
    {&QEN_CALI_FLAG::cali_cdma_multi, "cali_cdma_multi", 11},
    {&QEN_CALI_FLAG::cali_tdd, "cali_tdd", 12},
    {&QEN_CALI_FLAG::cali_tdd_multi, "cali_tdd_multi", 13},
    {&QEN_CALI_FLAG::cali_fdd, "cali_fdd", 14},
    {&QEN_CALI_FLAG::cali_fdd_multi, "cali_fdd_multi", 15},
    {&QEN_CALI_FLAG::cali_lte, "cali_lte", -1},
    {&QEN_CALI_FLAG::cali_lte_multi, "cali_lte_multi", -1},
    {&QEN_CALI_FLAG::cali_5g, "cali_5g", 18},
    {&QEN_CALI_FLAG::cali_5g_multi, "cali_5g_multi", 19},
};

// Sets one flag at a time on a freshly seeded item. Its word must become 1000 and the other mapped
// words 0, while unmapped words keep the pattern. For an LTE flag this means that all mapped words
// are cleared and the write still succeeds.
TEST_F(FactoryNvQcomTest, EachCalibrationFlagIsItsOwnWordOf6853) {
  for (const CaliField& f : kCaliFields) {
    const Bytes before = pattern(131);
    service->setItem(NV_ITEM_CALI_FLAG, before);
    QEN_CALI_FLAG in{};
    in.*f.field = true;
    // Every other mapped word is cleared by the write; the rest kept.
    ASSERT_TRUE(nv->set_qen_cali_flag(in)) << f.name;
    const Bytes after = service->item(NV_ITEM_CALI_FLAG);
    ASSERT_EQ(after.size(), before.size()) << f.name;
    // 65 words cover bytes 0 to 129; the odd last byte is compared separately below.
    for (int w = 0; w < 65; ++w) {
      bool mapped = false;
      for (const CaliField& g : kCaliFields) mapped = mapped || g.word == w;
      unsigned expected = !mapped ? wordOf(before, w) : (w == f.word ? 1000u : 0u);
      EXPECT_EQ(wordOf(after, w), expected) << f.name << " word " << w;
    }
    EXPECT_EQ(after[130], before[130]) << f.name;

    QEN_CALI_FLAG out{};
    ASSERT_TRUE(nv->get_qen_cali_flag(out));
    for (const CaliField& g : kCaliFields) {
      // Only the flag that was set may read true. The word test makes the expectation false for
      // LTE, which has nowhere to be stored.
      EXPECT_EQ(out.*g.field, g.field == f.field && f.word >= 0) << f.name << " read " << g.name;
    }
  }
}

TEST_F(FactoryNvQcomTest, CalibrationWordsAreLittleEndianAndExactly1000) {
  struct Case {
    uint8_t lo, hi;
    bool passed;
  };
  // 0xE8, 0x03 is 0x03E8, or 1000. Swapped, the bytes give 0xE803, or 59395, and 0xE9, 0x03 gives
  // 1001: being close or merely nonzero is no pass.
  const Case kCases[] = {{0xE8, 0x03, true}, {0x03, 0xE8, false}, {0xE9, 0x03, false}, {1, 0, false}};
  for (const Case& c : kCases) {
    Bytes item(131, 0);
    item[8] = c.lo;  // word 4: cali_gsm
    item[9] = c.hi;
    service->setItem(NV_ITEM_CALI_FLAG, item);
    QEN_CALI_FLAG out{};
    // Starts at the opposite of the expected value, so a read that leaves the field alone fails
    // the check.
    out.cali_gsm = !c.passed;
    ASSERT_TRUE(nv->get_qen_cali_flag(out));
    EXPECT_EQ(out.cali_gsm, c.passed) << int(c.lo) << "," << int(c.hi);
  }
}

// The write reports success although the LTE flags are dropped, so a caller learns of the loss
// only by reading back.
TEST_F(FactoryNvQcomTest, AllFlagsWrittenReadBackWithoutLte) {
  service->setItem(NV_ITEM_CALI_FLAG, Bytes(131, 0));
  QEN_CALI_FLAG in;
  for (const CaliField& f : kCaliFields) in.*f.field = true;
  ASSERT_TRUE(nv->set_qen_cali_flag(in));
  QEN_CALI_FLAG out{};
  ASSERT_TRUE(nv->get_qen_cali_flag(out));
  for (const CaliField& f : kCaliFields) EXPECT_EQ(out.*f.field, f.word >= 0) << f.name;
}

// A set flag needs its whole word inside the item, otherwise nothing is written. Clear flags whose
// words lie beyond the end do not matter, which is why all clear succeeds on 3 bytes. Word 19
// needs bytes 38 and 39: 40 bytes hold it, 39 cut off its high byte. An empty item is refused even
// with all flags clear.
TEST_F(FactoryNvQcomTest, CalibrationWriteOnAShortItem) {
  struct Case {
    const char* name;
    size_t itemSize;
    bool QEN_CALI_FLAG::*set;  // nullptr: all clear
    bool written;
  };
  const Case kCases[] = {
      // Words 0-9 present: cali_gsm (word 4) fits, cali_fdd (word 14) does not.
      {"gsm in 20 bytes", 20, &QEN_CALI_FLAG::cali_gsm, true},
      {"fdd past 20 bytes", 20, &QEN_CALI_FLAG::cali_fdd, false},
      {"5g multi in 40 bytes", 40, &QEN_CALI_FLAG::cali_5g_multi, true},
      {"5g multi past 39 bytes", 39, &QEN_CALI_FLAG::cali_5g_multi, false},
      {"all clear on 3 bytes", 3, nullptr, true},
      {"empty item", 0, nullptr, false},
  };
  for (const Case& c : kCases) {
    const Bytes before(c.itemSize, 0);
    service->setItem(NV_ITEM_CALI_FLAG, before);
    QEN_CALI_FLAG in{};
    if (c.set) in.*c.set = true;
    const size_t writesBefore = service->writes().size();
    EXPECT_EQ(nv->set_qen_cali_flag(in), c.written) << c.name;
    const Bytes after = service->item(NV_ITEM_CALI_FLAG);
    // The item must not grow to make room for a missing word.
    EXPECT_EQ(after.size(), c.itemSize) << c.name;
    if (!c.written) {
      // An unchanged count shows that the refusal came before the service was asked to write.
      EXPECT_EQ(service->writes().size(), writesBefore) << c.name;
      continue;
    }
    QEN_CALI_FLAG out{};
    ASSERT_TRUE(nv->get_qen_cali_flag(out));
    if (c.set) {
      EXPECT_TRUE(out.*c.set) << c.name;
    }
  }
}

TEST_F(FactoryNvQcomTest, CalibrationWriteRefusedByTheServiceFails) {
  service->setItem(NV_ITEM_CALI_FLAG, Bytes(131, 0));
  service->refuseWrites(true);
  QEN_CALI_FLAG in{};
  in.cali_w = true;
  EXPECT_FALSE(nv->set_qen_cali_flag(in));
}

// A range write reads the item, replaces the bytes from offset + off and writes the whole item
// back at the length that was read, here 128 bytes rather than 131.
TEST_F(FactoryNvQcomTest, RangeWriteChangesOnlyItsBytesAndWritesWhatWasRead) {
  const Bytes before = pattern(128);
  service->setItem(2497, before);
  nvItem i = item(2497, 10);
  unsigned char data[2] = {'d', 'd'};
  ASSERT_TRUE(nv->saveValueToNvItem(&i, 0, data, 2));
  Bytes expected = before;
  expected[10] = expected[11] = 'd';
  ASSERT_EQ(service->writes().size(), 1u);
  EXPECT_EQ(service->writes()[0].data, expected);

  // off adds to the item's offset; the end of the 131-byte item is reachable.
  service->setItem(7, pattern(131));
  nvItem j = item(7, 120);
  unsigned char tail[3] = {1, 2, 3};
  // Starts at 120 + 8 = 128 and ends at 131, exactly the end of the item. Byte 127 is compared
  // too, to catch a start that is one too low.
  ASSERT_TRUE(nv->saveValueToNvItem(&j, 8, tail, 3));
  Bytes t = service->item(7);
  EXPECT_EQ(Bytes(t.begin() + 127, t.end()), (Bytes{pattern(131)[127], 1, 2, 3}));
}

TEST_F(FactoryNvQcomTest, RangeWritesThatCannotBeServedAreRefused) {
  struct Case {
    const char* name;
    int base, offset, off, len;
    size_t itemSize;
    const char* line;  // nullptr: any refusal line
  };
  // Both ends of the range are checked against the limit of 131 and against the bytes actually
  // read. 130 + 2 and 100 + 31 + 1 both reach 132, 2 - 3 starts at -1, and 10 + 2 passes the 11
  // bytes that the shorter item holds.
  const Case kCases[] = {
      {"base unset", -1, 0, 0, 1, 131, "nv offset==-1 or base ==-1"},
      {"offset unset", 50, -1, 0, 1, 131, "nv offset==-1 or base ==-1"},
      {"past the item", 50, 130, 0, 2, 131, nullptr},
      {"past by off", 50, 100, 31, 1, 131, nullptr},
      {"negative start", 50, 2, -3, 1, 131, nullptr},
      {"negative length", 50, 0, 0, -1, 131, nullptr},
      {"past what was read", 50, 10, 0, 2, 11, nullptr},
      {"empty item", 50, 0, 0, 1, 0, nullptr},
  };
  for (const Case& c : kCases) {
    // A base of -1 names no item, so there is nothing to seed or to compare afterwards.
    if (c.base >= 0) service->setItem(c.base, pattern(c.itemSize));
    const size_t writesBefore = service->writes().size();
    nvItem i = item(c.base, c.offset);
    unsigned char data[4] = {1, 2, 3, 4};
    sim_log::clear();
    EXPECT_FALSE(nv->saveValueToNvItem(&i, c.off, data, c.len)) << c.name;
    EXPECT_EQ(service->writes().size(), writesBefore) << c.name;
    if (c.line) {
      EXPECT_TRUE(sim_log::containsPart(c.line)) << c.name;
    }
    if (c.base >= 0) {
      EXPECT_EQ(service->item(c.base), pattern(c.itemSize)) << c.name;
    }
  }
}

// Reads are more lenient than writes: within the 131-byte limit, bytes the item does not have come
// back as zero and the call succeeds. From offset 18 of a 20-byte item, four bytes give 0x92,
// 0x93, 0, 0. A range beyond the limit, such as 129 + 3, is refused.
TEST_F(FactoryNvQcomTest, RangeReads) {
  service->setItem(60, pattern(20));
  struct Case {
    const char* name;
    int base, offset, len;
    bool ok;
    Bytes bytes;  // what lands in the buffer when ok
  };
  const Case kCases[] = {
      {"inside", 60, 2, 3, true, {0x82, 0x83, 0x84}},
      {"past what was read", 60, 18, 4, true, {0x92, 0x93, 0, 0}},
      {"item never written", 61, 0, 2, true, {0, 0}},
      {"offset unset", 60, -1, 2, false, {}},
      {"base unset", -1, 0, 2, false, {}},
      {"length unset", 60, 0, -1, false, {}},
      {"past the item", 60, 129, 3, false, {}},
      {"negative offset", 60, -2, 1, false, {}},
  };
  for (const Case& c : kCases) {
    nvItem i = item(c.base, c.offset);
    unsigned char out[8];
    // The filler serves twice: the byte after the requested length shows an overrun, and byte 0
    // shows whether a refused read touched the buffer.
    memset(out, 0xEE, sizeof(out));
    sim_log::clear();
    EXPECT_EQ(nv->getValueFromNvItem(&i, out, c.len), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(Bytes(out, out + c.len), c.bytes) << c.name;
      EXPECT_EQ(out[c.len], 0xEE) << c.name;
    } else {
      EXPECT_EQ(out[0], 0xEE) << c.name;
    }
  }
  nvItem unset = item(60, -1);
  unsigned char out[2];
  sim_log::clear();
  nv->getValueFromNvItem(&unset, out, 2);
  EXPECT_TRUE(sim_log::containsPart("nv offset==-1 or base ==-1 or size==-1"));
}

// Each one-byte write rewrites the whole item, so the read and the write back must form one step
// across threads. Otherwise a thread could store an older copy over a neighbour's byte.
TEST_F(FactoryNvQcomTest, ConcurrentRangeWritesOfOneItemLoseNoBytes) {
  // Each byte is written once, by one thread: a lost update stays visible.
  constexpr int kThreads = 4;
  constexpr int kBytes = 128;
  service->setItem(2497, Bytes(131, 0));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      // Thread t takes bytes t, t + 4, t + 8 and so on, so adjacent bytes belong to different
      // threads and their writes overlap in time as much as possible.
      for (int at = t; at < kBytes; at += kThreads) {
        nvItem i = item(2497, at);
        unsigned char b = 'd';
        nv->saveValueToNvItem(&i, 0, &b, 1);
      }
    });
  }
  for (auto& th : threads) th.join();
  Bytes after = service->item(2497);
  for (int at = 0; at < kBytes; ++at) EXPECT_EQ(after[at], 'd') << at;
}

}  // namespace
