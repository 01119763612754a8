// The "query" command table: one line per word, and the handlers of the
// words that take no item. Words with an item live in ata_query_item.cpp,
// "hwinfo" in ata_query_hwinfo.cpp.
#include "ata/ata_query.h"

#include <cutils/properties.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "ata/ata_query_words.h"
#include "utils/customNvUtils.h"
#include "utils/factoryInterfaceUtils.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/proc_utils.h"

namespace {

using FI = factoryInterfaceUtils;
using Handler = std::function<bool(ATParameter&)>;
using query_words::withClient;

constexpr const char* kKphFile = "/mnt/vendor/persist/00000000.authtokcont";
constexpr int kKphSize = 152;

using ProductRecord = ::interfaces::customNvService::V1_0::CUSTOM_PRODUCT_INFO;
// A 32-byte text field of the product record.
using ProductField = uint8_t (ProductRecord::*)[32];

const char* passFail(bool ok) { return ok ? "pass" : "fail"; }

// --- group factories: each returns the handler of one word of its group ---

Handler property(const char* name, const char* def) {
  return [name, def](ATParameter& p) {
    p.rtMsg = property_text(name, def);
    return true;
  };
}

// A service text answered unchanged; an empty text goes on to the client.
template <typename Op>
Handler serviceText(FI* u, Op op) {
  return [u, op](ATParameter& p) {
    p.rtMsg = std::invoke(op, *u);
    return true;
  };
}

// Same reply, but the verdict is whether a text came back.
template <typename Op>
Handler serviceTextRequired(FI* u, Op op) {
  return [u, op](ATParameter& p) {
    p.rtMsg = std::invoke(op, *u);
    return !p.rtMsg.empty();
  };
}

template <typename Op>
Handler number(FI* u, Op op, const char* unit) {
  return [u, op, unit](ATParameter& p) {
    p.rtMsg = std::to_string(static_cast<int32_t>(std::invoke(op, *u))) + unit;
    return true;
  };
}

// "pass"/"fail" as text; textOnly words always return true, so the station
// reads the word itself rather than the framed fail reply.
template <typename Check>
Handler verdict(FI* u, Check check, bool textOnly) {
  return [u, check, textOnly](ATParameter& p) {
    const bool ok = std::invoke(check, *u);
    p.rtMsg = passFail(ok);
    return textOnly || ok;
  };
}

// 1 pass, -1 not tested, anything else fail. "NotTest" stays in the message
// for callers that read its text.
template <typename Op>
Handler calibration(FI* u, Op op) {
  return [u, op](ATParameter& p) {
    const int v = std::invoke(op, *u);
    p.rtMsg = v == 1 ? "pass" : v == -1 ? "NotTest" : "fail";
    return v == 1;
  };
}

// The field is answered whole, NUL padding included: stations read a fixed
// 32-byte reply.
Handler productField(ProductField field) {
  return [field](ATParameter& p) {
    ProductRecord record{};
    if (!oemUtils.get_product_info(record)) return true;  // empty: on to the client
    const uint8_t(&bytes)[32] = record.*field;
    p.rtMsg.assign(reinterpret_cast<const char*>(bytes), sizeof(bytes));
    return true;
  };
}

// --- words with a handler of their own ---

bool simtrayCard(FI& u, ATParameter& p) {
  const int n = u.simtrayCard();
  MMI_LOGI("simtrayCard rt = %d", n);
  if (n < 2) {
    MMI_LOGI("%s", n == 0 ? "simtrayCard rt == 0" : "simtrayCard rt == 1");
  } else if (n >= 4 && n <= 7) {
    MMI_LOGI("simtrayCard rt == %d", n);
  }
  p.rtMsg = std::to_string(n);
  return n != 0 && n != 4 && n != 5;
}

bool checkKph(FI&) {
  const int size = get_file_size(kKphFile);
  MMI_LOGI("size:%d", size);
  return size == kKphSize;
}

bool sdCardIsOk(FI&) { return sdcard_test() == 1; }

// Asks init to start the key check service and waits for it to report
// readiness: ten waits of 300 ms at most.
bool checkAttestationKey(FI&, ATParameter& p) {
  constexpr const char* kReady = "persist.vendor.keymaster.ready";
  constexpr int kMaxReads = 9;
  std::string value = property_text(kReady, "NA");
  if (value == "TRUE") {
    p.rtMsg = value;
    return true;
  }
  const bool started = property_set("ctl.start", "check_keymaster_factory") == 0;
  value = property_text(kReady, "NA");
  if (!started) {
    p.rtMsg = value == "TRUE" ? "TRUE" : "ServiceNotRun";
    return true;
  }
  int reads = 0;
  while (value != "TRUE") {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (reads == kMaxReads) break;
    value = property_text(kReady, "NA");
    ++reads;
  }
  p.rtMsg = value;
  return true;
}

}  // namespace

