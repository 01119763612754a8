// A touch-panel open/short test library for the tests. Each function reads
// its result from the script file, one "<function> <result>" a line (a
// function not named keeps its passing default), and appends its call to
// the call file, so a test sees what was asked even after the library was
// unloaded. Built a second time without close_node, for a library that
// lacks a symbol.
#include <stdio.h>
#include <string.h>

namespace {

const char* const kScript = "/sim/tp_openshort.script";
const char* const kCalls = "/sim/tp_openshort.calls";

int scripted(const char* function, int passing) {
  FILE* in = fopen(kScript, "re");
  if (in == nullptr) return passing;
  char name[64];
  int value = 0;
  int result = passing;
  while (fscanf(in, "%63s %d", name, &value) == 2) {
    if (strcmp(name, function) == 0) result = value;
  }
  fclose(in);
  return result;
}

void record(const char* call) {
  FILE* out = fopen(kCalls, "ae");
  if (out == nullptr) return;
  fprintf(out, "%s\n", call);
  fclose(out);
}

int dirCall(const char* function, const char* dir, int len) {
  char call[512];
  snprintf(call, sizeof(call), "%s %.*s %d", function, len, dir, len);
  record(call);
  return scripted(function, len);
}

}  // namespace

extern "C" {

int reset_ini_find_dir(const char* dir, int len) { return dirCall("reset_ini_find_dir", dir, len); }

int reset_data_save_dir(const char* dir, int len) {
  return dirCall("reset_data_save_dir", dir, len);
}

int open_node() {
  record("open_node");
  return scripted("open_node", 1);
}

int open_short_test(int arg) {
  char call[64];
  snprintf(call, sizeof(call), "open_short_test %d", arg);
  record(call);
  return scripted("open_short_test", 0);
}

#ifndef TP_STUB_WITHOUT_CLOSE_NODE
int close_node() {
  record("close_node");
  return scripted("close_node", 0);
}
#endif

}  // extern "C"
