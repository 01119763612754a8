// Factory group 0, key provisioning through the device's own tools: the
// payment-service keys, the binding of the processor to the flash's
// replay-protected block, the attestation-key check, and the attestation,
// DRM and voucher key installation.
#include "ata_qcom/diag_fac_provision.h"

#include <cutils/properties.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "ata_qcom/diag_bridge.h"
#include "ata_qcom/diag_fac_common.h"
#include "ata_qcom/diag_fac_handlers.h"
#include "ata_qcom/diag_fac_system.h"
#include "ata_qcom/diag_request.h"
#include "conf/conf_value.h"
#include "conf/interfaceConf.h"
#include "fd_util.h"
#include "utils/mmi_log.h"
#include "utils/proc_utils.h"

// The path is relative, so it resolves against the working directory. Writing and removal both use
// this name and reach the same file only while that directory stays the same.
const char kAttestationKeyFile[] = "data/keybox.xml";

namespace {

using diag_request::get;

constexpr size_t kKeyStepOffset = 16;
constexpr size_t kKeyDataOffset = 17;
constexpr unsigned kVerdictReply = 24;
// The payment-service key of step 2: up to 168 bytes of the client's output.
constexpr unsigned kPaymentKeyReply = 188;
constexpr size_t kPaymentKeyTextMax = 168;

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// "pass" or "fail" from 17; status 0 with "pass" only.
void putVerdict(uint8_t* rsp, bool pass) {
  // Here the status follows the verdict. The handlers that call fac_put_text with "pass" or "fail"
  // themselves report status 0 for both.
  fac_put_text(rsp, kVerdictReply, kFacTextOffset, pass ? "pass" : "fail");
  if (pass) rsp[kFacResultOffset] = 0;
}

// ---- binding to the replay-protected block ------------------------------------

// The secure-app tools' "-v" argument: a setting of the "systemInfo"
// section only, never in the code nor written to the log.
constexpr const char kSeecomKey[] = "seecom_key";

// Runs a secure-app client tool with the configured argument; the log shows
// the line without it. Without the setting nothing runs and the output is
// empty, which no verdict accepts.
std::string runSeecomTool(const char* tool) {
  const std::optional<std::string> key = conf::text(get_secrect_key()->config, kSeecomKey);
  if (!key || key->empty()) {
    MMI_LOGE("%s is not configured", kSeecomKey);
    return std::string();
  }
  const std::string tail = " 14 1";
  return exe_sh_cmd(std::string(tool) + " -v " + shell_quote(*key) + tail,
                    std::string(tool) + " -v *" + tail);
}

bool rpmbProvisioned() {
  const std::string type = property_text("ro.vendor.build.type", "");
  MMI_LOGI("build.type: %s", type.c_str());
  // A "user" build gets the state through the query channel; other builds run the client tool and
  // search its output.
  if (type == "user") {
    const ata_msg_t answer = send_query_cmd("cpu_flash_bind");
    MMI_LOGI("rbmp state: %s", answer.msg.c_str());
    // The answer has to be exactly "1"; a longer text that merely contains it counts as not
    // provisioned.
    return fac_answered(answer) && answer.msg == "1";
  }
  // The text is matched letter for letter, "RMPB" included, so changing its spelling here would
  // make the check fail for a tool that prints it this way.
  return contains(runSeecomTool("qenseecom_query_client"),
                  "RMPB Key status: RPMB_KEY_PROVISIONED_AND_OK (0)");
}

// ---- attestation-key check -------------------------------------------------

constexpr auto kServiceWait = std::chrono::seconds(2);

// Starts the check service, gives it its time, then reads its verdict.
bool serviceReports(const char* service, const char* property) {
  // Setting "ctl.start" only asks init to start the service. Success does not mean that the check
  // has run, hence the wait below.
  if (property_set("ctl.start", service) != 0) {
    MMI_LOGE("start %s fail", service);
    return false;
  }
  // Blocks the calling thread for the full two seconds, even if the service finishes sooner.
  std::this_thread::sleep_for(kServiceWait);
  // An unset property reads as "NULL", which does not contain "TRUE" and so counts as a failed
  // check.
  return contains(property_text(property, "NULL"), "TRUE");
}

// ---- attestation-key data ----------------------------------------------------

enum KeyStep : uint8_t {
  kKeyStart = 0,        // a new key file with the data
  kKeyAppend = 1,       // more data at its end
  kKeyAttestation = 2,  // the attestation tool consumes the file
  kKeyWidevine = 3,     // the DRM key tool
  kKeyVoucher = 4,      // the voucher key tool
};

// The file is the key in the clear: owner-only, never through a link.
bool writeKeyData(const uint8_t* data, size_t size, bool start) {
  // Starting creates the file or empties an old one. Appending has no O_CREAT, so data sent
  // without an earlier start step fails instead of producing a partial key file.
  const int flags = O_WRONLY | O_NOFOLLOW | (start ? O_CREAT | O_TRUNC : O_APPEND);
  unique_fd fd(open_cloexec(kAttestationKeyFile, flags, S_IRUSR | S_IWUSR));
  if (!fd.ok()) {
    MMI_LOGE("open %s fail", kAttestationKeyFile);
    return false;
  }
  // The mode given to open applies only to a newly created file. This narrows one that already
  // existed, before any key byte is written to it.
  if (fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0) return false;
  // The close counts as well, since a write error may surface only there. If the write itself
  // fails, the descriptor is closed by its destructor.
  return write_fully(fd.get(), data, size) && fd.reset() == 0;
}

bool toolSucceeded(const std::string& line) {
  // An empty line means that no tool is configured, as when attestationLine finds no 32-bit entry,
  // so nothing is run.
  if (line.empty()) return false;
  const std::string out = exe_sh_cmd(line);
  // The verdict comes from the printed text, not from an exit status, and the match is
  // case-sensitive.
  return contains(out, "success") || contains(out, "Done");
}

// The configured attestation line serves a 64-bit system; a 32-bit one
// needs its own tool, configured as "attastation_key_32".
std::string attestationLine(systemInfo* info) {
  const std::string arch = exe_sh_cmd("uname -a");
  // The machine name in the output decides: "aarch64" takes the configured line, while "armv7l"
  // matches neither word and goes on to the 32-bit entry.
  if (contains(arch, "aarch64") || contains(arch, "x86_64")) return info->attastation_key;
  const auto line32 = conf::text(info->config, "attastation_key_32");
  if (!line32) MMI_LOGE("attastation_key_32 config err.");
  return line32.value_or("");
}

bool runKeyStep(uint8_t step, const uint8_t* data, size_t size) {
  systemInfo* info = get_secrect_key();
  // A long key arrives over several requests: step 0 with the first part, step 1 for each further
  // part, then step 2 to install it. Steps 2 to 4 ignore the data.
  switch (step) {
    case kKeyStart:
    case kKeyAppend:
      return writeKeyData(data, size, step == kKeyStart);
    case kKeyAttestation: {
      // The result is kept until the file is gone, because the tool needs the file while it runs.
      // A file that is already missing is accepted; any other removal failure fails the step even
      // if the tool succeeded.
      const bool ok = toolSucceeded(attestationLine(info));
      // Consumed or refused, the key leaves the phone's storage.
      if (unlink(kAttestationKeyFile) != 0 && errno != ENOENT) return false;
      return ok;
    }
    case kKeyWidevine:
      return toolSucceeded(info->widewine_key);
    case kKeyVoucher:
      return toolSucceeded(info->voucher_key);
  }
  // Only step numbers above 4 get here; no file is touched and no tool is run.
  MMI_LOGE("key step %d is not supported", step);
  return false;
}

}  // namespace