ata_query::ata_query() {
  namespace w = query_words;
  FI* u = utils;
  // word, argument count (word included), handler; in the order stations know them
  addCmd("Dev_Name", 0, property("ro.product.device", ""));
  addCmd("CPU_Freq", 0, serviceText(u, &FI::getCpuFreq));
  addCmd("ROM", 0, number(u, &FI::getRomSize, "G"));
  addCmd("RAM", 0, number(u, &FI::getRamSize, "G"));
  addCmd("memorytype", 0, serviceText(u, &FI::getMemType));
  addCmd("readmmicu", 0, verdict(u, [](FI& f) { return f.getCurrentMarkBitFormNV(1); }, true));
  addCmd("readpcbcu", 0, verdict(u, [](FI& f) { return f.getCurrentMarkBitFormNV(3); }, true));
  addCmd("HW_VERSION", 0, serviceTextRequired(u, &FI::get_hardwareId));
  addCmd("READ_HWVERSION_NV", 0, serviceTextRequired(u, &FI::get_hardwareVer));
  addCmd("VERSION", 0, property("ro.vendor.build.display.qenid", ""));
  addCmd("CUSTOMER_VERSION", 0, property("ro.build.display.id", ""));
  addCmd("ANDROID", 0, property("ro.build.version.release", ""));
  addCmd("BoardID", 0, serviceText(u, &FI::get_BoardID));
  addCmd("HwVersion_QZ", 0, property("ro.boot.hwversion", ""));
  addCmd("CpuID", 0, serviceText(u, &FI::get_cpuid));
  addCmd("ChipID", 0, serviceText(u, &FI::get_chipid));
  addCmd("CPUNAME", 0, serviceText(u, &FI::get_cpuname));
  addCmd("fuseReg", 0, serviceText(u, &FI::get_SecDat));
  addCmd("cpu_flash_bind", 0, property("vendor.sys.qen_rpmb_status", "NA"));
  addCmd("check_attestation_key", 0, withClient(u, checkAttestationKey));
  addCmd("simtrayCard", 0, withClient(u, simtrayCard));
  addCmd("simtrayIsOk", 0, verdict(u, &FI::simtrayIsOk, false));
  addCmd("simtray2IsOk", 0, verdict(u, &FI::simtray2IsOk, false));
  addCmd("getrfcablestatus", 0, verdict(u, &FI::getRFCableStatus, false));
  addCmd("flash_result", 0, calibration(u, &FI::flashlightCali));
  addCmd("calib_result", 0, calibration(u, &FI::cameraCali));
  addCmd("verify_result", 0, calibration(u, &FI::cameraVerify));
  addCmd("mode", 2, withClient(u, w::mode));
  addCmd("resfile", 2, withClient(u, w::resfile));
  addCmd("battery", 2, withClient(u, w::battery));
  addCmd("mainboard", 2, withClient(u, w::mainboard));
  addCmd("battery_impedance", 0, number(u, &FI::get_battery_impedance, ""));
  addCmd("sensor", 2, withClient(u, w::sensor));
  addCmd("hwinfo", 2, [this](ATParameter& p) { return hwinfo(p); });
  addCmd("simIsOk", 2, withClient(u, w::simIsOk));
  addCmd("sdCardIsOk", 0, verdict(u, sdCardIsOk, false));
  addCmd("camera", 2, withClient(u, w::camera));
  addCmd("LOGPATH", 0, property("ro.vendor.logpath", ""));
  addCmd("runintest", 0, number(u, &FI::getRuninTestResult, ""));
  addCmd("ata_manual", 0, property("persist.vendor.sys.ata_manual", ""));
  addCmd("factory_id", 0, property("ro.vendor.ril.factory_id", ""));
  addCmd("wifiaddress", 0, serviceText(u, &FI::get_wifi_address));
  addCmd("btaddress", 0, serviceText(u, &FI::get_bt_address));
  addCmd("tplockdowninfo", 0, serviceText(u, &FI::getTP_LockDown));
  addCmd("cpufeatureid", 0, serviceText(u, &FI::get_CpuFeatureId));
  addCmd("fp_vendor", 0, property("persist.vendor.sys.fp.vendor", ""));
  addCmd("fp_module", 0, property("persist.vendor.sys.fp.module", ""));
  addCmd("fp_uid", 0, property("persist.vendor.sys.fp.uid", ""));
  addCmd("check_KPH", 0, verdict(u, checkKph, false));
  addCmd("customersn", 0, productField(&ProductRecord::customerSn));
  addCmd("oemphonesn", 0, productField(&ProductRecord::oemPhoneSn));
  addCmd("oemcountrycode", 0, productField(&ProductRecord::oemCountryCode));
  addCmd("smartpa", 2, withClient(u, w::smartpa));
  addCmd("vibrator_cali_cal", 0, number(u, &FI::vibrator_cali_cal, ""));
  addCmd("vibrator_cali_receive_cal", 0, number(u, &FI::vibrator_cali_receive_cal, ""));
  addCmd("vibrator_cali_receive", 0, number(u, &FI::vibrator_cali_receive, ""));
  addCmd("vib_cal", 2, withClient(u, w::vibCal));
  addCmd("getlraicvendor", 0, serviceText(u, &FI::getVibVendor));
  addCmd("wechat_key_install", 2, withClient(u, w::wechatKeyInstall));
}

ata_query::~ata_query() {}

bool ata_query::dealCmds(ata_msg_t* msg) {
  MMI_LOGI("ata_query dealCmds");
  // An empty answer is no answer: the router then asks the application client.
  return ata_comm_base::dealCmds(msg) && !msg->msg.empty();
}
