#pragma once
// A property writer that stops, or is killed, between its two serial stores:
// the fault a reader of the phone's property area must survive.
#include <sys/types.h>

namespace property_writer {

// A child that takes the area's lock, makes the slot of `name` (which must
// have a value) odd and writes half of `value` over it, then waits for its
// signal while it holds the lock. -1 when it could not be started.
pid_t stalled(const char* name, const char* value);
// The same writer, killed with SIGKILL once it stands between its stores.
bool killed(const char* name, const char* value);

}  // namespace property_writer
