#include "handlers.h"

#include <cstdlib>
#include <cstring>

#include "assets.h"
#include "listing.h"
#include "orvo_bible_reader.h"

namespace {

// A plain int without a lock, to be set before requests are served; healthz reports it.
int g_pool_size = 1;

Reply asset(const char *name, const char *type) {
  const EmbeddedAsset *a = serve_asset(name);
  if (!a) return serve_error(404, "not found");
  Reply r;
  // Points at the embedded bytes, so nothing is copied.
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
  std::snprintf(buf, sizeof buf, "{\"status\":\"ok\",\"threads\":%d,\"threads_ready\":%d}",
                g_pool_size, g_pool_size);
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
bool parse_flags(const std::string &value, const char *const names[], const unsigned bits[],
                 size_t n, unsigned &flags) {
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

// (Below.)
bool int_param(const Query &q, const char *name, long lo, long hi, int *out);

// One of the words names[0..n) into *index; false when it is another.
bool word_param(const Query &q, const char *name, const char *const names[], int n, int *index) {
  const std::string *s = serve_query_get(q, name);
  if (!s) return true;
  for (int i = 0; i < n; i++)
    if (*s == names[i]) {
      *index = i;
      return true;
    }
  return false;
}

// The search language by default (syntax=phrase: the phrase search), whole
// words unless words=parts; offset, order and group page, rank and group the
// hits.
Reply search(const Query &q) {
  const std::string *query = serve_query_get(q, "q");
  if (!query || query->empty()) return missing("q");
  const std::string list = version_list(serve_query_get(q, "versions"));
  if (std::string why = check_versions(list); !why.empty()) return serve_error(400, why);
  const std::string *books = serve_query_get(q, "books");
  static const char *const syntaxes[] = {"query", "phrase"};
  int syntax = 0;
  if (!word_param(q, "syntax", syntaxes, 2, &syntax))
    return serve_error(400, "parameter 'syntax' must be query or phrase");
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
  if (syntax == 0) flags |= ORVO_READER_QUERY | ORVO_READER_WHOLE_WORDS;
  if (const std::string *words = serve_query_get(q, "words")) {
    static const char *const names[] = {"all", "whole", "parts"};
    static const unsigned bits[] = {ORVO_READER_ALL_WORDS, ORVO_READER_WHOLE_WORDS, 0};
    unsigned w = 0;
    if (!parse_flags(*words, names, bits, 3, w))
      return serve_error(400, "parameter 'words' must be all, whole or parts");
    if (words->find("parts") != std::string::npos) flags &= ~ORVO_READER_WHOLE_WORDS;
    flags |= w;
  }
  int limit = 100;
  if (const std::string *l = serve_query_get(q, "limit")) {
    char *end = nullptr;
    long v = std::strtol(l->c_str(), &end, 10);
    if (l->empty() || *end || v < 1 || v > 1000)
      return serve_error(400, "parameter 'limit' must be a whole number from 1 to 1000");
    limit = (int)v;
  }
  int offset = 0;
  if (!int_param(q, "offset", 0, ORVO_READER_SEARCH_OFFSET_MAX, &offset))
    return serve_error(400, "parameter 'offset' must be a whole number from 0 to " +
                                std::to_string(ORVO_READER_SEARCH_OFFSET_MAX));
  static const char *const orders[] = {"canonical", "relevance"};
  int order = 0;
  if (!word_param(q, "order", orders, 2, &order))
    return serve_error(400, "parameter 'order' must be canonical or relevance");
  if (order == 1) flags |= ORVO_READER_RELEVANCE;
  static const char *const groups[] = {"0", "1"};
  int group = 0;
  if (!word_param(q, "group", groups, 2, &group))
    return serve_error(400, "parameter 'group' must be 0 or 1");
  if (group == 1) flags |= ORVO_READER_GROUP;
  // Finding nothing is an answer, not an error: 200 with no hits.
  int rc = orvo_reader_search_page(query->c_str(), list.c_str(), books ? books->c_str() : nullptr,
                                   flags, offset, limit);
  return reader_reply(rc == 1 ? 0 : rc);
}

// A whole number parameter from lo to hi into *out; false when it is not one.
bool int_param(const Query &q, const char *name, long lo, long hi, int *out) {
  const std::string *s = serve_query_get(q, name);
  if (!s) return true;
  char *end = nullptr;
  long v = std::strtol(s->c_str(), &end, 10);
  if (s->empty() || *end || v < lo || v > hi) return false;
  *out = (int)v;
  return true;
}

// The cross-references of a passage (ref), strongest first: min_votes (1),
// limit per verse (all), to (the verses that link to it), each link with its
// text in each of versions (none: references alone).
Reply xref(const Query &q) {
  const std::string *ref = serve_query_get(q, "ref");
  if (!ref || ref->empty()) return missing("ref");
  const std::string *versions = serve_query_get(q, "versions");
  if (versions && !versions->empty())
    if (std::string why = check_versions(*versions); !why.empty()) return serve_error(400, why);
  int min_votes = 1, limit = 0;
  if (!int_param(q, "min_votes", -1000000, 1000000, &min_votes))
    return serve_error(400, "parameter 'min_votes' must be a whole number");
  if (!int_param(q, "limit", 0, 1000, &limit))
    return serve_error(400, "parameter 'limit' must be a whole number from 0 (all) to 1000");
  const std::string *to = serve_query_get(q, "to");
  bool want_to = to && (*to == "1" || *to == "true");
  if (to && !want_to && *to != "0" && *to != "false")
    return serve_error(400, "parameter 'to' must be true or false");
  return reader_reply(orvo_reader_crossrefs(versions ? versions->c_str() : nullptr, ref->c_str(),
                                            min_votes, limit, want_to ? ORVO_READER_XREF_TO : 0));
}

// ---- the words under the text --------------------------------------------

// The Hebrew or Greek words of a passage (ref) under one version's text
// (version, default kjv).
Reply words(const Query &q) {
  const std::string *ref = serve_query_get(q, "ref");
  if (!ref || ref->empty()) return missing("ref");
  const std::string *version = serve_query_get(q, "version");
  return reader_reply(orvo_reader_words(version ? version->c_str() : nullptr, ref->c_str()));
}

// A dictionary entry by Strong's number or lemma (the path's segment).
Reply strongs(const std::string &key) { return reader_reply(orvo_reader_strongs(key.c_str())); }

// Every verse of a number or lemma (key) in one edition, with the verses'
// texts in versions (none: references alone), at most limit of them.
Reply word_study(const Query &q) {
  const std::string *key = serve_query_get(q, "key");
  if (!key || key->empty()) return missing("key");
  const std::string *edition = serve_query_get(q, "edition");
  const std::string *versions = serve_query_get(q, "versions");
  if (versions && !versions->empty())
    if (std::string why = check_versions(*versions); !why.empty()) return serve_error(400, why);
  int limit = 0;
  if (!int_param(q, "limit", 0, ORVO_READER_WORDS_VERSES_MAX, &limit))
    return serve_error(400, "parameter 'limit' must be a whole number from 0 (all) to 100000");
  return reader_reply(orvo_reader_word_study(key->c_str(), edition ? edition->c_str() : nullptr,
                                             versions ? versions->c_str() : nullptr, limit));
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
    case RouteId::Words: return words(query);
    case RouteId::Strongs: return strongs(param);
    case RouteId::WordStudy: return word_study(query);
  }
  return serve_error(404, "not found");
}
