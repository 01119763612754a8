#include "factorynv/factoryNv.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "control/log_capture.h"
#include "nv_test_util.h"

using ::interfaces::factoryInterface::V1_0::DDRTestResult;
using ::interfaces::factoryInterface::V1_0::QEN_CALI_FLAG;

namespace {

using nvtest::Store;

// Empties the shared log before each test. Stores are built in the test bodies, so the lines of
// their constructors are still there to be checked.
class FactoryNvConfTest : public testing::Test {
 protected:
  void SetUp() override { sim_log::clear(); }
};

TEST_F(FactoryNvConfTest, ItemObjectFieldsAndStorageKinds) {
  struct Case {
    const char* object;
    uint32_t type;
    // A field that is absent or has an unusable JSON type is expected as -1.
    int base, offset, mode, size;
    bool served;  // nv_opt is the platform back-end
    const char* typeLine;
  };
  // Only "oem" and "persist" lead away from TYPE_NV here; an unknown text such as "efs" falls back
  // to it. The log keeps the text as configured and shows "nv" when there is none. 3000000000 is
  // above the int maximum of 2147483647 and 2.5 is no integer, so both count as absent, but the
  // negative size -7 is kept.
  const Case kCases[] = {
      {R"({"base": 2497, "offset": 64, "mode": 3, "size": 4, "type": "nv"})", TYPE_NV, 2497, 64, 3, 4,
       true, "flag_runin.type:nv"},
      {R"({"base": 1, "offset": 0, "size": 1, "type": "NV"})", TYPE_NV, 1, 0, -1, 1, true,
       "flag_runin.type:NV"},
      {R"({"base": 1, "offset": 0, "type": "oem"})", TYPE_OEM, 1, 0, -1, -1, false,
       "flag_runin.type:oem"},
      {R"({"base": 1, "offset": 0, "type": "persist"})", TYPE_PERSIST, 1, 0, -1, -1, false,
       "flag_runin.type:persist"},
      {R"({"base": 1, "offset": 0, "type": "efs"})", TYPE_NV, 1, 0, -1, -1, true, "flag_runin.type:efs"},
      {R"({"base": 1, "offset": 0})", TYPE_NV, 1, 0, -1, -1, true, "flag_runin.type:nv"},
      // Wrong JSON types count as absent.
      {R"({"base": "12", "offset": 2.5, "mode": true, "size": null, "type": 1})", TYPE_NV, -1, -1, -1,
       -1, true, "flag_runin.type:nv"},
      {R"({"base": 3000000000, "offset": [1], "mode": {"a": 1}, "size": -7})", TYPE_NV, -1, -1, -1, -7,
       true, "flag_runin.type:nv"},
      {R"({})", TYPE_NV, -1, -1, -1, -1, true, "flag_runin.type:nv"},
  };
  for (const Case& c : kCases) {
    sim_log::clear();
    Store s(std::string(R"({"flag_runin": )") + c.object + "}");
    nvItem* item = s->flag_runin;
    ASSERT_NE(item, nullptr) << c.object;
    EXPECT_EQ(item->type, c.type) << c.object;
    EXPECT_EQ(item->base, c.base) << c.object;
    EXPECT_EQ(item->offset, c.offset) << c.object;
    EXPECT_EQ(item->mode, c.mode) << c.object;
    EXPECT_EQ(item->size, c.size) << c.object;
    // OEM and persist items exist with a null back-end, so code that uses nv_opt has to allow for
    // null.
    EXPECT_EQ(item->nv_opt, c.served ? get_platform_factory_nv() : nullptr) << c.object;
    EXPECT_TRUE(sim_log::containsPart(c.typeLine)) << c.object;
  }
}

TEST_F(FactoryNvConfTest, FieldLogLines) {
  Store s(R"({"flag_imei": {"base": 2497, "offset": 5, "size": 8}})");
  // The missing mode is logged as a config error, yet the item is still made. The spacing differs
  // between the fields ("base=2497" but "size =8") and has to match exactly.
  const char* const kLines[] = {"flag_imei.base=2497", "flag_imei.offset=5",
                                "flag_imei.mode config err.", "flag_imei.size =8"};
  for (const char* line : kLines) EXPECT_TRUE(sim_log::containsPart(line)) << line;
  // The first store's lines are still in the log, but it had a valid base and no mode, so neither
  // line searched for below can come from it.
  Store t(R"({"flag_imei": {"mode": 2, "base": "x"}})");
  EXPECT_TRUE(sim_log::containsPart("flag_imei.mode =2"));
  EXPECT_TRUE(sim_log::containsPart("flag_imei.base config err."));
}

TEST_F(FactoryNvConfTest, EveryKeyHasItsItem) {
  using Field = nvItem* factoryNv::*;
  struct Case {
    const char* key;
    // A pointer to member lets one table and one loop reach every item field by its key.
    Field field;
  };
  const Case kCases[] = {
      {"flag_runin", &factoryNv::flag_runin},
      {"flag_imei", &factoryNv::flag_imei},
      {"flag_mmi_current_bit", &factoryNv::flag_mmi_current_bit},
      {"flag_pcba_current_bit", &factoryNv::flag_pcba_current_bit},
      {"flag_optical_calibration", &factoryNv::flag_optical_calibration},
      {"flag_proximity_calibration", &factoryNv::flag_proximity_calibration},
      {"flag_GyroAcc_calibration", &factoryNv::flag_GyroAcc_calibration},
      {"flag_custornv", &factoryNv::flag_custornv},
      {"country_code", &factoryNv::country_code},
      {"carrierId", &factoryNv::carrierId},
      {"hardwareVer", &factoryNv::hardwareVer},
      {"cali_date", &factoryNv::cali_date},
      {"flag_Gyro_calibration", &factoryNv::flag_Gyro_calibration},
      {"flag_Acc_calibration", &factoryNv::flag_Acc_calibration},
      {"tq_sim_flag", &factoryNv::tq_sim_flag},
      {"coupling_state", &factoryNv::coupling_state},
      {"tq_plsensor_calibflag", &factoryNv::tq_plsensor_calibflag},
      {"tq_plsensor_testflag", &factoryNv::tq_plsensor_testflag},
      {"tq_nfc_testflag", &factoryNv::tq_nfc_testflag},
  };
  std::string section = "{";
  // The 19 keys get the bases 100 to 118, so two keys that fill each other's field are noticed.
  // Both loops must walk the table in the same order, since the second one counts from 100 again.
  int base = 100;
  for (const Case& c : kCases) {
    // The text is longer than the opening brace once a member has been added, so every member but
    // the first gets a comma before it.
    if (section.size() > 1) section += ",";
    section += std::string("\"") + c.key + "\": {\"base\": " + std::to_string(base++) + "}";
  }
  Store s(section + "}");
  base = 100;
  for (const Case& c : kCases) {
    nvItem* item = (*s.nv).*c.field;
    ASSERT_NE(item, nullptr) << c.key;
    EXPECT_EQ(item->base, base++) << c.key;
  }

  // A value that is not an object gives no item and no line.
  sim_log::clear();
  Store t(R"({"flag_runin": 5, "flag_imei": "x", "carrierId": [1], "hardwareVer": null})");
  // Keys with a number, text, array or null as their value end up like keys that are left out: the
  // field is a null pointer.
  for (const Case& c : kCases) EXPECT_EQ((*t.nv).*c.field, nullptr) << c.key;
  EXPECT_FALSE(sim_log::containsPart("flag_runin"));
  EXPECT_FALSE(sim_log::containsPart("flag_imei"));
}

TEST_F(FactoryNvConfTest, ModeList) {
  struct Case {
    const char* name;
    const char* modes;  // the "mode_nv" member, nullptr: absent
    std::vector<int> bases;
    // Null means that no log line is checked for the case, not that the log must be empty.
    const char* line;
  };
  const Case kCases[] = {
      {"absent", nullptr, {}, nullptr},
      {"empty", "[]", {}, nullptr},
      {"number in the middle", R"([{"base": 1, "mode": 0}, 7, {"base": 3, "mode": 2}])", {1, 3},
       "mode index:1 not obj"},
      {"not an array", R"({"base": 1, "mode": 0})", {}, "mode_nv config err."},
      {"a text", R"("x")", {}, "mode_nv config err."},
  };
  for (const Case& c : kCases) {
    sim_log::clear();
    // A null modes pointer gives a section without the member, which is a different case from an
    // empty array.
    Store s(c.modes ? std::string(R"({"mode_nv": )") + c.modes + "}" : "{}");
    std::vector<int> bases;
    for (nvItem* item : s->nv_modes) bases.push_back(item->base);
    EXPECT_EQ(bases, c.bases) << c.name;
    if (c.line) {
      EXPECT_TRUE(sim_log::containsPart(c.line)) << c.name;
    }
  }
  sim_log::clear();
  // List items have no key, so their log lines carry the array index in its place.
  Store s(R"({"mode_nv": [{"base": 5, "mode": 1, "offset": 0}]})");
  EXPECT_TRUE(sim_log::containsPart("mode index:0.base=5"));
}

TEST_F(FactoryNvConfTest, ModeLookupFirstWinsAndUnknownIsLogged) {
  // Mode 4 occurs twice and the earlier entry, base 1, must win. The lookup goes by the mode value
  // and not by position: mode 2 is found at position 1.
  Store s(R"({"mode_nv": [{"base": 1, "mode": 4}, {"base": 2, "mode": 2}, {"base": 3, "mode": 4}]})");
  nvItem* four = s->getNvOffset(4);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->base, 1);
  ASSERT_NE(s->getNvOffset(2), nullptr);
  EXPECT_EQ(s->getNvOffset(2)->base, 2);
  // Cleared so that the two lines below can only come from the failing lookup, which returns null.
  sim_log::clear();
  EXPECT_EQ(s->getNvOffset(9), nullptr);
  EXPECT_TRUE(sim_log::containsPart("getNvOffset mode = 9 nonSupport."));
  EXPECT_TRUE(sim_log::containsPart("nv_modes size:3"));
}

