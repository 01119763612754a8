/*
 * Turns the "factorynv" JSON section into nvItem objects and routes reads and writes of them to a
 * storage back-end. The constructor loads the section, builds the named items and the test-mode
 * list, then picks the back-ends for serial numbers and calibration flags. The vector and text
 * accessors check or adjust sizes and then narrow down to the two raw-pointer methods, which
 * forward to the item's nv_opt. Vector reads start from a zeroed buffer and return true even when
 * the back-end fails, while writes pass the back-end's result on.
 */
#include "factorynv/factoryNv.h"

#include <string.h>

#include "conf/conf_value.h"
#include "diag/qcom_nv.h"
#include "utils/mmi_log.h"

using ::interfaces::factoryInterface::V1_0::DDRTestResult;
using ::interfaces::factoryInterface::V1_0::QEN_CALI_FLAG;

std::string RunInFlag;

namespace {

// Keys built before "mode_nv", then those built after it, in that order;
// the rest of the construction relies on nothing else.
using ItemField = nvItem* factoryNv::*;
// Pairs a JSON key with the member it fills. The constructor and destructor walk the same tables,
// so an item added to one of them is both built and freed.
struct ItemKey {
  const char* key;
  ItemField field;
};
constexpr ItemKey kItemsBeforeModes[] = {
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
    {"coupling_state", &factoryNv::coupling_state},
};
constexpr ItemKey kItemsAfterModes[] = {
    {"tq_sim_flag", &factoryNv::tq_sim_flag},
    {"tq_plsensor_calibflag", &factoryNv::tq_plsensor_calibflag},
    {"tq_plsensor_testflag", &factoryNv::tq_plsensor_testflag},
    {"tq_nfc_testflag", &factoryNv::tq_nfc_testflag},
};

// One integer field of an item object, with its two log lines.
struct IntKey {
  const char* key;
  int32_t nvItem::*field;
  const char* okFormat;
  const char* errFormat;
};
constexpr IntKey kIntKeys[] = {
    {"base", &nvItem::base, "%s.base=%d", "%s.base config err."},
    {"offset", &nvItem::offset, "%s.offset=%d", "%s.offset config err."},
    {"mode", &nvItem::mode, "%s.mode =%d", "%s.mode config err."},
    {"size", &nvItem::size, "%s.size =%d", "%s.size config err."},
};

// A JSON integer in range, nothing else: a text, a boolean or a fraction in
// an item object is a configuration error, not a number to guess at.
bool intMember(const Json::Value& obj, const char* key, int32_t* out) {
  const Json::Value* v = conf::member(obj, key);
  // JsonCpp's isInt also accepts a real with an integral value, such as 3.0, but not 3.5 or a
  // number beyond 32 bits. On false, *out keeps its value.
  if (v == nullptr || !v->isInt()) return false;
  *out = v->asInt();
  return true;
}

const Json::Value* stringMember(const Json::Value& obj, const char* key) {
  const Json::Value* v = conf::member(obj, key);
  return (v != nullptr && v->isString()) ? v : nullptr;
}

// An NV item's data is at most this long; no datum is larger.
constexpr int kMaxDatum = QCOM_NV_ITEM_MAX;

const char* const kSizeConfigErr = "json config error,please config size..";

}  // namespace

void print_nv_impl(nvItem* item) {
  if (item == nullptr) return;
  switch (item->type) {
    case TYPE_NV:
      MMI_LOGI("nv impl:TYPE_NV");
      break;
    case TYPE_OEM:
      MMI_LOGI("nv impl:TYPE_OEM");
      break;
    case TYPE_PERSIST:
      MMI_LOGI("nv impl:TYPE_PERSIST");
      break;
    default:
      MMI_LOGI("nv impl:default TYPE_NV");
      break;
  }
}

