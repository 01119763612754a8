// Speaker amplifier: the values cut out of the calibration node's text,
// the resistance saved after a successful calibration, the record file.
#include "hal/smartpa.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hal/hal_fixture.h"

namespace {

// The keys name the files that the class works on. A test that needs another path or a missing key
// builds its own text.
const char* const kConf = R"({"smartpa": {
  "spk_f0": "/sys/class/smartpa/f0",
  "spk_re": "/sys/class/smartpa/cali",
  "save_pa_re": "/mnt/vendor/persist/audio/spk_re",
  "cali_data_file": "/mnt/vendor/persist/audio/cali/record"
}})";

// The same paths as spk_re and save_pa_re in kConf; they have to be changed together.
const char* const kCali = "/sys/class/smartpa/cali";
const char* const kSaved = "/mnt/vendor/persist/audio/spk_re";

// The persist partition's audio folder, as on the phone.
void makePersistFolder() { sim_root::writeNode("/mnt/vendor/persist/audio/.keep", ""); }

TEST(Smartpa, ValuesAreCutFromTheCalibrationText) {
  makePersistFolder();
  auto conf = hal_test::confOf(kConf);
  smartpa pa(conf.get());
  struct Case {
    const char* text;
    bool calibrated;
    const char* impedance;
    const char* re;
    const char* saved;  // the save_pa_re file afterwards; null: not written
  };
  // A value runs from its "name=" to the next comma, or to the end of the text. With a space
  // instead of a comma, re takes in the rest: "7.25 impedance=8.01". The order of the parts does
  // not matter. Only result=1 counts as calibrated, and then re is saved even if it is empty.
  const Case kCases[] = {
      {"re=7.25,impedance=8.01,result=1\n", true, "8.01", "7.25", "7.25"},
      {"re=7.25 impedance=8.01", false, "8.01", "7.25 impedance=8.01", nullptr},
      {"re=6.5", false, "", "6.5", nullptr},
      {"impedance=8.0,result=1", true, "8.0", "", ""},
      {"result=0,re=7,impedance=9", false, "9", "7", nullptr},
      {"", false, "", "", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    sim_root::writeNode(kCali, c.text);
    // Removed for each row, so that the file can exist afterwards only if this row's calibration
    // wrote it.
    sim_root::removeNode(kSaved);
    EXPECT_EQ(pa.calibration(), c.calibrated);
    EXPECT_EQ(pa.getImpedance(), c.impedance);
    EXPECT_EQ(pa.getre(), c.re);
    // Null and "" differ: a failed calibration leaves no file, while a successful one without re
    // leaves an empty file.
    if (c.saved == nullptr) {
      EXPECT_FALSE(sim_root::exists(kSaved));
    } else {
      EXPECT_EQ(sim_root::readNode(kSaved), c.saved);
    }
  }
  sim_root::writeNode("/sys/class/smartpa/f0", "f0=780\n");
  // The node's whole text is returned without its newline; nothing is cut out of it here.
  EXPECT_EQ(pa.getf0(), "f0=780");
  EXPECT_TRUE(pa.calibration_clear());
}

TEST(Smartpa, AnUnreadableNodeGivesNothingAndWritesNothing) {
  sim_root::removeNode(kCali);
  makePersistFolder();
  // An earlier result that the failed calibration must neither overwrite nor clear.
  sim_root::writeNode(kSaved, "7.0");
  auto conf = hal_test::confOf(kConf);
  smartpa pa(conf.get());
  EXPECT_FALSE(pa.calibration());
  EXPECT_EQ(pa.getImpedance(), "");
  EXPECT_EQ(pa.getre(), "");
  EXPECT_EQ(sim_root::readNode(kSaved), "7.0");
}

TEST(Smartpa, TheRecordIsSavedAndReadBack) {
  makePersistFolder();
  auto conf = hal_test::confOf(kConf);
  smartpa pa(conf.get());
  struct Case {
    const char* record;  // the file's text; null: written by save_cali_data
    bool ok;
    std::vector<std::string> fields;
  };
  // The record is cut at commas. Four or more pieces fill all fields and the rest is ignored. With
  // two or three, only the first two are used and the last two fields are emptied, so the c of
  // "a,b,c" is not returned. A single piece fails.
  const Case kCases[] = {
      {nullptr, true, {"7.2", "780", "7.4", "790"}},
      {"a,b\n", true, {"a", "b", "", ""}},
      {"a,b,c", true, {"a", "b", "", ""}},
      {"a,,c,d", true, {"a", "c", "", ""}},  // empty pieces dropped: three are left
      {"a,b,c,d,e", true, {"a", "b", "c", "d"}},
      {"a", false, {"x", "x", "x", "x"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.record ? c.record : "saved");
    if (c.record == nullptr) {
      ASSERT_TRUE(pa.save_cali_data("7.2", "780", "7.4", "790"));
      EXPECT_EQ(sim_root::readNode("/mnt/vendor/persist/audio/cali/record"), "7.2,780,7.4,790\n");
    } else {
      sim_root::writeNode("/mnt/vendor/persist/audio/cali/record", c.record);
    }
    // The "x" marks show which outputs were touched: a failed read must leave all four as they
    // were, while a short record overwrites the last two with empty strings.
    std::vector<std::string> got(4, "x");
    EXPECT_EQ(pa.get_cali_data(got[0], got[1], got[2], got[3]), c.ok);
    EXPECT_EQ(got, c.fields);
  }
  EXPECT_TRUE(sim_log::containsPart("read error."));
}

TEST(Smartpa, ASaveCountsOnlyWhenBytesWereWritten) {
  struct Case {
    const char* file;
    bool saved;
  };
  makePersistFolder();
  const Case kCases[] = {
      {"/dev/full", false},                  // opens, takes no byte
      {"/proc/no/such/record", false},       // cannot be created
      {"/mnt/vendor/persist/audio/pa/record", true},  // its folder is created
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    auto conf = hal_test::confOf(std::string(R"({"smartpa": {"cali_data_file": ")") + c.file +
                                 R"("}})");
    smartpa pa(conf.get());
    // The result has to depend on the write. If opening the file were enough, the first row would
    // report a record that was never stored.
    EXPECT_EQ(pa.save_cali_data("a", "b", "c", "d"), c.saved);
  }
}

