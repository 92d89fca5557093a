// orvo_reader_search: full-text search in every script.
//
// Two ways of reading a query. The phrase search (without
// ORVO_READER_QUERY): the query is folded as the texts are (fold.h) and cut
// into words, and each version's folded copy (folded.h) is scanned for them
// (search_match.h). The search language (ORVO_READER_QUERY): the query is
// parsed (query.h) and evaluated over each version's word index
// (word_index.h). Either way every matching verse of every version is
// listed (for "total", "by_version", "by_book" and the paging), put in
// order, and the page of hits asked for is written: each verse read from
// the corpus (cleaned unless the corpus is valid UTF-8 throughout), its
// places matched found in its folded copy, and the verse folded once more,
// as far as the last of them, with the map back to its characters, which
// turns those places into byte ranges of "text".
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <re2/re2.h>

#include "aligned.h"
#include "booknames.h"
#include "reader_context.h"
#include "fold.h"
#include "folded.h"
#include "json_out.h"
#include "once.h"
#include "parallel.h"
#include "orvo_utf8.h"
#include "orvo_bible_reader.h"
#include "passage.h"
#include "query.h"
#include "search_books.h"
#include "search_match.h"
#include "versification.h"
#include "word_index.h"
#include "door.h"

namespace {

const char FN[] = "orvo_reader_search";
enum { DEFAULT_LIMIT = ORVO_READER_SEARCH_LIMIT, MAX_LIMIT = ORVO_READER_SEARCH_LIMIT_MAX };
constexpr unsigned ALL_FLAGS = ORVO_READER_CASE | ORVO_READER_MARKS | ORVO_READER_ALL_WORDS |
                               ORVO_READER_WHOLE_WORDS | ORVO_READER_QUERY | ORVO_READER_RELEVANCE |
                               ORVO_READER_GROUP;

// One matching verse: the version (index in the set), the verse ordinal,
// for the phrase search the offset of its match in the folded verse, and
// its score.
struct Found {
  int vi;
  uint32_t k;
  uint32_t match;
  float score;
};

// One version of the search, with what its hits need.
// A version whose copies are not kept (an import) has them built into
// scratch of its own run, allocated only then.
struct RunScratch {
  FoldedVersion fv{};
  WordIndex ix{};
};

struct VersionRun {
  ReaderShape *shape = nullptr;
  const FoldedVersion *fv = nullptr;
  const WordIndex *ix = nullptr;
  std::unique_ptr<RunScratch> own;
  QueryEval ev;
  long total = 0;
  int lang = -2;     // the language of its book names, once a hit has asked
  int profile = -2;  // its versification profile, likewise
  ~VersionRun() {
    if (!own) return;
    if (ix == &own->ix) word_index_release(&own->ix);
    if (fv == &own->fv) folded_release(&own->fv);
  }
};

struct Search {
  yyjson_mut_doc *doc;
  FoldMemo *memo;
  bool language;
  size_t word_len;  // the phrase search: folded bytes of the first word
  std::vector<VersionRun> runs;
  std::vector<Found> found;
  // Hits per version (VersionRun::total) and per book, when counted as
  // they were found (else add_totals counts them).
  bool counted = false;
  long book_total[READER_BOOK_COUNT + 1] = {0};
  FoldBuf refold{};  // scratch: a verse folded again
  FoldSpans spans{};
  FoldBuf clean{};  // scratch: a verse cleaned
  std::vector<std::pair<size_t, size_t>> ranges;
  QueryRangeScratch range_scratch;
  ~Search() {
    fold_buf_free(&refold);
    fold_spans_free(&spans);
    fold_buf_free(&clean);
  }
};

// Whether t[0 .. n) is ASCII without a CR.
bool plain_ascii(const char *t, size_t n) {
  return orvo_utf8_ascii_run(t, n) == n && !memchr(t, '\r', n);
}

// The hit object of f, or NULL when out of memory.
yyjson_mut_val *hit_of(Search *s, const Found &f, bool with_score) {
  VersionRun &r = s->runs[(size_t)f.vi];
  int book, chapter, verse;
  folded_position(r.fv, f.k, &book, &chapter, &verse);
  const char *name = reader_book_name(book);
  size_t raw_len;
  ReaderChapterCache cc{};
  const char *raw = reader_verse(FN, r.shape, &cc, book, chapter, verse, &raw_len);
  if (!raw) return nullptr;
  // The verse as shown: a corpus found valid needs no cleaning.
  const char *text = raw;
  size_t len = raw_len;
  if (!reader_corpus_valid(r.shape)) {
    s->clean.len = 0;
    if (fold_buf_reserve(&s->clean, 3 * raw_len + 1) != 0) return nullptr;
    len = orvo_utf8_clean(raw, raw_len, s->clean.data);
    text = s->clean.data;
  }
  // The places matched, in the verse's folded copy (the fold of the text),
  // then in the text: the text is folded again only as far as the last of
  // them, for its map back.
  const char *folded = r.fv->text + r.fv->starts[f.k];
  const size_t folded_len = r.fv->starts[f.k + 1] - r.fv->starts[f.k] - 1;
  s->ranges.clear();
  if (s->language) {
    query_ranges(&r.ev, f.k, folded, folded_len, &s->range_scratch, &s->ranges);
  } else if (f.match + s->word_len <= folded_len) {
    s->ranges.push_back({f.match, f.match + s->word_len});
  }
  size_t until = 0;
  for (const auto &range : s->ranges) until = std::max(until, range.second);
  // ASCII up to the byte after the last place (no CR, which ends a cluster
  // with a LF) folds byte for byte: its places are the same in the text.
  const bool same = plain_ascii(text, std::min(until + 1, len));
  if (!same && fold_prefix_with_spans(s->memo, text, len, until, &s->refold, &s->spans) != 0)
    return nullptr;
  yyjson_mut_doc *doc = s->doc;
  yyjson_mut_val *matches = yyjson_mut_arr(doc);
  if (!matches) return nullptr;
  size_t first_start = 0, first_end = 0;
  for (size_t i = 0; i < s->ranges.size(); i++) {
    if (s->ranges[i].first >= s->ranges[i].second) continue;
    size_t a = s->ranges[i].first, b = s->ranges[i].second;
    if (!same) fold_source_range(&s->spans, s->ranges[i].first, s->ranges[i].second, &a, &b);
    if (i == 0) first_start = a, first_end = b;
    yyjson_mut_val *m = yyjson_mut_arr(doc);
    if (!m || !yyjson_mut_arr_add_uint(doc, m, a) || !yyjson_mut_arr_add_uint(doc, m, b) ||
        !yyjson_mut_arr_append(matches, m))
      return nullptr;
  }
  char ref[128];
  reader_put_named_ref(ref, sizeof ref, name, chapter, verse);
  char local_ref[256];
  if (r.lang == -2) r.lang = booknames_lang_of_version(r.shape->id);
  size_t local_len = booknames_local_ref(r.lang, book, chapter, verse, local_ref, sizeof local_ref);
  // The same verse in English numbering, so hits of one verse in several
  // versions can be grouped; null where the verse has no English counterpart.
  char kjv[128];
  if (r.profile == -2) r.profile = vers_profile(r.shape->id);
  size_t kjv_len = reader_english_ref_in(r.profile, book, chapter, verse, kjv, sizeof kjv);
  yyjson_mut_val *o = yyjson_mut_obj(doc);
  yyjson_mut_val *m = yyjson_mut_arr(doc);
  yyjson_mut_val *text_v = yyjson_mut_strncpy(doc, text, len);  // valid UTF-8
  yyjson_mut_val *kjv_ref = kjv_len ? yyjson_mut_strncpy(doc, kjv, kjv_len) : yyjson_mut_null(doc);
  const bool ok = o && m && text_v && kjv_ref &&
                  yyjson_mut_obj_add_strcpy(doc, o, "version", r.shape->label) &&
                  yyjson_mut_obj_add_strcpy(doc, o, "ref", ref) &&
                  yyjson_mut_obj_add_val(doc, o, "kjv_ref", kjv_ref) &&
                  yyjson_mut_obj_add_strncpy(doc, o, "local_ref", local_ref, local_len) &&
                  yyjson_mut_obj_add_str(doc, o, "book", name) &&
                  yyjson_mut_obj_add_int(doc, o, "book_number", book) &&
                  yyjson_mut_obj_add_int(doc, o, "chapter", chapter) &&
                  yyjson_mut_obj_add_int(doc, o, "verse", verse) &&
                  yyjson_mut_obj_add_val(doc, o, "text", text_v) &&
                  yyjson_mut_arr_add_uint(doc, m, first_start) &&
                  yyjson_mut_arr_add_uint(doc, m, first_end) &&
                  yyjson_mut_obj_add_val(doc, o, "match", m) &&
                  yyjson_mut_obj_add_val(doc, o, "matches", matches) &&
                  (!with_score || yyjson_mut_obj_add_real(doc, o, "score", (double)f.score));
  return ok ? o : nullptr;
}

int collect_hit(void *ctx, uint32_t k, size_t match) {
  auto *c = static_cast<std::pair<Search *, int> *>(ctx);
  c->first->found.push_back({c->second, k, (uint32_t)match, 0.0f});
  return 0;
}

bool add_flags(yyjson_mut_doc *doc, yyjson_mut_val *root, unsigned flags) {
  yyjson_mut_val *a = yyjson_mut_arr(doc);
  if (!a) return false;
  static const struct {
    unsigned bit;
    const char *name;
  } names[] = {{ORVO_READER_CASE, "case"},           {ORVO_READER_MARKS, "marks"},
               {ORVO_READER_ALL_WORDS, "all_words"}, {ORVO_READER_WHOLE_WORDS, "whole_words"},
               {ORVO_READER_QUERY, "query"},         {ORVO_READER_RELEVANCE, "relevance"},
               {ORVO_READER_GROUP, "group"}};
  for (const auto &n : names)
    if ((flags & n.bit) && !yyjson_mut_arr_add_str(doc, a, n.name)) return false;
  return yyjson_mut_obj_add_val(doc, root, "flags", a);
}

// The query folded for flags into out. 0, -1 out of memory.
int fold_query(const char *query, unsigned flags, FoldBuf *out) {
  FoldMemo *memo = folded_memo(flags);
  if (!memo) return -1;
  return fold_append(memo, query, strlen(query), out);
}

// "by_version" and "by_book".
bool add_totals(Search *s, yyjson_mut_val *root) {
  yyjson_mut_doc *doc = s->doc;
  yyjson_mut_val *bv = yyjson_mut_arr(doc);
  if (!bv || !yyjson_mut_obj_add_val(doc, root, "by_version", bv)) return false;
  long *books = s->book_total;
  // The book of each hit, found from the last one's when the hits are in
  // canonical order (the book only moves on within a version).
  int book = 1, last_vi = -1;
  uint32_t last_k = 0;
  for (size_t i = 0; !s->counted && i < s->found.size(); i++) {
    const Found &f = s->found[i];
    VersionRun &r = s->runs[(size_t)f.vi];
    r.total++;
    if (f.vi != last_vi || f.k < last_k) book = 1;
    while (book < READER_BOOK_COUNT && r.fv->book_first[book + 1] <= f.k) book++;
    books[book]++;
    last_vi = f.vi;
    last_k = f.k;
  }
  for (const VersionRun &r : s->runs) {
    yyjson_mut_val *o = yyjson_mut_arr_add_obj(doc, bv);
    if (!o || !yyjson_mut_obj_add_strcpy(doc, o, "version", r.shape->label) ||
        !yyjson_mut_obj_add_int(doc, o, "total", r.total))
      return false;
  }
  yyjson_mut_val *bb = yyjson_mut_arr(doc);
  if (!bb || !yyjson_mut_obj_add_val(doc, root, "by_book", bb)) return false;
  for (int b = 1; b <= READER_BOOK_COUNT; b++) {
    if (!books[b]) continue;
    yyjson_mut_val *o = yyjson_mut_arr_add_obj(doc, bb);
    if (!o || !yyjson_mut_obj_add_str(doc, o, "book", reader_book_name(b)) ||
        !yyjson_mut_obj_add_int(doc, o, "book_number", b) ||
        !yyjson_mut_obj_add_int(doc, o, "total", books[b]))
      return false;
  }
  return true;
}

// The hits from offset on, at most limit, as "hits"; with group, the rows of
// hits that share a kjv_ref (in the order of their first hit) as "groups",
// counted in "total_groups", the page taken of the rows.
bool add_page(Search *s, yyjson_mut_val *root, long offset, long limit, bool group,
              bool with_score) {
  yyjson_mut_doc *doc = s->doc;
  if (!group) {
    yyjson_mut_val *hits = yyjson_mut_arr(doc);
    if (!hits || !yyjson_mut_obj_add_val(doc, root, "hits", hits)) return false;
    for (long i = offset; i < (long)s->found.size() && i < offset + limit; i++) {
      yyjson_mut_val *h = hit_of(s, s->found[(size_t)i], with_score);
      if (!h || !yyjson_mut_arr_append(hits, h)) return false;
    }
    return true;
  }
  std::unordered_map<std::string, size_t> row_of;
  std::vector<std::vector<size_t>> rows;
  for (size_t i = 0; i < s->found.size(); i++) {
    const Found &f = s->found[i];
    VersionRun &r = s->runs[(size_t)f.vi];
    int book, chapter, verse;
    folded_position(r.fv, f.k, &book, &chapter, &verse);
    char kjv[128];
    const size_t n = reader_english_ref(r.shape->id, book, chapter, verse, kjv, sizeof kjv);
    if (n == 0) {
      rows.push_back({i});
      continue;
    }
    auto it = row_of.emplace(std::string(kjv, n), rows.size());
    if (it.second)
      rows.push_back({i});
    else
      rows[it.first->second].push_back(i);
  }
  yyjson_mut_val *groups = yyjson_mut_arr(doc);
  if (!groups || !yyjson_mut_obj_add_int(doc, root, "total_groups", (int64_t)rows.size()) ||
      !yyjson_mut_obj_add_val(doc, root, "groups", groups))
    return false;
  for (long g = offset; g < (long)rows.size() && g < offset + limit; g++) {
    yyjson_mut_val *row = yyjson_mut_arr_add_obj(doc, groups);
    yyjson_mut_val *hits = yyjson_mut_arr(doc);
    if (!row || !hits) return false;
    yyjson_mut_val *first = nullptr;
    for (size_t i : rows[(size_t)g]) {
      yyjson_mut_val *h = hit_of(s, s->found[i], with_score);
      if (!h || !yyjson_mut_arr_append(hits, h)) return false;
      if (!first) first = h;
    }
    yyjson_mut_val *kjv = yyjson_mut_obj_get(first, "kjv_ref");
    if (!yyjson_mut_obj_add_val(doc, row, "kjv_ref", yyjson_mut_val_mut_copy(doc, kjv)) ||
        !yyjson_mut_obj_add_val(doc, row, "hits", hits))
      return false;
  }
  return true;
}

// The most threads that build the folded copies and word indexes of one
// search at once.
enum { PREBUILD_THREADS = 8 };

// The copies and indexes a search over several built-in versions needs and
// the process lacks, built on threads of their own at once (each is built
// once per process all the same: reader/once.h). A build that fails here
// publishes nothing, and the search's own request meets the failure again
// and reports it. Not while a memory budget lacks the room for a copy and
// an index a thread (one at a time, the search passes it by one build at
// most).
void prebuild(const ReaderVersionSet &set, unsigned fold_flags) {
  std::vector<ReaderShape *> todo;
  for (int i = 0; i < set.count; i++)
    if (set.v[i]->row >= 0 && !word_index_built(set.v[i]->row, fold_flags))
      todo.push_back(set.v[i]);
  if (todo.size() < 2) return;
  const size_t n = std::min({todo.size(), reader_cores(), (size_t)PREBUILD_THREADS});
  // Each thread holds a copy and an index in the making at most.
  if (!reader_budget_room(2 * n)) return;
  // (What no thread builds is built by the search itself.)
  std::atomic<size_t> next{0};
  reader_on_threads(
      n,
      [&] {
        for (size_t i; reader_budget_room(2 * n) && (i = next++) < todo.size();) {
          FoldedVersion fv_scratch{};
          const FoldedVersion *fv = folded_get(FN, todo[i], fold_flags, &fv_scratch);
          WordIndex ix_scratch{};
          if (fv && fv != &fv_scratch) word_index_get(FN, fv, &ix_scratch);
        }
      },
      [] {});
}

// The regular expressions of q: the parts of its evaluation that read the
// folded text, not only the index.
int regexes_of(const Query &q) {
  int n = 0;
  for (const QueryNode &node : q.nodes) n += node.kind == Q_REGEX;
  return n;
}

// The most regular expressions of a query evaluated on several threads
// (each thread compiles its own: RE2 serialises the threads that share one).
enum { SHARED_EVAL_REGEXES = 4 };

// Each version's evaluation of q. A query that reads the text is evaluated
// on up to PREBUILD_THREADS threads at once, the versions shared out (each
// evaluation reads only what the process built and writes only its own
// run); the rest on the calling thread, as is every query while the
// thread's allocations are being failed on purpose. A version that fails is
// evaluated again on the calling thread, in order, so the call reports the
// first failure as the calling thread meets it.
int eval_all(Search *s, const Query &q, bool relevance) {
  const size_t n = s->runs.size();
  auto eval = [&](size_t i) {
    VersionRun &r = s->runs[i];
    return query_eval(FN, &q, r.ix, r.shape, relevance, &r.ev);
  };
  const int regexes = regexes_of(q);
  if (n < 2 || regexes == 0 || regexes > SHARED_EVAL_REGEXES || reader_alloc_seam() >= 0) {
    for (size_t i = 0; i < n; i++)
      if (eval(i) != 0) return -1;
    return 0;
  }
  std::vector<int> rc(n, 0);
  std::atomic<size_t> next{0};
  // A helper evaluates with a copy of q whose patterns it compiled itself
  // (or, short of memory for that, with q); each evaluation then names q,
  // which the hits' ranges read.
  auto work = [&](bool helper) {
    Query copy;
    const Query *mine = &q;
    if (helper) try {
        copy = q;
        bool ok = true;
        for (QueryNode &node : copy.nodes)
          if (node.re) {
            node.re = std::make_shared<re2::RE2>(node.re->pattern(), node.re->options());
            ok = ok && node.re->ok();
          }
        if (ok) mine = &copy;
      } catch (const std::bad_alloc &) {
      }
    for (size_t i; (i = next++) < n;) {
      VersionRun &r = s->runs[i];
      rc[i] = query_eval(FN, mine, r.ix, r.shape, relevance, &r.ev);
      r.ev.q = &q;
    }
  };
  const size_t helpers = std::min({n, reader_cores(), (size_t)PREBUILD_THREADS}) - 1;
  reader_on_threads(
      helpers, [&] { work(true); }, [&] { work(false); });
  for (size_t i = 0; i < n; i++)
    if (rc[i] != 0) {
      s->runs[i].ev = QueryEval();
      if (eval(i) != 0) return -1;
    }
  return 0;
}

int search(const char *query, const char *versions, const char *books, unsigned flags,
           int offset_in, int limit_in, yyjson_mut_doc *doc, FoldBuf *folded_query,
           unsigned char **scratch, Search *s) {
  char q[READER_QUOTE_SIZE];
  if (!query) return reader_fail(ORVO_READER_E_BAD_ARGUMENT, FN, "NULL query");
  if (flags & ~ALL_FLAGS)
    return reader_fail(ORVO_READER_E_BAD_ARGUMENT, FN, "bad flags 0x%x", flags);
  if (offset_in < 0 || offset_in > ORVO_READER_SEARCH_OFFSET_MAX)
    return reader_fail(ORVO_READER_E_BAD_ARGUMENT, FN, "offset %d out of 0 to %d", offset_in,
                       ORVO_READER_SEARCH_OFFSET_MAX);
  const unsigned fold_flags = flags & (FOLD_CASE | FOLD_MARKS);
  s->language = flags & ORVO_READER_QUERY;
  Query parsed;
  SearchPlan plan;
  if (s->language) {
    const int rc = query_parse(FN, query, fold_flags, flags & ORVO_READER_WHOLE_WORDS, &parsed);
    if (rc < 0) return -1;
    if (rc == 1) return reader_fail(ORVO_READER_E_BAD_ARGUMENT, FN, "empty query");
  } else {
    if (fold_query(query, fold_flags, folded_query) != 0) return reader_oom(FN);
    *scratch = static_cast<unsigned char *>(reader_malloc(folded_query->len + 1));
    if (!*scratch) return reader_oom(FN);
    const int words = search_plan(&plan, folded_query->data, folded_query->len,
                                  flags & ORVO_READER_ALL_WORDS, !(flags & ORVO_READER_CASE),
                                  flags & ORVO_READER_WHOLE_WORDS, *scratch);
    if (words < 0)
      return reader_fail(ORVO_READER_E_LIMIT, FN, "more than %d words in %s", SEARCH_MAX_WORDS,
                         reader_quote(query, strlen(query), q));
    if (words == 0) return reader_fail(ORVO_READER_E_BAD_ARGUMENT, FN, "empty query");
    s->word_len = plan.words[0].n;
  }
  bool allowed[READER_BOOK_COUNT + 1];
  // Book names are read in the languages of the versions, in their order
  // (looked up only when there are names to read).
  const char *lang_ids[READER_MAX_VERSIONS];
  ReaderLangs prefs = {lang_ids, 0};
  if (books && books[strspn(books, " \t,")])
    prefs.count = booknames_langs_of_versions(versions, lang_ids, READER_MAX_VERSIONS);
  if (search_parse_books(FN, books, &prefs, allowed) != 0) return -1;
  ReaderVersionSet set;
  size_t vi = 0;
  while (versions && (versions[vi] == ' ' || versions[vi] == '\t')) vi++;
  const bool every = !versions || !versions[vi];
  if (!(every && reader_opened_versions(&set) > 0) && reader_open_versions(FN, versions, &set) != 0)
    return -1;

  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_val *ids = yyjson_mut_arr(doc);
  yyjson_mut_val *qv = reader_json_str(doc, query, strlen(query));
  if (!root || !ids || !qv) return reader_oom(FN);
  yyjson_mut_doc_set_root(doc, root);
  bool ok = yyjson_mut_obj_add_val(doc, root, "query", qv) &&
            yyjson_mut_obj_add_val(doc, root, "versions", ids);
  for (int i = 0; ok && i < set.count; i++)
    ok = yyjson_mut_arr_add_strcpy(doc, ids, set.v[i]->label);
  yyjson_mut_val *bv = books && books[0] ? reader_json_str(doc, books, strlen(books))
                                         : yyjson_mut_null(doc);
  const bool relevance = s->language && (flags & ORVO_READER_RELEVANCE);
  const long limit = limit_in <= 0 ? DEFAULT_LIMIT : limit_in > MAX_LIMIT ? MAX_LIMIT : limit_in;
  ok = ok && bv && yyjson_mut_obj_add_val(doc, root, "books", bv) && add_flags(doc, root, flags) &&
       yyjson_mut_obj_add_str(doc, root, "order", relevance ? "relevance" : "canonical") &&
       yyjson_mut_obj_add_int(doc, root, "offset", offset_in) &&
       yyjson_mut_obj_add_int(doc, root, "limit", limit);
  if (!ok) return reader_oom(FN);

  s->doc = doc;
  s->memo = folded_memo(fold_flags);
  if (!s->memo) return reader_oom(FN);
  if (s->language) prebuild(set, fold_flags);
  s->runs = std::vector<VersionRun>((size_t)set.count);  // not moved from here on
  for (int i = 0; i < set.count; i++) {
    VersionRun &r = s->runs[(size_t)i];
    r.shape = set.v[i];
    if (!folded_kept(r.shape)) r.own = std::make_unique<RunScratch>();
    r.fv = folded_get(FN, r.shape, fold_flags, r.own ? &r.own->fv : nullptr);
    if (!r.fv) return -1;
    if (s->language) {
      r.ix = word_index_get(FN, r.fv, r.own ? &r.own->ix : nullptr);
      if (!r.ix) return -1;
    } else {
      std::pair<Search *, int> ctx{s, i};
      // Runs of allowed books, each scanned as one range.
      for (int b = 1; b <= READER_BOOK_COUNT; b++) {
        if (!allowed[b]) continue;
        int e = b;
        while (e < READER_BOOK_COUNT && allowed[e + 1]) e++;
        search_verses(&plan, r.fv->text, r.fv->starts, r.fv->book_first[b], r.fv->book_first[e + 1],
                      collect_hit, &ctx);
        b = e;
      }
    }
  }
  if (s->language && eval_all(s, parsed, relevance) != 0) return -1;
  if (s->language) {
    // The hits of every version, in one array sized once.
    size_t hits = 0;
    for (const VersionRun &r : s->runs) hits += r.ev.verses.size();
    s->found.reserve(hits);
    size_t before = 0;
    for (int i = 0; i < set.count; i++) {
      const VersionRun &r = s->runs[(size_t)i];
      int b = 1;  // the book of verse k: verses come in order, so it only moves on
      for (size_t j = 0; j < r.ev.verses.size(); j++) {
        const uint32_t k = r.ev.verses[j];
        while (b < READER_BOOK_COUNT && r.fv->book_first[b + 1] <= k) b++;
        if (!allowed[b]) continue;
        s->found.push_back({i, k, 0, relevance ? r.ev.scores[j] : 0.0f});
        s->book_total[b]++;
      }
      s->runs[(size_t)i].total = (long)(s->found.size() - before);
      before = s->found.size();
    }
    s->counted = true;
  }
  if (relevance)
    std::stable_sort(s->found.begin(), s->found.end(),
                     [](const Found &a, const Found &b) { return a.score > b.score; });
  if (!yyjson_mut_obj_add_int(doc, root, "total", (int64_t)s->found.size()) ||
      !add_totals(s, root) ||
      !add_page(s, root, offset_in, limit, flags & ORVO_READER_GROUP, relevance))
    return reader_oom(FN);
  return s->found.empty() ? 1 : 0;
}

int search_call(const char *query, const char *versions, const char *books, unsigned flags,
                int offset, int limit) {
  reader_set_result(nullptr, 0);
  yyjson_mut_doc *doc = reader_doc_new();
  if (!doc) return reader_oom(FN);
  FoldBuf folded_query{};
  unsigned char *scratch = nullptr;
  int rc;
  try {
    Search s{};
    rc = search(query, versions, books, flags, offset, limit, doc, &folded_query, &scratch, &s);
  } catch (const std::bad_alloc &) {
    rc = reader_oom(FN);
  }
  fold_buf_free(&folded_query);
  reader_free(scratch);
  if (rc < 0) {
    yyjson_mut_doc_free(doc);
    return -1;
  }
  if (reader_json_finish(FN, doc) != 0) return -1;
  if (rc == 1) {
    char q[READER_QUOTE_SIZE];
    return reader_note(ORVO_READER_E_NOT_FOUND, FN, "nothing found for %s",
                       reader_quote(query, strlen(query), q));
  }
  return 0;
}

}  // namespace

extern "C" int orvo_reader_search(const char *query, const char *versions, const char *books,
                                  unsigned flags, int limit) {
  return search_call(query, versions, books, flags, 0, limit);
}

extern "C" int orvo_reader_search_page(const char *query, const char *versions, const char *books,
                                       unsigned flags, int offset, int limit) {
  return search_call(query, versions, books, flags, offset, limit);
}
