#pragma once
// Numbered access to a fixed set of kernel nodes: a caller names a node by
// command and sub-command instead of a path; on a read the node's handler
// derives a one-byte result from the text.
#include <stdint.h>

struct nodeinfo_type {
  uint8_t cmd;     // command row
  uint8_t subcmd;  // node row within the command
  uint8_t result;  // set by the node's handler on a read
};

struct nodepath_type {
  uint8_t subcmd;
  const char* path;
  void (*handle)(nodeinfo_type* info, char* data);
};

struct nodecmd_type {
  uint8_t cmd;
  const nodepath_type* nodes;
  uint8_t count;
};

// Reads the node into buf (at most size - 1 bytes, terminated, one trailing
// newline dropped) and runs its handler, also on the caller's own buffer
// when the node does not open. 0, or 1 for numbers out of range, a null
// argument, a size below 1 or a node that does not open.
int readNode_data(nodeinfo_type* info, char* buf, int size);
// Appends the text to the node. 0, or 1 for numbers out of range, a null
// argument or a node that does not open.
int writeNode_data(nodeinfo_type* info, char* data);
