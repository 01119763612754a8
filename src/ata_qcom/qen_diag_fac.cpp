// Diag command 251: the factory command dispatcher, its two-level table,
// the error codes and the reply pattern of the group handlers.
#include "ata_qcom/qen_diag_fac.h"

#include <diagpkt.h>
#include <string.h>

#include <iterator>
#include <mutex>

#include "ata_qcom/diag_fac_handlers.h"
#include "ata_qcom/diag_request.h"
#include "utils/mmi_log.h"

namespace {

constexpr const char kTag[] = "[qendiag_fac]";
constexpr uint16_t kFacCmdCode = 251;

// The code is stored beside its message, although the row index already equals it, so that
// qendiag_fac_show_error_str can check that the rows are still in order.
struct diag_fac_error_t {
  int code;
  const char* msg;
};

// Row = code; stations read these texts next to the number they got back.
const diag_fac_error_t kFacErrors[] = {
    {0, "DIAG reused OK ! \n"},
    {1, "The request package : NULL parament failure ! \n"},
    {2, "The req_pkg : length less than reused_header failure ! \n"},
    {3, "The request package : length failure ! \n"},
    {4, "alloc respondence package failure ! \n"},
    {5, "diaglock failure ! \n"},
    {6, "identify failure ! \n"},
    {7, "whitelist failure ! \n"},
    {8, "level_1 CMD beyond ! \n"},
    {9, "level_2 CMD beyond ! \n"},
    {10, "point of callback-function is NULL ! \n"},
    {11, "need jump to this table ! \n"},
    {12, "support byte failure !\n"},
    {13, "neither execute nor query failure !\n"},
    {14, "non_lineally reused table failure ! \n"},
    {15, "non_lineally reused sub_table failure ! \n"},
    {16, "get cpu therm failure ! \n"},
    {17, "upgrade preset data failure! \n"},
    {18, "check the flag of sdupgrade failure! \n"},
    {19, "check the integrity of preset data failure! \n"},
    {20, "start wifi test failure! \n"},
    {21, "stop wifi test failure! \n"},
    {22, "operate file failure! \n"},
    {23, "operate oeminfo failure! \n"},
    {24, "write data to oeminfo failure!"},
    {25, "read data from oeminfo failure!"},
    {26, " update  failure!"},
    {27, " param error  failure!"},
    {28, "oeminfo const vol value failure!"},
    {29, "wifi clpc test failure ! \n"},
    {30, "turn on_off display failure ! \n"},
    {31, "get antenna status failure !\n"},
    {32, "enable nfc failure !\n"},
    {33, "erase modemst1 modemst2 failure ! \n"},
    {34, "get board id failure ! \n"},
    {35, "simlock reinit error ! \n"},
    {36, "beyond max value failure ! \n"},
};
static_assert(std::size(kFacErrors) == DIAG_FAC_MAX + 1, "one message per code");

const char* errorText(DIAG_FAC_ERROR_TYPE code) {
  const unsigned c = static_cast<unsigned>(code);
  return c <= DIAG_FAC_MAX ? kFacErrors[c].msg : kFacErrors[DIAG_FAC_MAX].msg;
}

// One row per entry of the group lists: sub-command, reserved, support,
// handler.
#define FAC_ROW(sub, name) {sub, 0, 1, name},
#define FAC_WORD_ROW(sub, name, shape, rsp_len, words) FAC_ROW(sub, name)
#define FAC_ROWS(code) \
  const diag_fac_cmd_t kGroup##code[] = {FAC_GROUP_##code(FAC_ROW, FAC_WORD_ROW)};
FAC_GROUPS(FAC_ROWS)
#undef FAC_ROWS
#undef FAC_WORD_ROW
#undef FAC_ROW

// Indexed by group; a group without a list stays empty (code and no rows),
// as the refused mask names them.
constexpr diag_fac_group_t kNoGroup = {0, nullptr, 0};

struct FacGroupTable {
  diag_fac_group_t groups[kFacGroupCount];
  constexpr FacGroupTable() : groups{} {
    for (unsigned i = 0; i < kFacGroupCount; ++i) {
      groups[i] = kNoGroup;
      groups[i].code = static_cast<uint16_t>(i);
    }
#define FAC_FILL(code) groups[code] = {code, kGroup##code, std::size(kGroup##code)};
    FAC_GROUPS(FAC_FILL)
#undef FAC_FILL
  }
};

// Being constexpr, the table is computed at compile time: it needs no start-up order, and a group
// code of 21 or more would stop the build instead of writing past the array.
constexpr FacGroupTable kFacTable;
const diag_fac_group_t* const kFacGroups = kFacTable.groups;

struct replaced_row {
  unsigned short level_1 = 0;
  unsigned int level_2 = 0;
  diag_fac_handler handler = nullptr;
};
std::mutex g_replacedLock;
replaced_row g_replaced;  // guarded by g_replacedLock

diag_fac_handler handlerOf(const diag_fac_cmd_t& row, unsigned short level_1) {
  std::lock_guard<std::mutex> hold(g_replacedLock);
  const bool replaced = g_replaced.handler != nullptr && g_replaced.level_1 == level_1 &&
                        g_replaced.level_2 == row.sub_cmd;
  return replaced ? g_replaced.handler : row.handler;
}

}  // namespace

