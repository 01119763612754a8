// Registration of the diag command service of subsystem 11.
#include "ata_qcom/ata_qcom.h"

#include <diag_lsm.h>
#include <diagpkt.h>
#include <unistd.h>

#include <iterator>

#include "ata_qcom/diag_handlers.h"
#include "diag/diag_nv.h"
#include "utils/mmi_log.h"

ataFactoryComm* qcom_ata_Ctr = nullptr;

namespace {

// One row per command code: first code, last code, handler.
#define DIAG_ROW(code, name) {code, code, name},
const diagpkt_table_row kFirstRows[] = {DIAG_FIRST_COMMANDS(DIAG_ROW)};
#undef DIAG_ROW

const diagpkt_table_row kSecondRows[] = {
    {251, 251, qen_diag_fac},
    {252, 252, qen_diag_to_atcmd_func},
    {253, 253, qen_diag_opt_custom_nv},
};

const diagpkt_table kFirstTable = {
    0, DIAGPKT_SUBSYS_TABLE_CODE, DIAG_SUBSYS_FACTORY,
    static_cast<uint16_t>(std::size(kFirstRows)), 0, kFirstRows};

const diagpkt_table kSecondTable = {
    0, DIAGPKT_SUBSYS_TABLE_CODE, DIAG_SUBSYS_FACTORY,
    static_cast<uint16_t>(std::size(kSecondRows)), 0, kSecondRows};

constexpr unsigned kInitRetrySeconds = 2;

}  // namespace

int initDiag(ataFactoryComm* ctr) {
  // Recorded first: a handler may run as soon as its table is registered.
  qcom_ata_Ctr = ctr;
  while (!Diag_LSM_Init(nullptr)) {
    MMI_LOGE("diagServer Test App: Diag_LSM_Init() failed.");
    sleep(kInitRetrySeconds);
  }
  MMI_LOGI("initDiag init OK.");
  diagpkt_tbl_reg(&kFirstTable);
  diagpkt_tbl_reg(&kSecondTable);
  register_callback_as(__func__);
  return 1;
}

ata_qcom::ata_qcom(ataFactoryComm* ctr) : ctr(nullptr) {
  initDiag(ctr);
  this->ctr = ctr;
}

ata_qcom::~ata_qcom() {}