TEST_F(FactoryNvConfTest, BackEndChoice) {
  struct Case {
    const char* types;
    bool sn, phoneSn, cali;  // served by the platform back-end
    const char* line;
  };
  // Only the exact lower-case texts "oem" and "persist" leave a pointer null. Absent, unknown,
  // upper-case and non-text values all fall back to the platform back-end. The log shows a
  // non-text value as empty but an unknown text as written.
  const Case kCases[] = {
      {R"({})", true, true, true, "sn_type:,phone_sn_type:,cali_type:"},
      {R"({"sn_type": "nv", "phone_sn_type": "oem", "qen_cali_type": "persist"})", true, false, false,
       "sn_type:nv,phone_sn_type:oem,cali_type:persist"},
      {R"({"sn_type": "persist", "phone_sn_type": "other", "qen_cali_type": null})", false, true, true,
       "sn_type:persist,phone_sn_type:other,cali_type:"},
      {R"({"sn_type": 1, "phone_sn_type": ["oem"], "qen_cali_type": "OEM"})", true, true, true,
       "sn_type:,phone_sn_type:,cali_type:OEM"},
  };
  for (const Case& c : kCases) {
    sim_log::clear();
    Store s(c.types);
    baseFactoryNv* platform = get_platform_factory_nv();
    EXPECT_EQ(s->sn_nv_opt, c.sn ? platform : nullptr) << c.types;
    EXPECT_EQ(s->phone_sn_nv_opt, c.phoneSn ? platform : nullptr) << c.types;
    EXPECT_EQ(s->cali_nv_opt, c.cali ? platform : nullptr) << c.types;
    EXPECT_TRUE(sim_log::containsPart(c.line)) << c.types;
  }
}