void replace_fac_handler(unsigned short level_1, unsigned int level_2, diag_fac_handler handler) {
  std::lock_guard<std::mutex> hold(g_replacedLock);
  g_replaced = {level_1, level_2, handler};
}

// Changes the caller's request in place, so it has to run before diagpkt_err_rsp builds the reply
// that echoes that request.
void qendiag_fac_set_error(void* req_pkt, uint16_t pkt_len, DIAG_FAC_ERROR_TYPE code) {
  diag_request::putIfHeld(req_pkt, pkt_len, kFacErrorOffset, static_cast<uint16_t>(code));
}

int qendiag_fac_support(unsigned short support, DIAG_FAC_ERROR_TYPE* error) {
  static const char kFunc[] = "qendiag_fac_support";
  if (error == nullptr) {
    MMI_LOG_AS(5, kFunc, "%s: parament NULL ! \n", kTag);
    return -1;
  }
  if (support == 1) return 1;
  *error = DIAG_FAC_SUPPORT_FAIL;
  if (support == 0) {
    MMI_LOG_AS(3, kFunc, "%s:  support byte failure ! error_no[%d]## %s\n", kTag, *error,
               errorText(*error));
    return 0;
  }
  MMI_LOG_AS(5, kFunc, "%s: beyond MAX ! \n", kTag);
  MMI_LOG_AS(5, kFunc, "%s:  failure  ! error_no[%d]## %s\n", kTag, *error, errorText(*error));
  return -1;
}

