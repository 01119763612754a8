#pragma once
// Diag command 251: the two-level factory commands. A request names a group
// (level_1) and a sub-command within it (level_2); qen_diag_fac checks it,
// finds the row with qendiag_fac_cmd_legality and hands it to the row's
// handler, or refuses it with an error reply whose echoed request carries a
// DIAG_FAC_ERROR_TYPE number at offset 4.
#include <stddef.h>
#include <stdint.h>

#include "ata_qcom/diag_handlers.h"

// First 16 bytes of every request and reply of command 251, little-endian.
struct __attribute__((packed)) reused_header {
  uint8_t cmd_code;          // 75
  uint8_t subsys_id;         // 11
  uint16_t subsys_cmd_code;  // 251
  uint16_t error;            // DIAG_FAC_ERROR_TYPE; 0 in requests and handler replies
  uint16_t level_1;          // group, 0 to 20
  uint32_t level_2;          // sub-command
  uint8_t type;              // 0 = execute; anything else is refused
  uint8_t reserved[3];
};
static_assert(sizeof(reused_header) == 16, "reused_header is 16 bytes on the wire");

// Offsets of the header's fields and of the result byte that every factory
// reply carries right after it (1 until the work succeeds, then 0).
constexpr size_t kFacErrorOffset = offsetof(reused_header, error);
constexpr size_t kFacLevel1Offset = offsetof(reused_header, level_1);
constexpr size_t kFacLevel2Offset = offsetof(reused_header, level_2);
constexpr size_t kFacTypeOffset = offsetof(reused_header, type);
constexpr size_t kFacHeaderSize = sizeof(reused_header);
constexpr size_t kFacResultOffset = 16;
// Request lengths of the groups' requests that carry one argument of 1, 2
// or 4 bytes right after the header.
constexpr size_t kU8Payload = kFacHeaderSize + 1;
constexpr size_t kU16Payload = kFacHeaderSize + 2;
constexpr size_t kU32Payload = kFacHeaderSize + 4;
// Reply length of the rows that answer their result byte and at most a few bytes after it.
constexpr unsigned kStatusReply = 20;

enum DIAG_FAC_ERROR_TYPE {
  DIAG_FAC_OK = 0,
  DIAG_FAC_NULL_PARAM = 1,
  DIAG_FAC_LEN_LESS_THAN_HEADER = 2,
  DIAG_FAC_LEN_FAIL = 3,
  DIAG_FAC_ALLOC_RSP_FAIL = 4,
  DIAG_FAC_DIAGLOCK_FAIL = 5,
  DIAG_FAC_IDENTIFY_FAIL = 6,
  DIAG_FAC_WHITELIST_FAIL = 7,
  DIAG_FAC_LEVEL1_BEYOND = 8,
  DIAG_FAC_LEVEL2_BEYOND = 9,
  DIAG_FAC_CALLBACK_NULL = 10,
  DIAG_FAC_NEED_JUMP = 11,
  DIAG_FAC_SUPPORT_FAIL = 12,
  DIAG_FAC_TYPE_FAIL = 13,
  DIAG_FAC_TABLE_NON_LINEAL = 14,
  DIAG_FAC_SUB_TABLE_NON_LINEAL = 15,
  DIAG_FAC_CPU_THERM_FAIL = 16,
  DIAG_FAC_PRESET_UPGRADE_FAIL = 17,
  DIAG_FAC_SDUPGRADE_FLAG_FAIL = 18,
  DIAG_FAC_PRESET_INTEGRITY_FAIL = 19,
  DIAG_FAC_WIFI_START_FAIL = 20,
  DIAG_FAC_WIFI_STOP_FAIL = 21,
  DIAG_FAC_FILE_FAIL = 22,
  DIAG_FAC_OEMINFO_FAIL = 23,
  DIAG_FAC_OEMINFO_WRITE_FAIL = 24,
  DIAG_FAC_OEMINFO_READ_FAIL = 25,
  DIAG_FAC_UPDATE_FAIL = 26,
  DIAG_FAC_PARAM_FAIL = 27,
  DIAG_FAC_OEMINFO_VOL_FAIL = 28,
  DIAG_FAC_WIFI_CLPC_FAIL = 29,
  DIAG_FAC_DISPLAY_FAIL = 30,
  DIAG_FAC_ANTENNA_FAIL = 31,
  DIAG_FAC_NFC_FAIL = 32,
  DIAG_FAC_ERASE_MODEMST_FAIL = 33,
  DIAG_FAC_BOARD_ID_FAIL = 34,
  DIAG_FAC_SIMLOCK_REINIT_FAIL = 35,
  DIAG_FAC_MAX = 36,  // end of the table
};

