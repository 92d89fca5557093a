// orvo_reader_search: full-text search in every script.
//
// The query is folded as the texts are (fold.h) and cut into words; each
// version is made current, its folded copy fetched or built (folded.h) and
// the books the filter allows scanned (search_match.h). Every matching verse
// counts in "total"; the first `limit` become hits, each with its verse read
// again from the core, cleaned, and folded once more with the map back to
// its characters, which turns the match's place in the copy into a byte
// range of "text".
#include <stdio.h>
#include <string.h>

#include "aligned.h"
#include "booknames.h"
#include "reader_context.h"
#include "fold.h"
#include "folded.h"
#include "json_out.h"
#include "orvo_utf8.h"
#include "orvo_bible_reader.h"
#include "search_books.h"
#include "search_match.h"
#include "door.h"

namespace {

const char FN[] = "orvo_reader_search";
enum { DEFAULT_LIMIT = ORVO_READER_SEARCH_LIMIT, MAX_LIMIT = ORVO_READER_SEARCH_LIMIT_MAX };
constexpr unsigned ALL_FLAGS = ORVO_READER_CASE | ORVO_READER_MARKS | ORVO_READER_ALL_WORDS |
                               ORVO_READER_WHOLE_WORDS;

// What a hit needs.
struct HitSink {
  yyjson_mut_doc *doc;
  yyjson_mut_val *hits;
  const FoldedVersion *fv;
  const ReaderShape *shape;
  ReaderChapterCache cc;
  FoldMemo *memo;
  size_t word_len;  // folded bytes of the first word
  long total;
  long kept;
  long limit;
  bool failed;     // out of memory
  FoldBuf refold;  // scratch: the verse folded again
  FoldSpans spans;
  FoldBuf clean;  // scratch: the verse cleaned
};

bool add_hit(HitSink *s, uint32_t k, size_t match) {
  int book, chapter, verse;
  folded_position(s->fv, k, &book, &chapter, &verse);
  const char *name = reader_book_name(book);
  size_t raw_len;
  const char *raw = reader_verse(FN, s->shape, &s->cc, book, chapter, verse, &raw_len);
  if (!raw) return false;
  s->clean.len = 0;
  if (fold_buf_reserve(&s->clean, 3 * raw_len + 1) != 0) return false;
  const size_t len = orvo_utf8_clean(raw, raw_len, s->clean.data);
  if (fold_with_spans(s->memo, s->clean.data, len, &s->refold, &s->spans) != 0) return false;
  size_t src_start = 0, src_end = 0;
  if (match + s->word_len <= s->refold.len)
    fold_source_range(&s->spans, match, match + s->word_len, &src_start, &src_end);
  char ref[128];
  snprintf(ref, sizeof ref, "%s %d:%d", name, chapter, verse);
  char local_ref[256];
  size_t local_len = booknames_local_ref(booknames_lang_of_version(s->shape->id), book, chapter,
                                         verse, local_ref, sizeof local_ref);
  // The same verse in English numbering, so hits of one verse in several
  // versions can be grouped; null where the verse has no English counterpart.
  char kjv[128];
  size_t kjv_len = reader_english_ref(s->shape->id, book, chapter, verse, kjv, sizeof kjv);
  yyjson_mut_doc *doc = s->doc;
  yyjson_mut_val *o = yyjson_mut_arr_add_obj(doc, s->hits);
  yyjson_mut_val *m = yyjson_mut_arr(doc);
  yyjson_mut_val *text = reader_json_str(doc, s->clean.data, len);
  yyjson_mut_val *kjv_ref = kjv_len ? yyjson_mut_strncpy(doc, kjv, kjv_len) : yyjson_mut_null(doc);
  return o && m && text && kjv_ref &&
         yyjson_mut_obj_add_strcpy(doc, o, "version", s->shape->label) &&
         yyjson_mut_obj_add_strcpy(doc, o, "ref", ref) &&
         yyjson_mut_obj_add_val(doc, o, "kjv_ref", kjv_ref) &&
         yyjson_mut_obj_add_strncpy(doc, o, "local_ref", local_ref, local_len) &&
         yyjson_mut_obj_add_str(doc, o, "book", name) &&
         yyjson_mut_obj_add_int(doc, o, "book_number", book) &&
         yyjson_mut_obj_add_int(doc, o, "chapter", chapter) &&
         yyjson_mut_obj_add_int(doc, o, "verse", verse) &&
         yyjson_mut_obj_add_val(doc, o, "text", text) &&
         yyjson_mut_arr_add_uint(doc, m, src_start) && yyjson_mut_arr_add_uint(doc, m, src_end) &&
         yyjson_mut_obj_add_val(doc, o, "match", m);
}

int on_hit(void *ctx, uint32_t k, size_t match) {
  HitSink *s = static_cast<HitSink *>(ctx);
  s->total++;
  if (s->kept >= s->limit) return 0;
  s->kept++;
  if (!add_hit(s, k, match)) {
    s->failed = true;
    return 1;
  }
  return 0;
}

void release_sink(HitSink *s) {
  fold_buf_free(&s->refold);
  fold_spans_free(&s->spans);
  fold_buf_free(&s->clean);
}

bool add_flags(yyjson_mut_doc *doc, yyjson_mut_val *root, unsigned flags) {
  yyjson_mut_val *a = yyjson_mut_arr(doc);
  if (!a) return false;
  static const struct {
    unsigned bit;
    const char *name;
  } names[] = {{ORVO_READER_CASE, "case"},
               {ORVO_READER_MARKS, "marks"},
               {ORVO_READER_ALL_WORDS, "all_words"},
               {ORVO_READER_WHOLE_WORDS, "whole_words"}};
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

int search(const char *query, const char *versions, const char *books, unsigned flags, int limit_in,
           yyjson_mut_doc *doc, FoldBuf *folded_query, unsigned char **scratch) {
  char q[READER_QUOTE_SIZE];
  if (!query) return reader_fail(ORVO_READER_E_BAD_ARGUMENT, FN, "NULL query");
  if (flags & ~ALL_FLAGS)
    return reader_fail(ORVO_READER_E_BAD_ARGUMENT, FN, "bad flags 0x%x", flags);
  const unsigned fold_flags = flags & (FOLD_CASE | FOLD_MARKS);
  if (fold_query(query, fold_flags, folded_query) != 0) return reader_oom(FN);
  *scratch = static_cast<unsigned char *>(reader_malloc(folded_query->len + 1));
  if (!*scratch) return reader_oom(FN);
  SearchPlan plan;
  const int words = search_plan(&plan, folded_query->data, folded_query->len,
                                flags & ORVO_READER_ALL_WORDS, !(flags & ORVO_READER_CASE),
                                flags & ORVO_READER_WHOLE_WORDS, *scratch);
  if (words < 0)
    return reader_fail(ORVO_READER_E_LIMIT, FN, "more than %d words in %s", SEARCH_MAX_WORDS,
                       reader_quote(query, strlen(query), q));
  if (words == 0) return reader_fail(ORVO_READER_E_BAD_ARGUMENT, FN, "empty query");
  bool allowed[READER_BOOK_COUNT + 1];
  // Book names are read in the languages of the versions, in their order.
  const char *lang_ids[READER_MAX_VERSIONS];
  ReaderLangs prefs = {lang_ids,
                       booknames_langs_of_versions(versions, lang_ids, READER_MAX_VERSIONS)};
  if (search_parse_books(FN, books, &prefs, allowed) != 0) return -1;
  ReaderVersionSet set;
  size_t vi = 0;
  while (versions && (versions[vi] == ' ' || versions[vi] == '\t')) vi++;
  const bool every = !versions || !versions[vi];
  if (!(every && reader_opened_versions(&set) > 0) && reader_open_versions(FN, versions, &set) != 0)
    return -1;

  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_val *ids = yyjson_mut_arr(doc);
  yyjson_mut_val *hits = yyjson_mut_arr(doc);
  yyjson_mut_val *qv = reader_json_str(doc, query, strlen(query));
  if (!root || !ids || !hits || !qv) return reader_oom(FN);
  yyjson_mut_doc_set_root(doc, root);
  bool ok = yyjson_mut_obj_add_val(doc, root, "query", qv) &&
            yyjson_mut_obj_add_val(doc, root, "versions", ids);
  for (int i = 0; ok && i < set.count; i++)
    ok = yyjson_mut_arr_add_strcpy(doc, ids, set.v[i]->label);
  yyjson_mut_val *bv = books && books[0] ? reader_json_str(doc, books, strlen(books))
                                         : yyjson_mut_null(doc);
  ok = ok && bv && yyjson_mut_obj_add_val(doc, root, "books", bv) && add_flags(doc, root, flags);
  if (!ok) return reader_oom(FN);

  HitSink sink{};
  sink.doc = doc;
  sink.hits = hits;
  sink.memo = folded_memo(fold_flags);
  sink.word_len = plan.words[0].n;
  sink.limit = limit_in <= 0 ? DEFAULT_LIMIT : limit_in > MAX_LIMIT ? MAX_LIMIT : limit_in;
  int rc = 0;
  for (int i = 0; rc == 0 && i < set.count; i++) {
    ReaderShape *shape = set.v[i];
    FoldedVersion scratch_copy{};
    const FoldedVersion *fv = folded_get(FN, shape, fold_flags, &scratch_copy);
    if (!fv) {
      rc = -1;
      break;
    }
    sink.fv = fv;
    sink.shape = shape;
    sink.cc = ReaderChapterCache{};
    // Runs of allowed books, each scanned as one range.
    for (int b = 1; !sink.failed && b <= READER_BOOK_COUNT; b++) {
      if (!allowed[b]) continue;
      int e = b;
      while (e < READER_BOOK_COUNT && allowed[e + 1]) e++;
      search_verses(&plan, fv->text, fv->starts, fv->book_first[b], fv->book_first[e + 1], on_hit,
                    &sink);
      b = e;
    }
    if (fv == &scratch_copy) folded_release(&scratch_copy);
    if (sink.failed) rc = reader_oom(FN);
  }
  release_sink(&sink);
  if (rc != 0) return rc;
  if (!yyjson_mut_obj_add_int(doc, root, "total", sink.total) ||
      !yyjson_mut_obj_add_val(doc, root, "hits", hits))
    return reader_oom(FN);
  return sink.total > 0 ? 0 : 1;
}

}  // namespace

extern "C" int orvo_reader_search(const char *query, const char *versions, const char *books,
                                  unsigned flags, int limit) {
  reader_set_result(nullptr, 0);
  yyjson_mut_doc *doc = reader_doc_new();
  if (!doc) return reader_oom(FN);
  FoldBuf folded_query{};
  unsigned char *scratch = nullptr;
  const int rc = search(query, versions, books, flags, limit, doc, &folded_query, &scratch);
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
