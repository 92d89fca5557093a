// Per-thread set-up of the server's pool threads. The library keeps loaded
// versions per thread, so each pool thread loads the preload list itself,
// before it answers its first request, and keeps it for its lifetime.
#pragma once

#include <string>
#include <vector>

// Sets the versions every pool thread loads. Call before the server starts.
void serve_set_preload(const std::vector<std::string> &ids);

// The preload list as given.
const std::vector<std::string> &serve_preload();

// Called by every request on its pool thread: the first call on a thread
// loads the preload list there. Cheap after that.
void serve_thread_enter();

// How many threads have loaded the preload list so far.
int serve_threads_ready();
