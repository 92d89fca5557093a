// The server's routes: which path answers with which handler. The table is
// also what the OpenAPI description is checked against.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class RouteId {
  Page,
  Style,
  Script,
  OpenApi,
  Healthz,
  Versions,
  Passage,
  Books,
  Search,
  Xref,
  Words,
  Strongs,
  WordStudy
};

struct Route {
  const char *pattern;  // "/v1/books/{version}": a {name} matches one non-empty segment
  RouteId id;
};

// The routes served; *count receives their number.
const Route *serve_routes(size_t *count);

// Returns the route a decoded path matches, with the {…} segment (if any) in
// param, or NULL.
const Route *serve_match_route(std::string_view path, std::string &param);
