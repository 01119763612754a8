// Entry points of the diag commands whose handlers are not built yet. Each
// refuses every request with error reply 20, never a silent success. They
// are weak: a real handler defined elsewhere takes the place of its
// placeholder, which is then deleted from this file.
#include <diagpkt.h>

#include "ata_qcom/diag_handlers.h"

#define DIAG_PLACEHOLDER(name)                                              \
  __attribute__((weak)) void* name(void* req_pkt, uint16_t pkt_len) {       \
    return diagpkt_err_rsp(DIAG_CMD_BAD_PARAMETER, req_pkt, pkt_len);       \
  }

DIAG_PLACEHOLDER(ftm_ap_dispatch)
DIAG_PLACEHOLDER(get_usb_serialno)
