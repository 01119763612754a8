#pragma once
// Entry points of the diag commands of subsystem 11, as registered by
// initDiag. Each takes the request and its length and returns the reply
// packet obtained from the diag library (owned by the library), or NULL for
// no reply.
//
// A command whose handler is not built yet answers error reply 20 from a
// placeholder in diag_placeholders.cpp; defining the real function elsewhere
// replaces it (the placeholders are weak), and its placeholder is then
// deleted.
#include <cstdint>

void* ftm_ap_dispatch(void* req_pkt, uint16_t pkt_len);        // 52: FTM application-processor commands
void* get_usb_serialno(void* req_pkt, uint16_t pkt_len);       // 54: serial-number and station commands
void* qen_diag_fac(void* req_pkt, uint16_t pkt_len);           // 251: two-level factory commands
void* qen_diag_to_atcmd_func(void* req_pkt, uint16_t pkt_len); // 252: AT text bridge
void* qen_diag_opt_custom_nv(void* req_pkt, uint16_t pkt_len); // 253: custom-NV access