factoryNv::factoryNv(interfaceConf* c) : halBase(c) {
  // Has to run before the loops below, since every item and type lookup reads config.
  if (conf != nullptr) config = conf->getPlatformConfig("factorynv");
  for (const ItemKey& k : kItemsBeforeModes) this->*k.field = __nvItemJsonConf(k.key);
  mode_nv_config();
  for (const ItemKey& k : kItemsAfterModes) this->*k.field = __nvItemJsonConf(k.key);

  std::string types[3];
  const char* const kTypeKeys[3] = {"sn_type", "phone_sn_type", "qen_cali_type"};
  for (int i = 0; i < 3; ++i) {
    if (const Json::Value* v = stringMember(config, kTypeKeys[i])) types[i] = v->asString();
  }
  MMI_LOGI("sn_type:%s,phone_sn_type:%s,cali_type:%s", types[0].c_str(), types[1].c_str(),
           types[2].c_str());
  // A missing type leaves an empty text, which selects the platform back-end. With "sn_type" set
  // to "oem" the pointer is null, because get_oem_factory_nv returns null, and get_SN and set_SN
  // then return false.
  sn_nv_opt = get_nv_type(types[0]);
  phone_sn_nv_opt = get_nv_type(types[1]);
  cali_nv_opt = get_nv_type(types[2]);
}

factoryNv::~factoryNv() {
  for (const ItemKey& k : kItemsBeforeModes) delete (this->*k.field);
  for (const ItemKey& k : kItemsAfterModes) delete (this->*k.field);
  // Only the items are freed. Their nv_opt pointers refer to a shared back-end that outlives every
  // store.
  for (nvItem* item : nv_modes) delete item;
}

nvItem* factoryNv::__nvItemJsonConf(std::string key) {
  // A missing key gives a null item, which the accessors must tolerate. An object with bad or
  // missing numbers still gives an item, with -1 in those fields.
  const Json::Value* obj = conf::object(config, key);
  if (obj == nullptr) return nullptr;
  nvItem* item = new nvItem();
  __initNvItemObj(item, *obj, key);
  return item;
}

void factoryNv::__initNvItemObj(nvItem* item, Json::Value obj, std::string name) {
  for (const IntKey& k : kIntKeys) {
    // A field that fails the check is logged and keeps its default. For example, {"base": 2497,
    // "offset": 0} gives base 2497 and offset 0, while mode and size stay at -1 with one error
    // line each.
    int32_t value = -1;
    if (intMember(obj, k.key, &value)) {
      item->*k.field = value;
      MMI_LOG_AS(3, __FUNCTION__, k.okFormat, name.c_str(), value);
    } else {
      MMI_LOG_AS(5, __FUNCTION__, k.errFormat, name.c_str());
    }
  }
  if (const Json::Value* type = stringMember(obj, "type")) {
    const std::string kind = type->asString();
    MMI_LOGI("%s.type:%s", name.c_str(), kind.c_str());
    // Any text other than "oem" or "persist", even a misspelt one, means modem NV.
    if (kind == "oem") item->type = TYPE_OEM;
    else if (kind == "persist") item->type = TYPE_PERSIST;
    else item->type = TYPE_NV;
  } else {
    MMI_LOGI("%s.type:nv", name.c_str());
  }
  // Items of the other two kinds get no back-end: saves to them are refused, and vector reads of
  // them give zeros.
  item->nv_opt = (item->type == TYPE_OEM || item->type == TYPE_PERSIST)
                     ? nullptr
                     : get_platform_factory_nv();
}

void factoryNv::mode_nv_config() {
  // clear() frees no items, so this relies on being called once, from the constructor, while the
  // list is still empty.
  nv_modes.clear();
  const Json::Value* modes = conf::member(config, "mode_nv");
  if (modes == nullptr) return;
  if (!modes->isArray()) {
    MMI_LOGE("mode_nv config err.");
    return;
  }
  for (Json::ArrayIndex i = 0; i < modes->size(); ++i) {
    const Json::Value& element = (*modes)[i];
    // A bad element is skipped without leaving a gap, so list positions can differ from JSON
    // indexes. For [5, {...}] the object is logged as "mode index:1" but sits at nv_modes[0].
    if (!element.isObject()) {
      MMI_LOGE("mode index:%d not obj", static_cast<int>(i));
      continue;
    }
    nvItem* item = new nvItem();
    __initNvItemObj(item, element, "mode index:" + std::to_string(i));
    nv_modes.push_back(item);
  }
}

baseFactoryNv* factoryNv::get_nv_type(std::string kind) {
  // Matching is exact and case-sensitive; everything else, including an empty text, falls through
  // to the platform back-end.
  if (kind == "oem") return get_oem_factory_nv();
  if (kind == "persist") return get_persist_factory_nv();
  return get_platform_factory_nv();
}

