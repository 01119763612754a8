// The custom-NV client: each text field is its own slice of its record, a
// setter changes that slice only, and a missing or silent service fails as
// each operation says.
#include <gtest/gtest.h>

#include <string.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "control/hidl_control.h"
#include "control/log_capture.h"
#include "support/fakes/fake_custom_nv.h"
#include "utils/customNvUtils.h"

using ::interfaces::customNvService::V1_0::CID;
using ::interfaces::customNvService::V1_0::CUSTOM_PRODUCT_INFO;

namespace {

using ::android::sp;
using fakes::FakeCustomNv;
using P = FakeCustomNv::method;
using Bytes = std::vector<uint8_t>;
using ICustomNv = ::interfaces::customNvService::V1_0::ICustomNv;

struct FieldCase {
  const char* field;
  int readPosition;  // the record's read; its write is one below
  size_t offset;
  size_t width;
  std::function<bool(customNvUtils&, std::string)> set;
  std::function<std::string(customNvUtils&)> get;
};

#define FIELD_CASE(name, pos, off, width, setter, getter)                            \
  {                                                                                  \
    name, pos, off, width, [](customNvUtils& u, std::string t) { return u.setter; }, \
        [](customNvUtils& u) { return u.getter; }                                    \
  }

const std::vector<FieldCase> kFields = {
    FIELD_CASE("sn", P::get_product_info, 0, 32, setSn(t), getSn()),
    FIELD_CASE("phoneSn", P::get_product_info, 32, 32, setPhoneSn(t), getPhoneSn()),
    FIELD_CASE("meid", P::get_product_info, 64, 32, setMEID(t), getMEID()),
    FIELD_CASE("imei 0", P::get_product_info, 96, 32, setIMEI(0, t), getIMEI(0)),
    FIELD_CASE("imei 1", P::get_product_info, 128, 32, setIMEI(1, t), getIMEI(1)),
    FIELD_CASE("btAddress", P::get_product_info, 160, 32, setBtAddress(t), getBtAddress()),
    FIELD_CASE("wlanAddress", P::get_product_info, 192, 32, setWlanAddress(t), getWlanAddress()),
    FIELD_CASE("singleSimFlag", P::get_product_info, 224, 32, setSingleSimFlag(t),
               getSingleSimFlag()),
    FIELD_CASE("customerSn", P::get_product_info, 256, 32, set_CustomerSN(t), get_CustomerSN()),
    FIELD_CASE("oemPhoneSn", P::get_product_info, 288, 32, set_OemPhoneSn(t), get_OemPhoneSn()),
    FIELD_CASE("oemCountryCode", P::get_product_info, 336, 32, set_OemCountryCode(t),
               get_OemCountryCode()),
    FIELD_CASE("cid", P::get_cid, 0, 32, set_cid_string(t), get_cid_string()),
    FIELD_CASE("mid", P::get_mid, 0, 32, set_mid_string(t), get_mid_string()),
    FIELD_CASE("color", P::get_color, 0, 16, set_oem_color(t), get_oem_color()),
    FIELD_CASE("sku_99h", P::get_sku, 0, 16, set_oem_sku_99h(t), get_oem_sku_99h()),
    FIELD_CASE("sku_80h", P::get_sku, 16, 16, set_oem_sku_80h(t), get_oem_sku_80h()),
    FIELD_CASE("sku_51h", P::get_sku, 32, 16, set_oem_sku_51h(t), get_oem_sku_51h()),
    FIELD_CASE("ram_num", P::get_ram_num, 0, 32, set_ram_num_string(t), get_ram_num_string()),
};

class CustomNvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = new FakeCustomNv;
    fake->registerAsService();
    sim_log::clear();
  }
  // A record whose every byte is `fill`.
  void fillRecord(int readPosition, uint8_t fill) {
    fake->setAnswerBytes(readPosition, Bytes(fake->stored(readPosition).size(), fill));
  }
  sp<FakeCustomNv> fake;
  customNvUtils u{0};
};

TEST_F(CustomNvTest, SetterChangesOnlyItsFieldAndGetterAnswersTheWholeField) {
  for (const FieldCase& c : kFields) {
    SCOPED_TRACE(c.field);
    fillRecord(c.readPosition, 0xEE);
    ASSERT_TRUE(c.set(u, "abc"));
    Bytes after = fake->stored(c.readPosition);
    for (size_t i = 0; i < after.size(); ++i) {
      uint8_t expected = 0xEE;
      if (i >= c.offset && i < c.offset + c.width) {
        expected = i - c.offset < 3 ? "abc"[i - c.offset] : 0;
      }
      ASSERT_EQ(after[i], expected) << "byte " << i;
    }
    EXPECT_EQ(c.get(u), std::string("abc") + std::string(c.width - 3, '\0'));
  }
}