const diag_fac_cmd_t* qendiag_fac_cmd_legality(unsigned short level_1, unsigned int level_2,
                                               DIAG_FAC_ERROR_TYPE* error) {
  static const char kFunc[] = "qendiag_fac_cmd_legality";
  if (error == nullptr) {
    MMI_LOG_AS(5, kFunc, "%s: parament NULL ! \n", kTag);
    return nullptr;
  }
  if (level_1 >= kFacGroupCount) {
    *error = DIAG_FAC_LEVEL1_BEYOND;
    MMI_LOG_AS(5, kFunc, "%s:  more than MAX , failure !  error_no[%d]## %s\n", kTag, *error,
               errorText(*error));
    return nullptr;
  }
  if (kFacRefusedGroups & (1u << level_1)) {
    *error = DIAG_FAC_NEED_JUMP;
    MMI_LOG_AS(5, kFunc, "%s:  need to jump [%d] , failure !  error_no[%d]## %s\n", kTag, level_1,
               *error, errorText(*error));
    return nullptr;
  }
  const diag_fac_group_t& group = kFacGroups[level_1];
  if (group.code != level_1) {
    *error = DIAG_FAC_TABLE_NON_LINEAL;
    MMI_LOG_AS(5, kFunc,
               "%s: [non-lineally] cmd_level_l not according to table !  error_no[%d]## %s\n", kTag,
               *error, errorText(*error));
    return nullptr;
  }
  const diag_fac_cmd_t* row = nullptr;
  for (uint32_t i = 0; i < group.count; ++i) {
    if (group.cmds[i].sub_cmd == level_2) {
      row = &group.cmds[i];
      break;
    }
  }
  if (row == nullptr) {
    MMI_LOG_AS(5, kFunc, "subcmd:%d is nonsupport.", static_cast<int>(level_2));
    return nullptr;
  }
  if (qendiag_fac_support(row->support, error) != 1) {
    MMI_LOG_AS(5, kFunc, "%s: support_byte  failure ! \n", kTag);
    return nullptr;
  }
  if (row->handler == nullptr) {
    *error = DIAG_FAC_CALLBACK_NULL;
    MMI_LOG_AS(5, kFunc, "%s: the point of callback function is NULL !  error_no[%d]## %s\n", kTag,
               *error, errorText(*error));
    return nullptr;
  }
  return row;
}

const char* qendiag_fac_show_error_str(DIAG_FAC_ERROR_TYPE code) {
  static const char kFunc[] = "qendiag_fac_show_error_str";
  static const char kFailure[] = "[qendiag_fac_show_error_str] function failure ! \n";
  const unsigned c = static_cast<unsigned>(code);
  if (c >= DIAG_FAC_MAX) {
    MMI_LOG_AS(3, kFunc, "%s: error_no more than MAX ! \n", kTag);
    return kFailure;
  }
  if (kFacErrors[c].code != static_cast<int>(c)) {
    MMI_LOG_AS(3, kFunc, "%s: NO.[%d] ##   not according [%d] \n", kTag, static_cast<int>(c),
               kFacErrors[c].code);
    return kFailure;
  }
  return kFacErrors[c].msg;
}

void* qen_diag_fac(void* req_pkt, uint16_t pkt_len) {
  static const char kFunc[] = "qen_diag_fac";
  MMI_LOG_AS(3, kFunc, "begin!!!\n");
  if (req_pkt == nullptr) {
    MMI_LOG_AS(5, kFunc, "req_pkt is NULL ! error_no[%d] %s\n", DIAG_FAC_NULL_PARAM,
               errorText(DIAG_FAC_NULL_PARAM));
    return diagpkt_err_rsp(DIAG_CMD_BAD_PARAMETER, nullptr, pkt_len);
  }
  if (pkt_len <= kFacHeaderSize) {
    qendiag_fac_set_error(req_pkt, pkt_len, DIAG_FAC_LEN_LESS_THAN_HEADER);
    MMI_LOG_AS(5, kFunc, "req len is less than reused_header length !  error_no[%d] %s\n",
               DIAG_FAC_LEN_LESS_THAN_HEADER, errorText(DIAG_FAC_LEN_LESS_THAN_HEADER));
    return diagpkt_err_rsp(DIAG_CMD_BAD_PARAMETER, req_pkt, pkt_len);
  }
  reused_header hdr;
  memcpy(&hdr, req_pkt, sizeof(hdr));
  MMI_LOG_AS(3, kFunc, "[req_pack] error=%x, cmd=%x, sub_cmd=%x type=%x !\n", hdr.error,
             hdr.level_1, hdr.level_2, hdr.type);
  if (hdr.type != 0) {
    qendiag_fac_set_error(req_pkt, pkt_len, DIAG_FAC_TYPE_FAIL);
    MMI_LOG_AS(3, kFunc, "neither execute nor query ! error_no[%d]## %s \n", DIAG_FAC_TYPE_FAIL,
               errorText(DIAG_FAC_TYPE_FAIL));
    MMI_LOG_AS(3, kFunc, "end !!! \n");
    return diagpkt_err_rsp(DIAG_CMD_BAD_COMMAND, req_pkt, pkt_len);
  }
  DIAG_FAC_ERROR_TYPE error = DIAG_FAC_OK;
  const diag_fac_cmd_t* row = qendiag_fac_cmd_legality(hdr.level_1, hdr.level_2, &error);
  if (row == nullptr) {
    MMI_LOG_AS(5, kFunc, "qendiag_fac_cmd is badly ! error_no[%d] \n", error);
    // The station reads the number at offset 4 of the echoed request.
    qendiag_fac_set_error(req_pkt, pkt_len, error);
    return diagpkt_err_rsp(DIAG_CMD_BAD_COMMAND, req_pkt, pkt_len);
  }
  void* rsp = handlerOf(*row, hdr.level_1)(req_pkt, pkt_len);
  MMI_LOG_AS(3, kFunc, "end ! \n");
  return rsp;
}

