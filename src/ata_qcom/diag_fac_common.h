#pragma once
// Shapes shared by the factory group handlers: a control word judged by its
// answered result, a query whose answer text becomes the reply's text, a
// bounded copy of text into a reply, and the line logged when a value
// cannot be read.
#include <android/log.h>
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "ata/ata_msg.h"
#include "ata_qcom/qen_diag_fac.h"

// The node helpers the diag server exports beside its handlers write to the
// Android log under the server's own tag.
#define DIAG_SERVER_LOG(fmt, ...) \
  __android_log_print(ANDROID_LOG_ERROR, "Diag_Server_main", fmt, ##__VA_ARGS__)

// Where the replies' texts start: right after the result byte.
constexpr size_t kFacTextOffset = kFacResultOffset + 1;

// Copies at most `max` bytes of `text` to rsp[at], never past `rsp_len`.
void fac_put_text(uint8_t* rsp, size_t rsp_len, size_t at, const std::string& text,
                  size_t max = SIZE_MAX);

// Level 5 "read node is ERROR ! error_no[22] ..." under `func`.
void fac_log_read_error(const char* func);

// True when the router served the words: a message nobody answered keeps
// result 1 and its own words as text, which must never pass as an answer.
inline bool fac_answered(const ata_msg_t& answer) { return answer.result == 0; }

// An answered query's text from byte 17 (as much as the reply holds after
// it) and status 0; anything else leaves status 1 and no text.
void fac_put_answer(uint8_t* rsp, size_t rsp_len, const ata_msg_t& answer);

// The status byte of a result that decides it whole: 0 for 0, else its low
// byte, or 1 when that byte is 0 (a result of 256 must not read as passed).
uint8_t fac_result_status(int32_t result);

// Whole handlers of the common shapes, `rsp_len` bytes with a result
// byte: ctrl `words`, status 0 when answered (the request must hold `need`
// bytes); query `words`, as fac_put_answer.
void* fac_ctrl_status(const char* func, void* req_pkt, uint16_t pkt_len, unsigned int rsp_len,
                      const std::string& words, size_t need = 0);
void* fac_query_text(const char* func, void* req_pkt, uint16_t pkt_len, unsigned int rsp_len,
                     const std::string& words);
// query `words`, status 0 when answered; no text.
void* fac_query_status(const char* func, void* req_pkt, uint16_t pkt_len, unsigned int rsp_len,
                       const std::string& words);
