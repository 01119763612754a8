#pragma once
// Declarations of the two-level factory command handlers, generated from the
// group lists of diag_fac_table.h. Each follows the reply pattern of
// qen_diag_fac.h.
#include <stdint.h>

#include "ata_qcom/diag_fac_table.h"

#define FAC_DECLARE(sub, name) void* name(void* req_pkt, uint16_t pkt_len);
#define FAC_DECLARE_WORD(sub, name, shape, rsp_len, words) FAC_DECLARE(sub, name)
#define FAC_DECLARE_GROUP(code) FAC_GROUP_##code(FAC_DECLARE, FAC_DECLARE_WORD)
FAC_GROUPS(FAC_DECLARE_GROUP)
#undef FAC_DECLARE_GROUP
#undef FAC_DECLARE_WORD
#undef FAC_DECLARE