// A factory command handler: the request and its length in, the reply out.
typedef void* (*diag_fac_handler)(void* req_pkt, uint16_t pkt_len);

// Level-2 row: one sub-command of a group.
struct diag_fac_cmd_t {
  uint32_t sub_cmd;
  uint16_t reserved;  // 0
  uint16_t support;   // 1 = supported
  diag_fac_handler handler;
};

// Level-1 row: one group, indexed by its code.
struct diag_fac_group_t {
  uint16_t code;
  const diag_fac_cmd_t* cmds;
  uint32_t count;
};

// Groups refused before the table is read: 1, 5, 7, 8, 10, 11, 16, 17, 20.
constexpr uint32_t kFacRefusedGroups = 0x130DA2;
constexpr unsigned kFacGroupCount = 21;

// The row serving level_1/level_2, or NULL with *error set (left unchanged
// for a sub-command that its group does not list).
const diag_fac_cmd_t* qendiag_fac_cmd_legality(unsigned short level_1, unsigned int level_2,
                                               DIAG_FAC_ERROR_TYPE* error);
// 1 for support 1; 0 for 0 and -1 for 2 or more (both error 12); -1 for a
// NULL error pointer.
int qendiag_fac_support(unsigned short support, DIAG_FAC_ERROR_TYPE* error);
// The message of a code, or "[qendiag_fac_show_error_str] function failure ! \n".
const char* qendiag_fac_show_error_str(DIAG_FAC_ERROR_TYPE code);

// Test seam: `handler` serves level_1/level_2 instead of its row's handler
// for the rest of the process, so that a suite can watch the dispatcher's
// hand-over; the table is left as listed. One row at a time; nullptr puts the
// row's handler back. None is set in the product.
void replace_fac_handler(unsigned short level_1, unsigned int level_2, diag_fac_handler handler);

// Writes `code` into the request's error field when the request holds it.
void qendiag_fac_set_error(void* req_pkt, uint16_t pkt_len, DIAG_FAC_ERROR_TYPE code);

// ---- the reply pattern shared by every factory command handler -----------
//
//   void* qendiag_fac_late_sleep(void* req, uint16_t len) {
//     void* refusal = nullptr;
//     uint8_t* rsp = qendiag_fac_rsp_begin(__func__, req, len, 20, 17, kFacResult, &refusal);
//     if (rsp == nullptr) return refusal;
//     ... rsp[kFacResultOffset] = 0 on success ...
//     return qendiag_fac_rsp_end(__func__, rsp, kFacResult);
//   }

enum : unsigned {
  kFacResult = 1,  // the reply has a result byte at offset 16, preset to 1
  kFacQuiet = 2,   // no begin and end lines
};

// The start of a handler, logged under `func`: the begin line, the NULL
// check, the length rule (the handler reads `need` request bytes; a shorter
// request is refused with error 3), then a reply of `rsp_len` bytes that
// keeps its subsystem header and carries the request's group, sub-command
// and type. NULL when refused, with *refusal holding the error reply to
// answer (itself NULL when not even that could be allocated).
uint8_t* qendiag_fac_rsp_begin(const char* func, void* req_pkt, uint16_t pkt_len,
                               unsigned int rsp_len, size_t need, unsigned flags,
                               void** refusal);
// Logs the end line (unless kFacQuiet) and returns the reply.
void* qendiag_fac_rsp_end(const char* func, uint8_t* rsp, unsigned flags);

// The whole pattern around one handler's work: begin, `work(rsp)` on the
// fresh reply, end; the refusal when begin refused.
template <typename Work>
void* qendiag_fac_reply(const char* func, void* req_pkt, uint16_t pkt_len, unsigned int rsp_len,
                        size_t need, unsigned flags, Work&& work) {
  void* refusal = nullptr;
  uint8_t* rsp = qendiag_fac_rsp_begin(func, req_pkt, pkt_len, rsp_len, need, flags, &refusal);
  if (rsp == nullptr) return refusal;
  work(rsp);
  return qendiag_fac_rsp_end(func, rsp, flags);
}
