// Factory group 15: the headset state, the speaker amplifier's calibration
// values and the vibrator's, all answered by the AT router; and the node
// helpers the diag server exports beside them.
#include "ata_qcom/diag_audio.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>

#include <iterator>

#include "ata_qcom/diag_bridge.h"
#include "ata_qcom/diag_fac_common.h"
#include "ata_qcom/diag_fac_handlers.h"
#include "ata_qcom/diag_request.h"
#include "fd_util.h"
#include "utils/string_utils.h"

// Three handlers each turn a factory request into one AT router command and pack its answer into a
// fixed-size reply, while the plain functions at the end work on sysfs nodes without the router.
// The speaker and vibrator handlers read a number behind the factory header and use it as an
// index, so the order of this list and of kVibratorOps is part of the request format. Both let
// qendiag_fac_reply run a lambda that fills in the reply.
std::vector<std::string> spk_cali_items = {"rel", "f0l", "rer", "f0r"};

namespace {

constexpr unsigned kSmartpaReply = 33;
constexpr size_t kSmartpaTextMax = 15;  // and its NUL, within the reply
constexpr unsigned kVibratorReply = 24;

constexpr const char kHeadsetNode[] = "/sys/class/switch/h2w/state";
constexpr const char kVibratorNode[] = "/sys/class/timed_output/vibrator/enable";

// The vibrator operations by number: the first is a control, the others
// queries.
struct VibratorOp {
  bool ctrl;
  const char* words;
};
const VibratorOp kVibratorOps[] = {
    {true, "vibrator_cali_f0"},
    {false, "vibrator_cali_cal"},
    {false, "vibrator_cali_receive"},
    {false, "vibrator_cali_receive_cal"},
};

}  // namespace

void* qendiag_fac_get_smartpa_data(void* req_pkt, uint16_t pkt_len) {
  const auto item = diag_request::get<uint8_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kSmartpaReply, kU8Payload, kFacResult,
                           [&](uint8_t* rsp) {
                             // Items 4 and up send nothing to the router and leave the reply as it
                             // was prepared. Item 2 sends "smartpa,rer".
                             if (item >= spk_cali_items.size()) return;
                             const ata_msg_t answer =
                                 send_query_cmd("smartpa," + spk_cali_items[item]);
                             // Written even when no text follows, so the status does not depend on
                             // fac_answered.
                             rsp[kFacResultOffset] = fac_result_status(answer.result);
                             // The reply was zeroed, so the NUL follows the text.
                             if (fac_answered(answer)) {
                               fac_put_text(rsp, kSmartpaReply, kFacTextOffset, answer.msg,
                                            kSmartpaTextMax);
                             }
                           });
}

void* qendiag_fac_get_vibrator_info(void* req_pkt, uint16_t pkt_len) {
  const auto op = diag_request::get<uint16_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kVibratorReply, kU16Payload, kFacResult,
                           [&](uint8_t* rsp) {
                             if (op >= std::size(kVibratorOps)) return;
                             const VibratorOp& o = kVibratorOps[op];
                             fac_put_answer(rsp, kVibratorReply,
                                            o.ctrl ? send_ctrl_cmd(o.words)
                                                   : send_query_cmd(o.words));
                           });
}

int get_headset_info() {
  unique_fd fd(open_cloexec(kHeadsetNode, O_RDONLY));
  if (!fd.ok()) {
    DIAG_SERVER_LOG("Can't open %s\n", kHeadsetNode);
    return -1;
  }
  char buf[4] = {};
  // At most 3 of the 4 zeroed bytes are filled, so the text stays NUL-terminated for parse_int,
  // after a short read too.
  if (read_fully(fd.get(), buf, 3) < 0) {
    DIAG_SERVER_LOG("Can't read %s\n", kHeadsetNode);
    return -2;
  }
  // Text that holds no number counts as state 0, so only the negative results tell of a failure.
  const int state = parse_int(buf).value_or(0);
  DIAG_SERVER_LOG("headset_state is %d", state);
  return state;
}

int sendit(int value) {
  unique_fd fd(open_cloexec(kVibratorNode, O_WRONLY | O_TRUNC));
  if (!fd.ok()) return errno;
  // The longest int text, "-2147483648" with its line feed and NUL, takes 13 bytes, so nothing is
  // cut and n is the exact length to write.
  char text[16];
  const int n = snprintf(text, sizeof(text), "%d\n", value);
  return write_fully(fd.get(), text, static_cast<size_t>(n)) ? 0 : -1;
}

int vibrator_on(int ms) { return sendit(ms); }

// Same write as vibrator_on(0).
int vibrator_off() { return sendit(0); }
