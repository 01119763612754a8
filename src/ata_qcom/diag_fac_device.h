#pragma once
// Factory groups 9, 12, 13 and 14 (radio test mode, SIM tray, SD card, SIM
// cards, sensors, device identifiers, hardware information), the handler
// that no table lists, and the node and test helpers exported beside them.
#include <stdint.h>

// Raw AT word "GRDMTEST=0,0": status = its result, its answer from byte 17.
void* qendiag_fac_grdm_id(void* req_pkt, uint16_t pkt_len);

// Exports the GPIO `gpio` (a decimal number) and answers its value text,
// to be released with free(); NULL when the number is not one.
char* get_gpio_status(const char* gpio);
// Waits for the SIM test's output and answers the presence of the cards in
// slots 0 and 1 (1 present), a process-wide pair.
int* simcard_start_test();
// Removes the regular files under `dir` (ending in "/") whose path holds
// "sim_"; 0.
int delete_sim_test_files(const char* dir);
// Writes into `out` (at least 64 bytes) the first word of the name of the
// sensors module's sensor of `type`.
void get_sensor_info(char* out, int type);
