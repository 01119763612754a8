#pragma once
// Diag command 52: the FTM application-processor commands, by which a
// station drives the factory test application and moves files in and out of
// the FTM working directory. ftm_ap_dispatch picks the handler by the u16
// FTM_CMD_ID at offset 4.
//
// Request: u8 75, u8 11, u16 52, u16 FTM_CMD_ID, 4 bytes not read, the
// command's data from offset 10. Reply: u8 75, u8 11, u16 52, u16
// FTM_CMD_ID, u32 0, u16 status (0 = success) at offset 10, the command's
// data from offset 12. A request too short for its fields is refused with
// error reply 20; a reply buffer that cannot be obtained gives no reply.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "ata/ata_msg.h"

// The working directory "/data/vendor/fac_sources/FTM_AP/" (ends with "/").
extern char* ftm_ap_dir;

void* ftm_app_status(void* req_pkt, unsigned short pkt_len);           // 0
void* ftm_select_sequence(void* req_pkt, unsigned short pkt_len);      // 1
void* ftm_clear_results(void* req_pkt, unsigned short pkt_len);        // 2
void* ftm_execute_single_test(void* req_pkt, unsigned short pkt_len);  // 3
void* ftm_execute_all_tests(void* req_pkt, unsigned short pkt_len);    // 4
void* ftm_read_file(void* req_pkt, unsigned short pkt_len);            // 5
void* ftm_write_file(void* req_pkt, unsigned short pkt_len);           // 6
void* ftm_erase_all_files(void* req_pkt, unsigned short pkt_len);      // 7
void* ftm_test_list_to_file(void* req_pkt, unsigned short pkt_len);    // 8
void* ftm_dir_to_file(void* req_pkt, unsigned short pkt_len);          // 9
void* ftm_exit_test(void* req_pkt, unsigned short pkt_len);            // 10
void* ftm_utility(void* req_pkt, unsigned short pkt_len);              // 20
void* ftm_append_to_res(void* req_pkt, unsigned short pkt_len);        // 21
void* ftm_read_app_version(void* req_pkt, unsigned short pkt_len);     // 22
void* ftm_clearFingerprintData(void* req_pkt, unsigned short pkt_len); // 59
void* ftm_cid_close_diag(void* req_pkt, unsigned short pkt_len);       // 252

// ---- shared by the FTM handlers --------------------------------------------

constexpr size_t kFtmIdOffset = 4;
constexpr size_t kFtmDataOffset = 10;
constexpr size_t kFtmStatusOffset = 10;
constexpr size_t kFtmReplyData = 12;
constexpr size_t kFtmReplySize = 12;

// A zeroed reply of `length` bytes with its header and `id` written; logs
// "<name>: diagpkt_subsys_alloc succeeded" or "... failed" under `name`.
// NULL when no buffer was obtained.
uint8_t* ftm_reply(const char* name, uint16_t id, size_t length);
// The reply with its status set.
void* ftm_status(uint8_t* rsp, uint16_t status);
// The error reply 20 of a request that is too short for its fields.
void* ftm_refuse(const char* name, void* req_pkt, unsigned short pkt_len);
// One message of kind `sub` to the test client through the router; the
// answered message.
ata_msg_t ftm_send(const char* sub, std::string text, const uint8_t* data = nullptr,
                   uint32_t dataLen = 0);
// The decimal number after "<key>:" in an answer text, up to the next ';';
// 0 when the item is absent or holds no number.
long ftm_answer_item(const std::string& text, const char* key, long lo, long hi);
// `text` cut to at most `max` characters.
std::string ftm_cut(std::string text, size_t max);