nvItem* factoryNv::getNvOffset(int mode) {
  MMI_LOGI("getNvOffset mode = %d", mode);
  MMI_LOGI("nv_modes size:%d", static_cast<int>(nv_modes.size()));
  for (size_t i = 0; i < nv_modes.size(); ++i) {
    nvItem* item = nv_modes[i];
    if (item == nullptr) {
      MMI_LOGE("index:%d is null", static_cast<int>(i));
      continue;
    }
    // Items whose mode was not configured hold -1, so a lookup of -1 finds the first of those.
    if (item->mode == mode) return item;
  }
  MMI_LOGE("getNvOffset mode = %d nonSupport.", mode);
  return nullptr;
}

// These four answer with an empty text without asking a back-end.
std::string factoryNv::get_ModemInfo() { return ""; }
std::string factoryNv::get_MEID() { return ""; }
std::string factoryNv::get_IMEI() { return ""; }
std::string factoryNv::get_IMEI2() { return ""; }

// Without a back-end the result is false and out is left as it was.
bool factoryNv::get_SN(std::string& out) { return sn_nv_opt ? sn_nv_opt->get_SN(out) : false; }
bool factoryNv::set_SN(std::string& sn) { return sn_nv_opt ? sn_nv_opt->set_SN(sn) : false; }

bool factoryNv::get_PhoneSN(std::string& out) {
  return phone_sn_nv_opt ? phone_sn_nv_opt->get_PhoneSN(out) : false;
}

bool factoryNv::set_PhoneSN(std::string& sn) {
  return phone_sn_nv_opt ? phone_sn_nv_opt->set_PhoneSN(sn) : false;
}

DDRTestResult factoryNv::getDDRTestClass() { return DDRTestResult{}; }
bool factoryNv::setDDRTestClass(const DDRTestResult&) { return false; }

// This and the test mode bypass the configured types and always ask the platform back-end, which
// is never null.
std::string factoryNv::get_EFS() { return get_platform_factory_nv()->get_EFS(); }
std::string factoryNv::get_FactoryTestMode() {
  return get_platform_factory_nv()->get_FactoryTestMode();
}

bool factoryNv::get_qen_cali_flag(QEN_CALI_FLAG& out) {
  return cali_nv_opt ? cali_nv_opt->get_qen_cali_flag(out) : false;
}

bool factoryNv::set_qen_cali_flag(const QEN_CALI_FLAG& in) {
  return cali_nv_opt ? cali_nv_opt->set_qen_cali_flag(in) : false;
}

bool factoryNv::saveValueToNvItem(nvItem* item, int off, unsigned char* data, int len) {
  MMI_LOGI("saveValueToNvItem");
  if (item == nullptr) {
    MMI_LOGE("nvitem is null");
    return false;
  }
  if (item->nv_opt == nullptr) {
    MMI_LOGE("nv_opt is null");
    return false;
  }
  print_nv_impl(item);
  // off is relative to the item: the platform back-end adds it to item->offset.
  return item->nv_opt->saveValueToNvItem(item, off, data, len);
}

bool factoryNv::getValueFromNvItem(nvItem* item, unsigned char* out, int len) {
  if (item == nullptr) return false;
  if (item->nv_opt == nullptr) {
    MMI_LOGE("nv_opt is null");
    return false;
  }
  print_nv_impl(item);
  return item->nv_opt->getValueFromNvItem(item, out, len);
}

bool factoryNv::getValueFromNvItem(nvItem* item, std::vector<unsigned char>& out, int size) {
  if (item == nullptr) return false;
  MMI_LOGI("read nv,base:%d,offset:%d,size:%d", item->base, item->offset, size);
  // Checked before the buffer is allocated, as a negative size would turn into a huge unsigned
  // one. Size 0 passes and gives an empty vector.
  if (size < 0 || size > kMaxDatum) {
    MMI_LOGE("read size:%d out of range", size);
    return false;
  }
  std::vector<unsigned char> buf(static_cast<size_t>(size), 0);
  // A read the back-end cannot serve leaves the zeros: flags read as clear.
  getValueFromNvItem(item, buf.data(), size);
  // out is replaced only here, so a refused call leaves the caller's vector intact.
  out = std::move(buf);
  return true;
}

bool factoryNv::getValueFromNvItem(nvItem* item, std::vector<unsigned char>& out) {
  if (item == nullptr) return false;
  MMI_LOGI("read nv,base:%d,offset:%d,size:%d", item->base, item->offset, item->size);
  // Reports the unconfigured size separately; other bad sizes are caught by the overload called
  // below.
  if (item->size == -1) {
    MMI_LOGE("%s", kSizeConfigErr);
    return false;
  }
  return getValueFromNvItem(item, out, item->size);
}

