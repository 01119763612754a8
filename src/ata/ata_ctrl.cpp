// The "ctrl" command table: one line per word over a few handler shapes.
// Every word answers through `result` alone (pass/fail on the serial port),
// except "wechat_key", whose text the diag side reads.
#include "ata/ata_ctrl.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "ata/ata_query_words.h"
#include "bsp/bspFactoryComm.h"
#include "factorynv/factoryNv.h"
#include "hal/drivernode.h"
#include "utils/customNvUtils.h"
#include "utils/factoryInterfaceUtils.h"
#include "utils/mmi_log.h"
#include "utils/string_utils.h"

namespace {

using FI = factoryInterfaceUtils;
using NV = customNvUtils;
using Handler = std::function<bool(ATParameter&)>;
using query_words::withClient;
using QEN_CALI_FLAG = FI::QEN_CALI_FLAG;

// --- handler shapes: each binds one client operation to the dispatch ---

// The operation alone; whatever follows the word is ignored.
template <typename Client, typename Op>
Handler fixed(Client* c, Op op) {
  return [c, op](ATParameter&) { return std::invoke(op, *c); };
}

// The item handed over as it came (a copy, for operations taking a reference).
template <typename Client, typename Op>
Handler withItem(Client* c, Op op) {
  return [c, op](ATParameter& p) {
    std::string text = paramItem(p);
    return std::invoke(op, *c, text);
  };
}

// Whether the item is exactly `text` ("pass", "open"), case-sensitive.
template <typename Client, typename Op>
Handler itemIs(Client* c, const char* text, Op op) {
  return [c, text, op](ATParameter& p) { return std::invoke(op, *c, paramItem(p) == text); };
}

// The factory NV store of the facade copied when the table was built, only
// while that facade is still the live instance: one destroyed since (another
// may have been built since) is freed memory.
factoryNv* copiedNv(const ata_base& table) {
  bspFactoryComm* live = bspFactoryComm::getInstance();
  if (table.facade == nullptr || live == nullptr) {
    MMI_LOGE("bspFactoryComm is null");
    return nullptr;
  }
  if (table.facade != live) {
    MMI_LOGE("bspFactoryComm copied by the table is gone");
    return nullptr;
  }
  return table.facade->mFactoryNv;
}

// The driver nodes of the facade instance at the time of the call.
drivernode* instanceNodes() {
  bspFactoryComm* facade = bspFactoryComm::getInstance();
  if (facade == nullptr) {
    MMI_LOGE("bspFactoryComm is null");
    return nullptr;
  }
  return facade->mDrivernode;
}

// The item to an operation of the copied facade's NV store; false without one.
template <typename Op>
Handler copiedNvItem(const ata_base* table, Op op) {
  return [table, op](ATParameter& p) {
    factoryNv* nv = copiedNv(*table);
    std::string text = paramItem(p);
    return nv != nullptr && std::invoke(op, *nv, text);
  };
}

// The item to a driver-node operation of the facade instance; false without one.
template <typename Op>
Handler nodeItem(Op op) {
  return [op](ATParameter& p) {
    drivernode* nodes = instanceNodes();
    return nodes != nullptr && std::invoke(op, *nodes, paramItem(p));
  };
}

// --- words with a handler of their own ---

struct LedChoice {
  const char* text;  // searched anywhere in the request
  bool on;
  int32_t colour;    // 0xRRGGBB; 0xFFFF0000 is the infrared LED
};

constexpr int32_t kInfrared = static_cast<int32_t>(0xFFFF0000u);

// First text found decides; a request naming none switches the LED off.
const LedChoice kLeds[] = {
    {"red,open", true, 0xFF0000},   {"led_r", true, 0xFF0000},
    {"green,open", true, 0x00FF00}, {"led_g", true, 0x00FF00},
    {"blue,open", true, 0x0000FF},  {"led_b", true, 0x0000FF},
    {"white,open", true, 0xFFFFFF}, {"led_w", true, 0xFFFFFF},
    {"ir,open", true, kInfrared},   {"ir,close", false, kInfrared},
};

bool nodeLed(FI& u, ATParameter& p) {
  for (const LedChoice& c : kLeds) {
    if (p.cmdText.find(c.text) != std::string::npos) return u.open_node_led(c.on, c.colour);
  }
  return u.open_node_led(false, 0);
}

bool rearFlashlight(FI& u, ATParameter& p) {
  const std::string& r = p.cmdText;
  return u.opt_back_flashLight(r.find("open") != std::string::npos,
                               r.find("cold") != std::string::npos);
}

bool mainBacklight(FI& u, ATParameter& p) {
  return u.opt_backlight(0, paramItem(p) == "open" ? 1 : 0);
}

struct CaliField {
  const char* name;
  bool QEN_CALI_FLAG::*flag;
};

#define CALI_FIELD(f) {#f, &QEN_CALI_FLAG::f}
// Record order. A station sends the first 14; both 5G flags stay false.
const CaliField kCaliFields[] = {
    CALI_FIELD(cali_gsm), CALI_FIELD(cali_gsm_multi), CALI_FIELD(cali_td),
    CALI_FIELD(cali_td_multi), CALI_FIELD(cali_w), CALI_FIELD(cali_w_multi),
    CALI_FIELD(cali_cdma), CALI_FIELD(cali_cdma_multi), CALI_FIELD(cali_tdd),
    CALI_FIELD(cali_tdd_multi), CALI_FIELD(cali_fdd), CALI_FIELD(cali_fdd_multi),
    CALI_FIELD(cali_lte), CALI_FIELD(cali_lte_multi), CALI_FIELD(cali_5g),
    CALI_FIELD(cali_5g_multi),
};
#undef CALI_FIELD
constexpr size_t kStationCaliCount = 14;

// "{.cali_gsm = 1, .cali_gsm_multi = 0, ...}"
std::string caliText(const QEN_CALI_FLAG& f) {
  std::string text = "{";
  for (const CaliField& field : kCaliFields) {
    if (text.size() > 1) text += ", ";
    text += std::string(".") + field.name + " = " + (f.*field.flag ? "1" : "0");
  }
  return text + "}";
}

// The flags come behind the first comma, in one piece or split by commas.
bool setQenCali(FI& u, ATParameter& p) {
  const size_t comma = p.cmdText.find(',');
  std::string flags = comma == std::string::npos ? std::string() : p.cmdText.substr(comma + 1);
  MMI_LOGI("cali_str:%s", flags.c_str());
  std::string separator = ",";
  string_eraseALL(flags, separator);
  if (flags.size() < kStationCaliCount) {
    MMI_LOGE("cali flag < 14");
    return false;
  }
  QEN_CALI_FLAG record{};
  for (size_t i = 0; i < kStationCaliCount; ++i) record.*kCaliFields[i].flag = flags[i] == '1';
  MMI_LOGI("qen_cali_flag:%s", caliText(record).c_str());
  return u.set_qen_cali_flag(record);
}

bool setElabel(ATParameter& p) {
  MMI_LOGI("setElabel---:%s", paramItem(p).c_str());
  drivernode* nodes = instanceNodes();
  return nodes != nullptr && nodes->set_elable(paramItem(p));
}

bool vibratorCaliF0(FI& u) { return u.vibrator_cali() != -1; }

// Flushes every file system, then waits a second before answering.
bool syncAll(FI&) {
  sync();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  return true;
}

}  // namespace

