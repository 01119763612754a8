#pragma once
// What the station commands leave for recovery: the carrier switch of
// command 58 (the carrier word, the carrier-configure action file, the
// recovery command that installs the carrier's update package, the current
// carrier of the current-carrier file) and the user-data wipe of command 56.
#include <mutex>

// The carrier word of the last accepted switch request, NUL-terminated.
extern char cmd_data[101];
// Held by command 58 while it writes cmd_data and by a switch across its
// three steps, so the action file and the recovery package come from the
// same word.
extern std::mutex cmd_data_lock;

// A word a switch can use: not empty, no CR or LF (each would end the
// action file's line).
bool carrier_word_ok(const char* word);

// Writes "strNewSpec=<word>" to the carrier-configure action file; true when
// it was written.
bool switchFactory_write(char* word);
// Writes the recovery command that installs the package of cmd_data's
// carrier; true when the command file was opened and written.
bool recovery_command_write();
// The same with cmd_data_lock already held by the caller.
bool recovery_command_write_locked();

// The two writers of a carrier switch (switch_factory_command).
struct carrier_writers {
  bool (*action)(char* word);  // switchFactory_write
  bool (*recovery)();          // recovery_command_write_locked
};
// The writers a switch uses: the library's, unless replaced.
carrier_writers carrier_switch_writers();
// Test seam: replaces the writers for the rest of the process, so that a
// suite can watch a switch's steps or hold it between them; a null member
// puts the library's writer back. None is set in the product.
void replace_carrier_writers(carrier_writers writers);
// The value of the current-carrier file's "strSpec1..." line into `out`
// (at least 100 bytes); true when the file could be opened, found or not.
bool getCurrentFactory(char* out);
// "/cache/recovery/last_switch.flag" exists.
bool getSwichFacotryFlag();
// Writes the wipe command for recovery, reboots into recovery and ends the
// process.
[[noreturn]] void do_erase_userdata();
