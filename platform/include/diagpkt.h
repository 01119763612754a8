#pragma once
// Diag packet services: dispatch tables for subsystem commands and the reply
// packets their handlers return. Reply packets belong to the library: a
// handler returns one buffer from diagpkt_subsys_alloc or diagpkt_err_rsp
// (or NULL for no reply) and neither keeps nor frees it.
#include <stddef.h>
#include <stdint.h>

#include "diagcmd.h"

#ifdef __cplusplus
extern "C" {
#endif

// Called on a thread of the library with a private, writable copy of the
// request; several handlers may run at the same time.
typedef void* (*diagpkt_handler_fn)(void* req_pkt, uint16_t pkt_len);

// One row: the handler of subsystem command codes first_code..last_code.
typedef struct {
  uint16_t first_code;
  uint16_t last_code;
  diagpkt_handler_fn handler;
} diagpkt_table_row;

typedef struct {
  uint16_t delay_flag;  // 0: the reply goes out when the handler returns
  uint16_t cmd_code;    // DIAGPKT_SUBSYS_TABLE_CODE
  uint16_t subsys_id;
  uint16_t count;       // rows
  uint16_t proc_id;     // 0: the application processor
  const diagpkt_table_row* rows;
} diagpkt_table;

// Registers a table for the life of the process (the rows are copied). A
// request is served by the first registered row whose range holds its code;
// a request no row holds is answered with error reply 19.
void diagpkt_tbl_reg(const diagpkt_table* table);

// A zero-filled reply buffer of exactly `length` bytes whose first four
// bytes hold the subsystem header (75, subsys_id, u16 cmd_code); NULL when
// length is below 4 or above 65535, or the memory is not available.
void* diagpkt_subsys_alloc(uint16_t subsys_id, uint16_t cmd_code, unsigned int length);

// An error reply: the code byte followed by the request's bytes (only the
// code when req_pkt is NULL). NULL when the memory is not available.
void* diagpkt_err_rsp(uint8_t code, const void* req_pkt, uint16_t req_len);

#ifdef __cplusplus
}
#endif
