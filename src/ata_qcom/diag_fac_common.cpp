// Shapes shared by the factory group handlers.
#include "ata_qcom/diag_fac_common.h"

#include <string.h>

#include "ata_qcom/diag_bridge.h"
#include "ata_qcom/diag_fac_handlers.h"
#include "utils/mmi_log.h"

// Turns router answers into reply bytes. The whole-handler functions send their words inside the
// lambda given to qendiag_fac_reply; fac_put_answer then sets status 0 and text only for an
// answered message, and fac_put_text does the bounded copy. Text is cut to the room left and gets
// no NUL.
void fac_put_text(uint8_t* rsp, size_t rsp_len, size_t at, const std::string& text, size_t max) {
  if (rsp == nullptr || at >= rsp_len) return;
  size_t n = text.size() < max ? text.size() : max;
  // The check on `at` above keeps this subtraction from wrapping. A 36-byte reply with text at 17
  // has room for 19 bytes.
  if (n > rsp_len - at) n = rsp_len - at;
  memcpy(rsp + at, text.data(), n);
}

void fac_log_read_error(const char* func) {
  MMI_LOG_AS(5, func, "read node is ERROR ! error_no[%d] %s\n",
                DIAG_FAC_FILE_FAIL, qendiag_fac_show_error_str(DIAG_FAC_FILE_FAIL));
}

void fac_put_answer(uint8_t* rsp, size_t rsp_len, const ata_msg_t& answer) {
  if (!fac_answered(answer)) return;
  fac_put_text(rsp, rsp_len, kFacTextOffset, answer.msg);
  rsp[kFacResultOffset] = 0;
}

void* fac_ctrl_status(const char* func, void* req_pkt, uint16_t pkt_len, unsigned int rsp_len,
                      const std::string& words, size_t need) {
  return qendiag_fac_reply(func, req_pkt, pkt_len, rsp_len, need, kFacResult, [&](uint8_t* rsp) {
    if (fac_answered(send_ctrl_cmd(words))) rsp[kFacResultOffset] = 0;
  });
}

void* fac_query_text(const char* func, void* req_pkt, uint16_t pkt_len, unsigned int rsp_len,
                     const std::string& words) {
  return qendiag_fac_reply(func, req_pkt, pkt_len, rsp_len, 0, kFacResult,
                           [&](uint8_t* rsp) { fac_put_answer(rsp, rsp_len, send_query_cmd(words)); });
}

uint8_t fac_result_status(int32_t result) { return result_status<uint8_t>(result); }

void* fac_query_status(const char* func, void* req_pkt, uint16_t pkt_len, unsigned int rsp_len,
                       const std::string& words) {
  return qendiag_fac_reply(func, req_pkt, pkt_len, rsp_len, 0, kFacResult, [&](uint8_t* rsp) {
    if (fac_answered(send_query_cmd(words))) rsp[kFacResultOffset] = 0;
  });
}

// The rows that only send their words: each handler is its shape over the
// row's reply size and words, logging under its own name.
#define FAC_OWN_HANDLER(sub, name)
#define FAC_WORD_HANDLER(sub, name, shape, rsp_len, words) \
  void* name(void* req_pkt, uint16_t pkt_len) {             \
    return shape(#name, req_pkt, pkt_len, rsp_len, words);  \
  }
#define FAC_WORD_HANDLERS(code) FAC_GROUP_##code(FAC_OWN_HANDLER, FAC_WORD_HANDLER)
FAC_GROUPS(FAC_WORD_HANDLERS)
#undef FAC_WORD_HANDLERS
#undef FAC_WORD_HANDLER
#undef FAC_OWN_HANDLER