std::string factoryNv::getValueFromNvItem(nvItem* item) {
  std::vector<unsigned char> bytes;
  if (!getValueFromNvItem(item, bytes)) return "";
  const char* text = reinterpret_cast<const char*>(bytes.data());
  // The text ends at the first zero byte or at the item's full size, so stored data needs no
  // terminator. With size 5, the bytes 'A', 'B', 0, 0, 0 give "AB". A read that failed in the
  // back-end gives "" as well.
  return std::string(text, strnlen(text, bytes.size()));
}

bool factoryNv::saveValueToNvItem(nvItem* item, int off, std::vector<unsigned char> data) {
  // Writes exactly data.size() bytes at off; unlike the overload without off, it neither pads nor
  // cuts to item->size.
  return saveValueToNvItem(item, off, data.data(), static_cast<int>(data.size()));
}

bool factoryNv::saveValueToNvItem(nvItem* item, std::vector<unsigned char> data) {
  // A null item skips the size checks and is refused by the raw overload at the end.
  if (item != nullptr) {
    if (item->size == -1) {
      MMI_LOGE("%s", kSizeConfigErr);
      return false;
    }
    if (item->size < 0 || item->size > kMaxDatum) {
      MMI_LOGE("write size:%d out of range", item->size);
      return false;
    }
    // Fills the whole configured length so that no tail of an older, longer value survives. With
    // size 4, "AB" is stored as 'A', 'B', 0, 0 and "ABCDEF" is cut to "ABCD".
    data.resize(static_cast<size_t>(item->size), 0);
  }
  return saveValueToNvItem(item, 0, data.data(), static_cast<int>(data.size()));
}

bool factoryNv::saveValueToNvItem(nvItem* item, std::string& text) {
  // No terminator is added: a text as long as the item fills it completely, which the text reader
  // above allows for.
  return saveValueToNvItem(item, std::vector<unsigned char>(text.begin(), text.end()));
}

namespace {

constexpr int kReservedFlagLast = 256;  // indexes 0 to 256

// Takes the caller's name so that the refusal is logged under the public method.
bool reservedIndexOk(const char* func, int index) {
  if (index < 0 || index > kReservedFlagLast) {
    MMI_LOG_AS(5, func, "nv offset==-1 or offset > 256");
    return false;
  }
  return true;
}

}  // namespace

bool factoryNv::set_fac_flag_for_custor_reserved(int index, unsigned char value, int arg) {
  MMI_LOGI("set_fac_flag_for_custor_reserved start");
  if (!reservedIndexOk(__func__, index)) return false;
  return get_platform_factory_nv()->set_fac_flag_for_custor_reserved(index, value, arg);
}

bool factoryNv::getValueFromFacFlag(int index, unsigned char* out, int len) {
  if (!reservedIndexOk(__func__, index)) return false;
  return get_platform_factory_nv()->getValueFromFacFlag(index, out, len);
}

bool factoryNv::get_fac_flag_custor_reserved(int index, unsigned char, int len) {
  MMI_LOGI("factoryNv::get_fac_flag_from_custor_reserved start.");
  if (!reservedIndexOk(__func__, index)) return false;
  // The flag is byte 0; the buffer is large enough for whatever length the
  // caller passes on, within the reserved area.
  if (len < 1 || len > kReservedFlagLast + 1) len = 1;
  // Zeroed because the read's result is ignored: if it is refused, buf[0] stays 0 and the flag
  // reads as clear.
  unsigned char buf[kReservedFlagLast + 1] = {0};
  getValueFromFacFlag(index, buf, len);
  MMI_LOGI("get_fac_flag_from_custor_reserved readBack buf[0]:%d ", buf[0]);
  // Only 'd' (100) counts as set; every other value, 1 included, is clear.
  return buf[0] == 'd';
}

bool factoryNv::getValueFromFacFlag(int index, std::vector<unsigned char>& out, int len) {
  // Only the length decides the result. An index out of range, say 300 with len 4, is refused by
  // the raw overload, yet the caller gets four zero bytes and true.
  if (len < 0 || len > kReservedFlagLast + 1) {
    MMI_LOGE("flag length:%d out of range", len);
    return false;
  }
  std::vector<unsigned char> buf(static_cast<size_t>(len), 0);
  getValueFromFacFlag(index, buf.data(), len);
  out = std::move(buf);
  return true;
}