TEST(Smartpa, ABareFileNameCreatesNoFolder) {
  // The configured name is relative, so the record lands in the current folder, here /data. The
  // change of folder lasts beyond this test, as it belongs to the process.
  ASSERT_EQ(chdir("/data"), 0);
  auto conf = hal_test::confOf(R"({"smartpa": {"cali_data_file": "record"}})");
  smartpa pa(conf.get());
  EXPECT_TRUE(pa.save_cali_data("a", "b", "c", "d"));
  EXPECT_EQ(sim_root::readNode("/data/record"), "a,b,c,d\n");
  // A name without a slash has no folder part, so no attempt to create one may be logged.
  EXPECT_FALSE(sim_log::containsPart("mkdir:"));
}

TEST(Smartpa, UnconfiguredKeysAreLoggedAndFail) {
  // An object and a null are treated like a missing key: these two are logged in the same way as
  // the two keys that are left out.
  auto conf = hal_test::confOf(R"({"smartpa": {"spk_f0": {"nested": 1}, "spk_re": null}})");
  smartpa pa(conf.get());
  for (const char* line : {"spk_f0 config err.", "spk_re config err.", "save_pa_re config err.",
                           "cali_data_file config err."})
    EXPECT_TRUE(sim_log::containsPart(line)) << line;
  std::string a, b, c, d;
  EXPECT_FALSE(pa.save_cali_data("1", "2", "3", "4"));
  // With no path configured both calls return false, and no default path is used in its place.
  EXPECT_FALSE(pa.get_cali_data(a, b, c, d));
}

}  // namespace