ata_ctrl::ata_ctrl() {
  FI* u = &interfaceUtils;
  NV* nv = &oemUtils;
  // word, argument count (word included), handler; in the order stations know them
  addCmd("set_ntc_disable", 0, fixed(u, [](FI& f) { return f.set_ntc_disable_file("1"); }));
  addCmd("set_ntc_enable", 0, fixed(u, [](FI& f) { return f.set_ntc_disable_file("0"); }));
  addCmd("set_mtk_rtc_disable", 0, fixed(u, [](FI& f) { return f.set_mtk_rtc_file("alarm 0"); }));
  addCmd("set_mtk_rtc_enable", 0, fixed(u, [](FI& f) { return f.set_mtk_rtc_file("alarm 1"); }));
  addCmd("startcharge", 0, fixed(u, &FI::start_charge));
  addCmd("stopcharge", 0, fixed(u, &FI::stop_charge));
  addCmd("writemmicu", 2, itemIs(u, "pass", [](FI& f, bool set) { return f.writeCurrentMarkBitToNV(1, set); }));
  addCmd("writepcbcu", 2, itemIs(u, "pass", [](FI& f, bool set) { return f.writeCurrentMarkBitToNV(3, set); }));
  addCmd("modem", 2, itemIs(u, "open", &FI::ctrModem));
  addCmd("backlight", 2, withClient(u, mainBacklight));
  addCmd("led", 2, withClient(u, nodeLed));
  addCmd("flashlight", 2, withClient(u, rearFlashlight));
  addCmd("setSn", 2, copiedNvItem(this, &factoryNv::set_SN));
  addCmd("setPhonesn", 2, copiedNvItem(this, &factoryNv::set_PhoneSN));
  addCmd("setCustomerSn", 2, withItem(u, &FI::set_CustomerSN));
  addCmd("setOemPhoneSn", 2, withItem(u, &FI::set_OemPhoneSn));
  addCmd("setOemMeid", 2, withItem(nv, &NV::setMEID));
  addCmd("setOemImei1", 2, withItem(nv, [](NV& n, std::string& s) { return n.setIMEI(0, s); }));
  addCmd("setOemImei2", 2, withItem(nv, [](NV& n, std::string& s) { return n.setIMEI(1, s); }));
  addCmd("setOemBtAddress", 2, withItem(u, &FI::set_bt_address));
  addCmd("setOemWlanAddress", 2, withItem(u, &FI::set_wifi_address));
  addCmd("setOemSingleSim", 2, withItem(nv, &NV::setSingleSimFlag));
  addCmd("wechat_key", 2, withClient(u, query_words::wechatKeyInstall));
  addCmd("setQenCali", 2, withClient(u, setQenCali));
  addCmd("setwifiaddress", 2, withItem(u, &FI::set_wifi_address));
  addCmd("setbtaddress", 2, withItem(u, &FI::set_bt_address));
  addCmd("setPCBASN", 2, nodeItem(&drivernode::set_pba_sn));
  addCmd("setElabel", 2, setElabel);
  addCmd("rudaruro", 2, nodeItem(&drivernode::ctr_RudarUro));
  addCmd("setPressureData", 2, nodeItem(&drivernode::set_pressure_Data));
  addCmd("SetPLSensorCalibFlag", 2, itemIs(u, "pass", &FI::setPlSensorCalibFlag));
  addCmd("SetPLSensorTestFlag", 2, itemIs(u, "pass", &FI::setPlSensorTestFlag));
  addCmd("SetNfcTestFlag", 2, itemIs(u, "pass", &FI::setNfcTestFlag));
  addCmd("vibrator_cali_f0", 0, fixed(u, vibratorCaliF0));
  addCmd("setHwVersionNv", 2, withItem(u, &FI::set_hardwareVer));
  addCmd("SYNC", 0, fixed(u, syncAll));
}

ata_ctrl::~ata_ctrl() {}
