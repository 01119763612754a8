#pragma once
// Entry points of the diag commands of subsystem 11, as registered by
// initDiag. Each takes the request and its length and returns the reply
// packet obtained from the diag library (owned by the library), or NULL for
// no reply.
#include <cstdint>

// The commands of initDiag's first table: DIAG_CMD(code, handler).
#define DIAG_FIRST_COMMANDS(DIAG_CMD)                                    \
  DIAG_CMD(52, ftm_ap_dispatch)  /* FTM application-processor commands */ \
  DIAG_CMD(54, get_usb_serialno) /* serial-number and station commands */

#define DIAG_DECLARE(code, name) void* name(void* req_pkt, uint16_t pkt_len);
DIAG_FIRST_COMMANDS(DIAG_DECLARE)
#undef DIAG_DECLARE

void* qen_diag_fac(void* req_pkt, uint16_t pkt_len);           // 251: two-level factory commands
void* qen_diag_to_atcmd_func(void* req_pkt, uint16_t pkt_len); // 252: AT text bridge
void* qen_diag_opt_custom_nv(void* req_pkt, uint16_t pkt_len); // 253: custom-NV access
