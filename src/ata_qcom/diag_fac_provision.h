#pragma once
// Key provisioning of factory group 0.
#include "hal/systemInfo.h"

// The diag service's own systemInfo object over its own configuration,
// created on the first call and never freed.
systemInfo* get_secrect_key();

// Where the attestation key data of sub-commands 24 and 25 is gathered
// (relative: the diag service runs in "/"). Owner-only while it exists;
// removed once the attestation tool has run.
extern const char kAttestationKeyFile[];
