/*
 * Finds the route for a decoded path by trying the table from the top and taking the first pattern
 * that fits. A pattern without braces must equal the whole path, so a trailing slash makes it a
 * miss.
 */
#include "routing.h"

namespace {

const Route kRoutes[] = {
    {"/", RouteId::Page},
    {"/style.css", RouteId::Style},
    {"/app.js", RouteId::Script},
    {"/openapi.json", RouteId::OpenApi},
    {"/healthz", RouteId::Healthz},
    {"/v1/versions", RouteId::Versions},
    {"/v1/passage", RouteId::Passage},
    {"/v1/books/{version}", RouteId::Books},
    {"/v1/search", RouteId::Search},
    {"/v1/xref", RouteId::Xref},
    {"/v1/words", RouteId::Words},
    {"/v1/strongs/{key}", RouteId::Strongs},
    {"/v1/wordstudy", RouteId::WordStudy},
};

// Matches path against pattern segment by segment.
bool match(std::string_view pattern, std::string_view path, std::string &param) {
  size_t open = pattern.find('{');
  if (open == std::string_view::npos) return pattern == path;
  size_t close = pattern.find('}', open);
  std::string_view prefix = pattern.substr(0, open), suffix = pattern.substr(close + 1);
  // Ensures a non-empty segment and keeps the subtractions below from wrapping. "/v1/strongs/" is
  // 12 bytes, equal to the prefix, and fails; "/v1/strongs/G26" leaves "G26".
  if (path.size() <= prefix.size() + suffix.size()) return false;
  if (path.substr(0, prefix.size()) != prefix) return false;
  if (path.substr(path.size() - suffix.size()) != suffix) return false;
  std::string_view seg = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
  // The path is already decoded, so an escaped %2F counts as a slash here too.
  if (seg.find('/') != std::string_view::npos) return false;
  param.assign(seg);
  return true;
}

}  // namespace

const Route *serve_routes(size_t *count) {
  *count = sizeof kRoutes / sizeof kRoutes[0];
  return kRoutes;
}

const Route *serve_match_route(std::string_view path, std::string &param) {
  for (const Route &r : kRoutes)
    if (match(r.pattern, path, param)) return &r;
  return nullptr;
}