TEST_F(FactoryNvConfTest, EmptyBackEndsFailWithoutCrashing) {
  // These types leave all three back-end pointers null. Each call has to test its pointer first
  // and report false, where using it would crash.
  Store s(R"({"sn_type": "persist", "phone_sn_type": "oem", "qen_cali_type": "oem"})");
  std::string text = "x";
  QEN_CALI_FLAG flags{};
  EXPECT_FALSE(s->get_SN(text));
  EXPECT_FALSE(s->set_SN(text));
  EXPECT_FALSE(s->get_PhoneSN(text));
  EXPECT_FALSE(s->set_PhoneSN(text));
  EXPECT_FALSE(s->get_qen_cali_flag(flags));
  EXPECT_FALSE(s->set_qen_cali_flag(flags));
}

TEST_F(FactoryNvConfTest, SectionMissingOrNotAnObject) {
  const char* const kRoots[] = {R"({})", R"({"factorynv": 3})", R"({"factorynv": [1, 2]})", R"([])"};
  for (const char* root : kRoots) {
    interfaceConf conf;
    conf.root = test_json::parse(root);
    factoryNv nv(&conf);
    EXPECT_EQ(nv.flag_runin, nullptr) << root;
    EXPECT_TRUE(nv.nv_modes.empty()) << root;
    EXPECT_EQ(nv.sn_nv_opt, get_platform_factory_nv()) << root;
    EXPECT_FALSE(nv.setTestResultToNV(1, true)) << root;
    EXPECT_TRUE(nv.getRunInFlag().empty()) << root;
  }
}

TEST_F(FactoryNvConfTest, PlatformLayerOfTheSectionApplies) {
  // Both levels name the same key with different bases, so reading 2 shows that the nested object
  // wins. The offset appears only in the nested object.
  Store s(R"({"flag_runin": {"base": 1}, "qcom": {"flag_runin": {"base": 2, "offset": 3}}})");
  ASSERT_NE(s->flag_runin, nullptr);
  EXPECT_EQ(s->flag_runin->base, 2);
  EXPECT_EQ(s->flag_runin->offset, 3);
}

