#include "handlers.h"

#include <cstdlib>
#include <cstring>

#include <yyjson.h>

#include "assets.h"
#include "listing.h"
#include "orvo_bible.h"
#include "orvo_bible_reader.h"

namespace {

int g_pool_size = 1;

Reply asset(const char *name, const char *type) {
  const EmbeddedAsset *a = serve_asset(name);
  if (!a) return serve_error(404, "not found");
  Reply r;
  r.fixed = a->data;
  r.fixed_size = a->size;
  r.content_type = type;
  return r;
}

Reply missing(const char *name) {
  return serve_error(400, std::string("missing parameter '") + name + "'");
}

// The version list of a request: versions= with the blanks at its ends
// trimmed, or the default when it is absent or blank (so that no answer
// falls back on whatever a thread happens to hold).
std::string version_list(const std::string *versions) {
  static const char kDefault[] = "kjv";
  if (!versions) return kDefault;
  const size_t a = versions->find_first_not_of(" \t");
  if (a == std::string::npos) return kDefault;
  const size_t b = versions->find_last_not_of(" \t");
  return versions->substr(a, b - a + 1);
}

// Checks a versions= list: at most kMaxVersionsPerRequest ids. Returns "" or
// the reason.
std::string check_versions(const std::string &list) {
  int n = 1;
  for (char c : list) n += c == ',';
  if (n > kMaxVersionsPerRequest)
    return "too many versions (at most " + std::to_string(kMaxVersionsPerRequest) + ")";
  return "";
}

// The HTTP status of a kind of reader outcome.
int status_of_kind(int code) {
  switch (code) {
    case ORVO_READER_OK: return 200;
    case ORVO_READER_E_NOT_FOUND:
    case ORVO_READER_E_NOT_IN_VERSION:
    case ORVO_READER_E_UNKNOWN_VERSION: return 404;
    case ORVO_READER_E_NO_MEMORY: return 503;
    case ORVO_READER_E_IO: return 500;
    default: return 400;
  }
}

// The reader's answer as a reply: 0 its JSON, otherwise its message with the
// status of its kind.
Reply reader_reply(int rc) {
  if (rc == 0) return serve_json(orvo_reader_json());
  const int code = orvo_reader_last_error_code();
  Reply r = serve_error(status_of_kind(code), orvo_reader_last_error());
  if (code == ORVO_READER_E_NO_MEMORY) r.retry_after = 5;  // memory comes back
  return r;
}

Reply healthz() {
  char buf[128];
  // Every thread is ready from the start: the versions are read once per
  // process, before the server listens.
  std::snprintf(buf, sizeof buf, "{\"status\":\"ok\",\"threads\":%d,\"threads_ready\":%d}", g_pool_size,
                g_pool_size);
  Reply r;
  r.body = buf;
  r.cacheable = false;
  return r;
}

Reply passage(const Query &q) {
  const std::string *ref = serve_query_get(q, "ref");
  if (!ref || ref->empty()) return missing("ref");
  const std::string list = version_list(serve_query_get(q, "versions"));
  if (std::string why = check_versions(list); !why.empty()) return serve_error(400, why);
  const std::string *aligned = serve_query_get(q, "aligned");
  bool want_aligned = aligned && (*aligned == "1" || *aligned == "true");
  if (aligned && !want_aligned && *aligned != "0" && *aligned != "false")
    return serve_error(400, "parameter 'aligned' must be true or false");
  if (want_aligned) return reader_reply(orvo_reader_aligned(list.c_str(), ref->c_str()));
  return reader_reply(orvo_reader_passage(list.c_str(), ref->c_str()));
}

Reply books(const std::string &version) {
  if (std::strchr(version.c_str(), ',')) return serve_error(400, "one version only");
  return reader_reply(orvo_reader_books(version_list(&version).c_str()));
}

// Reads a comma-separated list of words from the allowed set into flags.
bool parse_flags(const std::string &value, const char *const names[], const unsigned bits[], size_t n,
                 unsigned &flags) {
  size_t pos = 0;
  while (pos <= value.size()) {
    size_t comma = value.find(',', pos);
    if (comma == std::string::npos) comma = value.size();
    std::string word = value.substr(pos, comma - pos);
    pos = comma + 1;
    size_t i = 0;
    while (i < n && word != names[i]) ++i;
    if (i == n) return false;
    flags |= bits[i];
  }
  return true;
}

Reply search(const Query &q) {
  const std::string *query = serve_query_get(q, "q");
  if (!query || query->empty()) return missing("q");
  const std::string list = version_list(serve_query_get(q, "versions"));
  if (std::string why = check_versions(list); !why.empty()) return serve_error(400, why);
  const std::string *books = serve_query_get(q, "books");
  // mode names what is ignored: letter case, marks, both (the default) or
  // neither ("exact").
  unsigned flags = ORVO_READER_CASE | ORVO_READER_MARKS;
  if (const std::string *mode = serve_query_get(q, "mode")) {
    static const char *const names[] = {"case", "marks", "exact"};
    static const unsigned bits[] = {ORVO_READER_CASE, ORVO_READER_MARKS, 0};
    flags = 0;
    if (!parse_flags(*mode, names, bits, 3, flags))
      return serve_error(400, "parameter 'mode' must be case, marks, case,marks or exact");
  }
  if (const std::string *words = serve_query_get(q, "words")) {
    static const char *const names[] = {"all", "whole"};
    static const unsigned bits[] = {ORVO_READER_ALL_WORDS, ORVO_READER_WHOLE_WORDS};
    if (!parse_flags(*words, names, bits, 2, flags))
      return serve_error(400, "parameter 'words' must be all or whole");
  }
  int limit = 100;
  if (const std::string *l = serve_query_get(q, "limit")) {
    char *end = nullptr;
    long v = std::strtol(l->c_str(), &end, 10);
    if (l->empty() || *end || v < 1 || v > 1000)
      return serve_error(400, "parameter 'limit' must be a whole number from 1 to 1000");
    limit = (int)v;
  }
  // Finding nothing is an answer, not an error: 200 with no hits.
  int rc = orvo_reader_search(query->c_str(), list.c_str(), books ? books->c_str() : nullptr, flags, limit);
  return reader_reply(rc == 1 ? 0 : rc);
}

// Splits "kjv, lsg" into trimmed ids.
std::vector<std::string> split_ids(const std::string &list) {
  std::vector<std::string> ids;
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t comma = list.find(',', pos);
    if (comma == std::string::npos) comma = list.size();
    std::string id = list.substr(pos, comma - pos);
    pos = comma + 1;
    size_t a = id.find_first_not_of(' '), b = id.find_last_not_of(' ');
    ids.push_back(a == std::string::npos ? "" : id.substr(a, b - a + 1));
  }
  return ids;
}

