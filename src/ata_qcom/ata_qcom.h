#pragma once
// The diag command service: the hub creates one ata_qcom, whose constructor
// registers the diag commands of subsystem 11 with the diag library.
class ataFactoryComm;

// The hub every diag handler routes through; written once by initDiag
// before anything is registered, read without a lock afterwards.
extern ataFactoryComm* qcom_ata_Ctr;

// Records the hub, connects to the diag library (retrying every 2 seconds
// until it answers), registers both dispatch tables and the diag NV client's
// data callback. Returns 1.
int initDiag(ataFactoryComm* ctr);

class ata_qcom {
 public:
  explicit ata_qcom(ataFactoryComm* ctr);
  // Leaves the registration in place: the diag library keeps it for the
  // life of the process.
  ~ata_qcom();

  ataFactoryComm* ctr;  // not owned
};