systemInfo* get_secrect_key() {
  // Built on the first call and never deleted, so the pointer stays valid for the life of the
  // process. Initialization of a local static is thread-safe, so concurrent first callers share
  // one object.
  static systemInfo* const info = new systemInfo(new interfaceConf());
  return info;
}

void* qendiag_fac_wechat_secret_key(void* req_pkt, uint16_t pkt_len) {
  const auto step = get<uint16_t>(req_pkt, pkt_len, kFacHeaderSize);
  if (step == 1 || step == 2) {
    return qendiag_fac_reply(__func__, req_pkt, pkt_len, kVerdictReply, kU16Payload, kFacResult,
                             [step](uint8_t* rsp) {
                               const ata_msg_t answer =
                                   send_ctrl_cmd("wechat_key," + std::to_string(step));
                               fac_put_text(rsp, kVerdictReply, kFacTextOffset,
                                            contains(answer.msg, "pass") ? "pass" : "fail");
                               rsp[kFacResultOffset] = 0;
                             });
  }
  // Step 3 answers the key tool's text, any other step its short form.
  const bool full = step == 3;
  const unsigned length = full ? 1044 : 52;
  const size_t most = full ? 1027 : 32;
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, length, kU16Payload, kFacResult,
                           [&](uint8_t* rsp) {
                             const ata_msg_t answer =
                                 send_ctrl_cmd(full ? "wechat_key,3" : "wechat_key,4");
                             if (!fac_answered(answer)) return;
                             fac_put_text(rsp, length, kFacTextOffset, answer.msg, most);
                             rsp[kFacResultOffset] = 0;
                           });
}