// The text of verse `ref` in version id, read through the reader (into
// *out); false when the version does not have it.
bool verse_text(const std::string &id, const char *ref, std::string *out) {
  if (orvo_reader_passage(id.c_str(), ref) != 0) return false;
  const char *json = orvo_reader_json();
  yyjson_doc *doc = yyjson_read(json, std::strlen(json), 0);
  yyjson_val *verse = yyjson_arr_get_first(yyjson_obj_get(yyjson_doc_get_root(doc), "verses"));
  const char *text = yyjson_get_str(yyjson_arr_get_first(yyjson_obj_get(verse, "texts")));
  if (text) out->assign(text, yyjson_get_len(yyjson_arr_get_first(yyjson_obj_get(verse, "texts"))));
  yyjson_doc_free(doc);
  return text != nullptr;
}

Reply xref(const Query &q) {
  const std::string *ref = serve_query_get(q, "ref");
  if (!ref || ref->empty()) return missing("ref");
  const std::string *versions = serve_query_get(q, "versions");
  std::vector<std::string> ids;
  if (versions && !versions->empty()) {
    if (std::string why = check_versions(*versions); !why.empty()) return serve_error(400, why);
    ids = split_ids(*versions);
    // Each id is checked (and its corpus read) before the list is made.
    for (const std::string &id : ids)
      if (orvo_reader_passage(id.c_str(), "Gen 1:1") < 0) return reader_reply(-1);
  }
  int rc = bible_crossrefs(ref->c_str());
  if (rc < 0) return serve_error(400, bible_last_error());
  if (rc == 1) return serve_error(404, "no cross-references for this verse");
  const char *json = orvo_crossrefs_json();
  yyjson_doc *list = yyjson_read(json, std::strlen(json), 0);
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_doc_set_root(doc, root);
  yyjson_mut_obj_add_strcpy(doc, root, "ref", ref->c_str());
  if (!ids.empty()) {
    yyjson_mut_val *vs = yyjson_mut_obj_add_arr(doc, root, "versions");
    for (const std::string &id : ids) yyjson_mut_arr_add_strcpy(doc, vs, id.c_str());
  }
  yyjson_mut_val *out = yyjson_mut_obj_add_arr(doc, root, "crossrefs");
  size_t i, n;
  yyjson_val *v;
  yyjson_arr_foreach(yyjson_doc_get_root(list), i, n, v) {
    const char *target = yyjson_get_str(v);
    if (!target) continue;
    yyjson_mut_val *entry = yyjson_mut_arr_add_obj(doc, out);
    yyjson_mut_obj_add_strcpy(doc, entry, "ref", target);
    if (ids.empty()) continue;
    yyjson_mut_val *texts = yyjson_mut_obj_add_arr(doc, entry, "texts");
    for (const std::string &id : ids) {
      std::string text;
      if (verse_text(id, target, &text))
        yyjson_mut_arr_add_strncpy(doc, texts, text.data(), text.size());
      else
        yyjson_mut_arr_add_null(doc, texts);
    }
  }
  size_t len = 0;
  char *body = yyjson_mut_write(doc, 0, &len);
  yyjson_mut_doc_free(doc);
  yyjson_doc_free(list);
  if (!body) return serve_error(500, "out of memory");
  Reply r;
  r.body.assign(body, len);
  std::free(body);
  return r;
}

}  // namespace

void serve_set_pool_size(int threads) { g_pool_size = threads; }

Reply serve_handle(RouteId id, const Query &query, const std::string &param) {
  switch (id) {
    case RouteId::Page: return asset("index.html", "text/html; charset=utf-8");
    case RouteId::Style: return asset("style.css", "text/css; charset=utf-8");
    case RouteId::Script: return asset("app.js", "text/javascript; charset=utf-8");
    case RouteId::OpenApi: return asset("openapi.json", kJsonType);
    case RouteId::Healthz: return healthz();
    case RouteId::Versions: {
      Reply r;
      r.fixed = reinterpret_cast<const unsigned char *>(serve_catalogue().data());
      r.fixed_size = serve_catalogue().size();
      return r;
    }
    case RouteId::Passage: return passage(query);
    case RouteId::Books: return books(param);
    case RouteId::Search: return search(query);
    case RouteId::Xref: return xref(query);
  }
  return serve_error(404, "not found");
}