TEST_F(CustomNvTest, LongTextIsCutAtTheFieldWidth) {
  for (const FieldCase& c : kFields) {
    SCOPED_TRACE(c.field);
    fillRecord(c.readPosition, 0xEE);
    std::string text(c.width + 8, 'x');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + i % 26);
    ASSERT_TRUE(c.set(u, text));
    EXPECT_EQ(c.get(u), text.substr(0, c.width));
    Bytes after = fake->stored(c.readPosition);
    if (c.offset + c.width < after.size()) {
      EXPECT_EQ(after[c.offset + c.width], 0xEE);
    }
  }
}

TEST_F(CustomNvTest, RecordOperationsCarryTheTypeByte) {
  customNvUtils typed(5);
  CID cid;
  EXPECT_TRUE(typed.get_cid(cid));
  EXPECT_TRUE(typed.set_cid(cid));
  auto calls = fake->calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].position, P::get_cid);
  EXPECT_EQ(calls[0].args[0], "5");
  EXPECT_EQ(calls[1].position, P::set_cid);
  EXPECT_EQ(calls[1].args[0], "5");
}

TEST_F(CustomNvTest, ImeiIndexOutsideTheRecordNeverReachesTheService) {
  EXPECT_EQ(u.getIMEI(2), "");
  EXPECT_FALSE(u.setIMEI(2, "123"));
  EXPECT_TRUE(fake->calls().empty());
}

TEST_F(CustomNvTest, SilentReaderFailsAndLeavesTheRecord) {
  fake->answer(P::get_product_info).callBack = false;
  CUSTOM_PRODUCT_INFO record;
  memset(&record, 0x5A, sizeof(record));
  EXPECT_FALSE(u.get_product_info(record));
  EXPECT_EQ(record.sn[0], 0x5A);
  EXPECT_EQ(u.getSn(), "");
  EXPECT_FALSE(u.setSn("1"));
  EXPECT_TRUE(fake->callsAt(P::set_product_info).empty());
}

TEST_F(CustomNvTest, WriterAnswersTheServiceResult) {
  fake->answer(P::set_product_info).b = false;
  EXPECT_FALSE(u.setSn("1"));
  fake->answer(P::set_product_info).b = true;
  EXPECT_TRUE(u.setSn("1"));
}

TEST_F(CustomNvTest, DiagSwitch) {
  EXPECT_TRUE(u.diagIsEnable());
  EXPECT_TRUE(u.disableDiag(true));
  EXPECT_EQ(fake->stored(P::get_usb_port_ctr)[0], 1);
  EXPECT_FALSE(u.diagIsEnable());
  EXPECT_TRUE(u.disableDiag(false));
  EXPECT_EQ(fake->stored(P::get_usb_port_ctr)[0], 0);
  EXPECT_TRUE(u.diagIsEnable());
  fake->answer(P::get_usb_port_ctr).callBack = false;
  EXPECT_FALSE(u.disableDiag(true));
  EXPECT_TRUE(u.diagIsEnable());  // an unreadable record counts as enabled
}

TEST_F(CustomNvTest, RawBytesPassTheirArgumentsAndReplaceTheOutput) {
  fake->answer(P::get_customnv_data).bytes = {7, 8};
  fake->answer(P::get_customnv_data).ok = false;
  std::vector<uint8_t> out{1, 2, 3};
  EXPECT_FALSE(u.get_customnv_data(4, 10, 20, 2, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{7, 8}));  // replaced although not ok
  fake->answer(P::get_customnv_data).ok = true;
  EXPECT_TRUE(u.get_customnv_data(4, 10, 20, 2, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{7, 8}));
  EXPECT_EQ(fake->callsAt(P::get_customnv_data)[0].args,
            (std::vector<std::string>{"4", "10", "20", "2"}));

  fake->answer(P::set_customnv_data).b = true;
  EXPECT_TRUE(u.set_customnv_data(4, 11, 21, {9, 9, 9}));
  EXPECT_EQ(fake->callsAt(P::set_customnv_data)[0].args,
            (std::vector<std::string>{"4", "11", "21", "9,9,9"}));

  fake->answer(P::get_customnv_data).callBack = false;
  out = {1};
  EXPECT_FALSE(u.get_customnv_data(4, 10, 20, 2, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{1}));
}

TEST_F(CustomNvTest, TransportFailureLeavesTheRecord) {
  CID cid;
  memset(&cid, 0x11, sizeof(cid));
  fake->failNextCalls();
  EXPECT_FALSE(u.get_cid(cid));
  EXPECT_EQ(cid.cid[0], 0x11);
  fake->failNextCalls();
  EXPECT_FALSE(u.set_cid(cid));
}

