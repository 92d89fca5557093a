// The endpoints. Each handler runs on the pool thread that owns the
// connection and calls the library there, so it reads that thread's loaded
// versions and result buffers and needs no lock.
#pragma once

#include <string>

#include "query.h"
#include "reply.h"
#include "routing.h"

// At most this many versions in one versions= list.
inline constexpr int kMaxVersionsPerRequest = 8;

// Answers one GET (or HEAD) on a matched route. param is the route's {…}
// segment, decoded and checked, or "".
Reply serve_handle(RouteId id, const Query &query, const std::string &param);

// Sets the number of pool threads /healthz reports.
void serve_set_pool_size(int threads);