uint8_t* qendiag_fac_rsp_begin(const char* func, void* req_pkt, uint16_t pkt_len,
                               unsigned int rsp_len, size_t need, unsigned flags,
                               void** refusal) {
  void* ignored = nullptr;
  if (refusal == nullptr) refusal = &ignored;
  *refusal = nullptr;
  if (!(flags & kFacQuiet)) MMI_LOG_AS(3, func, "%s: begin ! \n", kTag);
  if (req_pkt == nullptr) {
    MMI_LOG_AS(5, func, "req_pkt is NULL ! error_no[%d] %s\n", DIAG_FAC_NULL_PARAM,
               errorText(DIAG_FAC_NULL_PARAM));
    *refusal = diagpkt_err_rsp(DIAG_CMD_BAD_PARAMETER, nullptr, pkt_len);
    return nullptr;
  }
  if (need < kFacHeaderSize) need = kFacHeaderSize;
  if (pkt_len < need) {
    qendiag_fac_set_error(req_pkt, pkt_len, DIAG_FAC_LEN_FAIL);
    MMI_LOG_AS(5, func, "%s: request of %d bytes, %d needed ! error_no[%d] %s\n", kTag, pkt_len,
               static_cast<int>(need), DIAG_FAC_LEN_FAIL, errorText(DIAG_FAC_LEN_FAIL));
    *refusal = diagpkt_err_rsp(DIAG_CMD_BAD_PARAMETER, req_pkt, pkt_len);
    return nullptr;
  }
  // A reply shorter than the header cannot carry it: refused like a failed
  // allocation, before a buffer is taken from the library.
  auto* rsp = rsp_len < kFacHeaderSize ? nullptr
                                       : static_cast<uint8_t*>(diagpkt_subsys_alloc(
                                             DIAG_SUBSYS_FACTORY, kFacCmdCode, rsp_len));
  if (rsp == nullptr) {
    MMI_LOG_AS(5, func, "%s:allocate memory for rsp_pkt failed!\n", kTag);
    qendiag_fac_set_error(req_pkt, pkt_len, DIAG_FAC_ALLOC_RSP_FAIL);
    *refusal = diagpkt_err_rsp(DIAG_CMD_BAD_PARAMETER, req_pkt, pkt_len);
    return nullptr;
  }
  // The allocator wrote the subsystem header; everything after it is ours.
  memset(rsp + 4, 0, rsp_len - 4);
  memcpy(rsp + kFacLevel1Offset, static_cast<const uint8_t*>(req_pkt) + kFacLevel1Offset,
         kFacTypeOffset + 1 - kFacLevel1Offset);
  if ((flags & kFacResult) && rsp_len > kFacResultOffset) rsp[kFacResultOffset] = 1;
  return rsp;
}

void* qendiag_fac_rsp_end(const char* func, uint8_t* rsp, unsigned flags) {
  if (!(flags & kFacQuiet)) MMI_LOG_AS(3, func, "%s: end !\n", kTag);
  return rsp;
}