TEST_F(CustomNvTest, ConcurrentSettersOfOneRecordLoseNothing) {
  fake->answer(P::get_product_info).during = [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  std::thread a([this] {
    for (int i = 0; i < 20; ++i) u.setSn("sn" + std::to_string(i));
  });
  std::thread b([this] {
    for (int i = 0; i < 20; ++i) u.setPhoneSn("phone" + std::to_string(i));
  });
  a.join();
  b.join();
  EXPECT_EQ(u.getSn().c_str(), std::string("sn19"));
  EXPECT_EQ(u.getPhoneSn().c_str(), std::string("phone19"));
}

TEST_F(CustomNvTest, DeathEmptiesTheHandleAndTheNextCallLooksAgain) {
  EXPECT_TRUE(u.diagIsEnable());
  const int before = sim_hidl::lookupCount(ICustomNv::descriptor);
  fake->die();
  EXPECT_TRUE(sim_log::containsPart("INvram hal died, set mNvRam to null"));
  sp<FakeCustomNv> again = new FakeCustomNv;
  again->registerAsService();
  EXPECT_TRUE(u.disableDiag(true));
  EXPECT_EQ(sim_hidl::lookupCount(ICustomNv::descriptor), before + 1);
  EXPECT_EQ(again->stored(P::get_usb_port_ctr)[0], 1);
}

// Service missing: the operation's own name carries "getNvRamService
// error."; setters add their entry and read-failure lines.
struct MissingCase {
  const char* setter;
  std::function<bool(customNvUtils&)> set;
  const char* reader;
  const char* entry;
  const char* readError;
};

const std::vector<MissingCase> kMissing = {
    {"setSn", [](customNvUtils& u) { return u.setSn("1"); }, "get_product_info", nullptr,
     "get_product_info error."},
    {"setIMEI", [](customNvUtils& u) { return u.setIMEI(1, "1"); }, "get_product_info", nullptr,
     "get_product_info error."},
    {"set_CustomerSN", [](customNvUtils& u) { return u.set_CustomerSN("1"); }, "get_product_info",
     "set_CustomerSN.", "get_product_info error."},
    {"set_OemPhoneSn", [](customNvUtils& u) { return u.set_OemPhoneSn("1"); }, "get_product_info",
     "set_OemPhoneSn.", "get_product_info error."},
    {"set_OemCountryCode", [](customNvUtils& u) { return u.set_OemCountryCode("1"); },
     "get_product_info", "set_OemCountryCode.", "get_product_info error."},
    {"set_cid_string", [](customNvUtils& u) { return u.set_cid_string("1"); }, "get_cid",
     "set_cid_string.", nullptr},
    {"set_oem_sku_80h", [](customNvUtils& u) { return u.set_oem_sku_80h("1"); }, "get_sku",
     nullptr, nullptr},
    {"set_ram_num_string", [](customNvUtils& u) { return u.set_ram_num_string("1"); },
     "get_ram_num", "set_ram_num_string.", "get_ram_num error."},
};

TEST(CustomNvMissingTest, SettersFailWithTheirLines) {
  customNvUtils u(0);
  for (const MissingCase& c : kMissing) {
    SCOPED_TRACE(c.setter);
    sim_log::clear();
    EXPECT_FALSE(c.set(u));
    std::string setter = std::string(c.setter) + "(): ";
    EXPECT_TRUE(sim_log::containsPart(std::string(c.reader) + "(): getNvRamService error."));
    if (c.entry) {
      EXPECT_TRUE(sim_log::containsPart(setter + c.entry));
    }
    if (c.readError) {
      EXPECT_TRUE(sim_log::containsPart(setter + c.readError));
    } else {
      EXPECT_FALSE(sim_log::containsPart(setter + "get_"));
    }
    EXPECT_EQ(sim_log::entries().size(), 1u + (c.entry ? 1 : 0) + (c.readError ? 1 : 0));
  }
}

TEST(CustomNvMissingTest, OperationsFail) {
  customNvUtils u(0);
  sim_log::clear();
  EXPECT_EQ(u.getSn(), "");
  EXPECT_TRUE(u.diagIsEnable());
  EXPECT_FALSE(u.disableDiag(true));
  std::vector<uint8_t> out{1};
  EXPECT_FALSE(u.get_customnv_data(0, 0, 0, 1, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{1}));
  EXPECT_FALSE(u.set_customnv_data(0, 0, 0, {}));
  EXPECT_TRUE(sim_log::containsPart("get_customnv_data(): getNvRamService error."));
  EXPECT_TRUE(sim_log::containsPart("set_customnv_data(): getNvRamService error."));
}

}  // namespace
