#pragma once
// Work that outlives its caller: one new detached thread per job, which
// owns the job and destroys it when the job returns. Nobody joins it.
#include <functional>

// Starts `job` on a new detached thread; false, with the job destroyed in
// the caller's thread, when no thread could be started.
bool start_detached(std::function<void()> job);
