#include "ata_qcom/diag_audio.h"

std::vector<std::string> spk_cali_items = {"rel", "f0l", "rer", "f0r"};
