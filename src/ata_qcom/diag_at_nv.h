#pragma once
// Diag commands 252 and 253, which reach factory services without the AT
// router: qen_diag_to_atcmd_func passes an AT text to the factory AT
// service, qen_diag_opt_custom_nv reads or writes bytes of a custom-NV item.
// Both build their whole reply, header included (declared in
// diag_handlers.h).
#include <stddef.h>

#include "ata_qcom/diag_handlers.h"

// Command 252 request: header, 4 bytes not read, the AT text from here.
constexpr size_t kAtTextOffset = 8;
// Command 252 reply: header, u16 answer length, u16 1 for an empty answer,
// then the answer and a NUL.
constexpr size_t kAtReplyFraming = 9;

// Command 253 request: header, then the custom-NV request body of
// utils/custom_nv_request.h; a write carries its declared size of data.
// Command 253 replies: header, u8 status, then (read) the bytes and a 0.
constexpr size_t kNvReadFraming = 6;
constexpr size_t kNvWriteReply = 5;