TEST_F(FactoryNvConfTest, StorageKindLine) {
  struct Case {
    uint32_t type;
    const char* line;
  };
  // The value 9 stands for any unknown kind, which is logged as the default but does not fail.
  const Case kCases[] = {{TYPE_NV, "nv impl:TYPE_NV"},
                         {TYPE_OEM, "nv impl:TYPE_OEM"},
                         {TYPE_PERSIST, "nv impl:TYPE_PERSIST"},
                         {9, "nv impl:default TYPE_NV"}};
  for (const Case& c : kCases) {
    sim_log::clear();
    nvItem item;
    item.type = c.type;
    print_nv_impl(&item);
    EXPECT_TRUE(sim_log::containsPart(c.line)) << c.line;
  }
}

TEST_F(FactoryNvConfTest, DdrRecordAndPlainTexts) {
  Store s("{}");
  DDRTestResult zero{};
  DDRTestResult got = s->getDDRTestClass();
  // Compares the whole record byte by byte, padding included, so the returned record has to be
  // zeroed completely and not just field by field.
  EXPECT_EQ(memcmp(&got, &zero, sizeof(zero)), 0);
  EXPECT_FALSE(s->setDDRTestClass(zero));
  EXPECT_EQ(s->get_ModemInfo(), "");
  EXPECT_EQ(s->get_MEID(), "");
  EXPECT_EQ(s->get_IMEI(), "");
  EXPECT_EQ(s->get_IMEI2(), "");
  EXPECT_TRUE(RunInFlag.empty());
}

TEST_F(FactoryNvConfTest, ReservedFlagIndexes) {
  struct Case {
    int index;
    // The calls return false in every case, so the log line is the only sign that the index check
    // refused the call.
    bool refusedByIndex;
  };
  // 256 is the last index accepted and 257 the first refused. -2 is refused too, although the
  // message names only -1.
  const Case kCases[] = {{0, false}, {5, false}, {256, false}, {257, true}, {-1, true}, {-2, true}};
  Store s("{}");
  for (const Case& c : kCases) {
    sim_log::clear();
    // The platform back-end has no reserved area: every call is false.
    EXPECT_FALSE(s->set_fac_flag_for_custor_reserved(c.index, 'd', 0)) << c.index;
    EXPECT_FALSE(s->get_fac_flag_custor_reserved(c.index, 0, 1)) << c.index;
    EXPECT_EQ(sim_log::containsPart("nv offset==-1 or offset > 256"), c.refusedByIndex) << c.index;
    // Under the operation's name, not its index check's.
    EXPECT_EQ(sim_log::logged("set_fac_flag_for_custor_reserved", "nv offset==-1 or offset > 256"),
              c.refusedByIndex)
        << c.index;
    // The vector form replaces the old content, here the 9, with as many zeros as asked for, and
    // returns true even for an index the flag calls refuse.
    std::vector<unsigned char> out{9};
    EXPECT_TRUE(s->getValueFromFacFlag(c.index, out, 2)) << c.index;
    EXPECT_EQ(out, (std::vector<unsigned char>{0, 0})) << c.index;
  }
}

// A store whose reserved area answers from memory: the flag test reads
// through the virtual read, and the index and arguments pass through.
class ReservedStore : public factoryNv {
 public:
  using factoryNv::factoryNv;
  using factoryNv::getValueFromFacFlag;
  // Overriding this form alone would hide the base class's other overloads of the name, which the
  // using line above keeps reachable. The index is not checked here, so the caller must have
  // limited it to 0 to 256.
  bool getValueFromFacFlag(int index, unsigned char* out, int len) override {
    lastIndex = index;
    lastLen = len;
    if (len >= 1) out[0] = area[index];
    return true;
  }
  // One more than 256, because index 256 is itself valid.
  unsigned char area[257] = {0};
  // -100 is never used as an index by the test, so finding it afterwards proves that the virtual
  // read was not called.
  int lastIndex = -100, lastLen = -100;
};

TEST_F(FactoryNvConfTest, ReservedFlagTestReadsByte0ThroughTheVirtualRead) {
  interfaceConf conf;
  conf.root = test_json::parse(R"({"factorynv": {}})");
  ReservedStore store(&conf);
  struct Case {
    int index;
    unsigned char byte;
    bool set;
  };
  const Case kCases[] = {{5, 'd', true}, {6, 'D', false}, {7, 0, false}, {256, 'd', true}};
  for (const Case& c : kCases) {
    store.area[c.index] = c.byte;
    sim_log::clear();
    EXPECT_EQ(store.get_fac_flag_custor_reserved(c.index, 0, 1), c.set) << c.index;
    EXPECT_EQ(store.lastIndex, c.index);
    EXPECT_EQ(store.lastLen, 1);
    EXPECT_TRUE(sim_log::containsPart("get_fac_flag_from_custor_reserved readBack buf[0]:" +
                                      std::to_string(c.byte)));
  }
  store.lastIndex = -100;
  EXPECT_FALSE(store.get_fac_flag_custor_reserved(257, 0, 1));
  EXPECT_EQ(store.lastIndex, -100);
}

}  // namespace