void* qendiag_fac_cpu_flash_banding(void* req_pkt, uint16_t pkt_len) {
  const auto step = get<uint16_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kVerdictReply, kU16Payload, kFacResult,
                           [step](uint8_t* rsp) {
                             if (step == 2) {
                               putVerdict(rsp, contains(runSeecomTool("qenseecom_bind_client"),
                                                        "RPMB key provisioning completed"));
                             } else if (step == 1) {
                               putVerdict(rsp, rpmbProvisioned());
                             }
                           });
}

void* qendiag_fac_and_cmpay_secret_key(void* req_pkt, uint16_t pkt_len) {
  static const char* const kTools[] = {nullptr, "product_tool_cmcc_fp generatekey",
                                       "product_tool_cmcc_fp getdeviceid"};  // by step
  const auto step = get<uint16_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kVerdictReply, kU16Payload, kFacResult,
                           [step](uint8_t* rsp) {
                             if (step == 0 || step >= std::size(kTools)) return;
                             const std::string out = exe_sh_cmd(kTools[step]);
                             fac_put_text(rsp, kVerdictReply, kFacTextOffset,
                                          contains(out, "Pass") ? "pass" : "fail");
                             rsp[kFacResultOffset] = 0;
                           });
}

void* qendiag_fac_alipay_secret_key(void* req_pkt, uint16_t pkt_len) {
  const auto step = get<uint16_t>(req_pkt, pkt_len, kFacHeaderSize);
  if (step == 2) {
    return qendiag_fac_reply(__func__, req_pkt, pkt_len, kPaymentKeyReply, kU16Payload, kFacResult,
                             [](uint8_t* rsp) {
                               fac_put_text(rsp, kPaymentKeyReply, kFacTextOffset,
                                            exe_sh_cmd("ifaa_client 2"), kPaymentKeyTextMax);
                               rsp[kFacResultOffset] = 0;
                             });
  }
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kStatusReply, kU16Payload, kFacResult,
                           [](uint8_t* rsp) {
                             if (contains(exe_sh_cmd("ifaa_client 1"), "SUCCESS")) {
                               rsp[kFacResultOffset] = 0;
                             }
                           });
}

void* qendiag_fac_exec_check_googlekey(void* req_pkt, uint16_t pkt_len) {
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kStatusReply, 0, kFacResult,
                           [](uint8_t* rsp) {
                             // Every step runs, in order: a failed voucher
                             // check must not keep the two services from
                             // starting.
                             const bool voucher = contains(exe_sh_cmd("check_voucher"), "success");
                             const bool keymaster = serviceReports(
                                 "check_keymaster_factory", "persist.vendor.keymaster.ready");
                             const bool keybox = serviceReports("check_keybox_factory",
                                                                "persist.vendor.keybox.ready");
                             if (voucher && keymaster && keybox) rsp[kFacResultOffset] = 0;
                           });
}

void* qendiag_fac_exec_write_googlekey(void* req_pkt, uint16_t pkt_len) {
  // Requiring 17 bytes covers the step byte at 16 and keeps the subtraction pkt_len -
  // kKeyDataOffset from going below zero. The data may be empty, as the tool steps need none.
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kStatusReply, kKeyDataOffset, kFacResult,
                           [&](uint8_t* rsp) {
                             // Called for its effect of loading the configuration on first use,
                             // which happens even when the boot check below refuses the step.
                             get_secrect_key();
                             // When this is false, no key data is written, no tool is run and the
                             // result byte is left alone.
                             if (!qendiag_verified_boot()) return;
                             const auto step = get<uint8_t>(req_pkt, pkt_len, kKeyStepOffset);
                             const auto* data =
                                 static_cast<const uint8_t*>(req_pkt) + kKeyDataOffset;
                             // The data is everything after the step byte: a request of 1041 bytes
                             // carries 1041 - 17 = 1024 bytes of key data.
                             if (runKeyStep(step, data, pkt_len - kKeyDataOffset)) {
                               rsp[kFacResultOffset] = 0;
                             }
                           });
}
