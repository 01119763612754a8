// Diag commands 252 (AT text through the factory AT service) and 253 (raw
// custom-NV bytes).
#include "ata_qcom/diag_at_nv.h"

#include <diagpkt.h>
#include <string.h>

#include <string>
#include <vector>

#include "ata_qcom/diag_request.h"
#include "utils/customNvUtils.h"
#include "utils/custom_nv_request.h"
#include "utils/factoryAtaUtils.h"
#include "utils/mmi_log.h"

namespace {

constexpr uint16_t kAtCmdCode = 252;
constexpr uint16_t kCustomNvCmdCode = 253;
// A reply and its u16 length field both end at 65535.
constexpr size_t kMaxReply = 0xFFFF;

}  // namespace

void* qen_diag_to_atcmd_func(void* req_pkt, uint16_t pkt_len) {
  MMI_LOGI("qen_diag_to_atcmd_func begin!!!\n");
  // A request that ends before the text carries the empty text.
  factoryAtaUtils client;
  std::string answer;
  client.metaCtr(diag_request::text(req_pkt, pkt_len, kAtTextOffset), answer);
  if (answer.size() > kMaxReply - kAtReplyFraming) answer.resize(kMaxReply - kAtReplyFraming);

  uint8_t* rsp = diag_request::reply(kAtCmdCode, answer.size() + kAtReplyFraming);
  if (rsp == nullptr) return nullptr;
  memcpy(rsp + kAtTextOffset, answer.data(), answer.size());
  diag_request::put<uint16_t>(rsp, 4, static_cast<uint16_t>(answer.size()));
  diag_request::put<uint16_t>(rsp, 6, answer.empty() ? 1 : 0);
  return rsp;
}

void* qen_diag_opt_custom_nv(void* req_pkt, uint16_t pkt_len) {
  custom_nv_request req;
  if (!decode_custom_nv_request(static_cast<const uint8_t*>(req_pkt), pkt_len, &req)) {
    return diagpkt_err_rsp(DIAG_CMD_BAD_PARAMETER, req_pkt, pkt_len);
  }
  MMI_LOGI("opt:%d,nv_type:%d,id:%d,offset:%d,size:%d", req.op, req.nvType, req.id, req.offset,
           req.size);

  customNvUtils client(0);
  if (req.op == 0) {
    std::vector<uint8_t> data;
    bool ok = client.get_customnv_data(req.nvType, req.id, req.offset, req.size, data);
    // Cut data would pass as the item's bytes: a read that cannot travel
    // whole fails instead.
    if (data.size() > kMaxReply - kNvReadFraming) {
      MMI_LOGE("read of %zu bytes does not fit the reply", data.size());
      data.clear();
      ok = false;
    }
    uint8_t* rsp = diag_request::reply(kCustomNvCmdCode, data.size() + kNvReadFraming);
    if (rsp == nullptr) return nullptr;
    rsp[4] = ok ? 0 : 1;
    if (!data.empty()) memcpy(rsp + 5, data.data(), data.size());
    return rsp;
  }
  if (req.op == 1) {
    // A declared size past the request's end is refused before anything
    // reaches the item.
    if (req.size > req.dataLen) {
      MMI_LOGE("size %d runs past the request of %d bytes", req.size, pkt_len);
      return diagpkt_err_rsp(DIAG_CMD_BAD_PARAMETER, req_pkt, pkt_len);
    }
    std::vector<uint8_t> data(req.data, req.data + req.size);
    const bool ok = client.set_customnv_data(req.nvType, req.id, req.offset, data);
    uint8_t* rsp = diag_request::reply(kCustomNvCmdCode, kNvWriteReply);
    if (rsp == nullptr) return nullptr;
    rsp[4] = ok ? 0 : 1;
    return rsp;
  }
  return nullptr;
}
