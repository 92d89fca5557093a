// Versification: schemes, the profile of each built-in version, mapping a
// version's verses to English and aligning versions over an English span.
#include "versification.h"

#include <stdlib.h>
#include <string.h>

#include "reader_context.h"
#include "versification_table.h"
#include "orvo_ascii.h"

// ---- profiles -------------------------------------------------------------

namespace {

// Chapters first..last of book follow scheme instead of the version's own.
struct ChapterRule {
  // The range includes both ends. scheme holds a VersScheme value, cast back in vers_scheme_at.
  unsigned char book, first, last, scheme;
};

// base applies to the chapters that no rule names. rules may be null only with rule_count 0.
struct VersionProfile {
  const char *id;
  VersScheme base;
  const ChapterRule *rules;
  int rule_count;
};

// Each rule below was read off the version's text: its verse counts for the
// chapter match the scheme named, and the verses around the break say the
// same thing as the English verses they are mapped to.
const ChapterRule almeida_rules[] = {{47, 13, 13, VERS_ORG}};
const ChapterRule kr_rules[] = {{47, 13, 13, VERS_ORG}, {64, 1, 1, VERS_ORG}};
const ChapterRule svv_rules[] = {{44, 19, 19, VERS_ORG}};
const ChapterRule greek_nt_rules[] = {{44, 19, 19, VERS_ORG}, {47, 13, 13, VERS_ORG}};
const ChapterRule cuv_rules[] = {{64, 1, 1, VERS_ORG}, {66, 12, 12, VERS_ORG}};
const ChapterRule pt_aa_rules[] = {{7, 5, 5, VERS_VUL},
                                   {9, 20, 20, VERS_VUL},
                                   {11, 22, 22, VERS_ORG},
                                   {64, 1, 1, VERS_ORG},
                                   {66, 12, 12, VERS_ORG}};
const ChapterRule pt_acf_rules[] = {
    {7, 5, 5, VERS_VUL}, {9, 20, 20, VERS_VUL}, {11, 22, 22, VERS_ORG}, {64, 1, 1, VERS_ORG}};
// martin numbers its Psalms as the Hebrew does (titles as verse 1), except
// Ps 69, where its verse 2 holds English 69:1-2 (its own rows), and Ps 108
// and 140, where the title is inside verse 1 (English numbering). The rest
// of martin is in its own rows.
const ChapterRule martin_rules[] = {{19, 1, 68, VERS_ORG},        {19, 70, 107, VERS_ORG},
                                    {19, 108, 108, VERS_ENGLISH}, {19, 109, 139, VERS_ORG},
                                    {19, 140, 140, VERS_ENGLISH}, {19, 141, 150, VERS_ORG}};

// Takes the count from the array's own type, so r must be an array and not a pointer.
#define RULES(r) r, (int)(sizeof r / sizeof r[0])
// A row's index is the handle that vers_profile returns, so row 0 must stay the English default.
const VersionProfile profiles[] = {
    {"", VERS_ENGLISH, nullptr, 0},  // 0: English throughout
    {"wlc", VERS_ORG, nullptr, 0},
    {"bhs", VERS_ORG, nullptr, 0},
    {"schlachter", VERS_ORG, nullptr, 0},
    {"synodal", VERS_RSO, nullptr, 0},
    {"vulgate", VERS_VUL, nullptr, 0},
    {"martin", VERS_MARTIN, RULES(martin_rules)},
    {"almeida", VERS_ENGLISH, RULES(almeida_rules)},
    {"kr", VERS_ENGLISH, RULES(kr_rules)},
    {"svv", VERS_ENGLISH, RULES(svv_rules)},
    {"rv1909", VERS_ENGLISH, RULES(greek_nt_rules)},
    {"ubsgreek", VERS_ENGLISH, RULES(greek_nt_rules)},
    {"cuv", VERS_ENGLISH, RULES(cuv_rules)},
    {"pt_aa", VERS_ENGLISH, RULES(pt_aa_rules)},
    {"pt_acf", VERS_ENGLISH, RULES(pt_acf_rules)},
};
#undef RULES
const int profile_count = (int)(sizeof profiles / sizeof profiles[0]);

// Orders by book, then chapter, then verse. insert_ref and the row building in vers_align also use
// a result of 0 as their test for equality.
int cmp_ref(const VersRef &a, const VersRef &b) {
  if (a.book != b.book) return a.book < b.book ? -1 : 1;
  if (a.chapter != b.chapter) return a.chapter < b.chapter ? -1 : 1;
  if (a.verse != b.verse) return a.verse < b.verse ? -1 : 1;
  return 0;
}

// Inserts r into the sorted out[0..n) unless present; returns the new n.
int insert_ref(VersRef *out, int n, int max, VersRef r) {
  // The scan from the end stops just after the last entry not greater than r, so a duplicate can
  // only be at i - 1. Inserting verse 2 into verses 1, 4 stops at i = 1.
  int i = n;
  while (i > 0 && cmp_ref(out[i - 1], r) > 0) i--;
  if (i > 0 && cmp_ref(out[i - 1], r) == 0) return n;
  // When out is full, r is dropped wherever it would sort, so the list keeps the entries that
  // arrived first.
  if (n >= max) return n;
  memmove(out + i + 1, out + i, (size_t)(n - i) * sizeof *out);
  out[i] = r;
  return n + 1;
}

// First row of (scheme, book, chapter) in vers_map_rows, or the row count.
int first_row(int scheme, int book, int chapter) {
  // A binary search for the lower bound, which needs vers_map_rows sorted by scheme, book and
  // chapter. With no match it returns where the key would stand, so callers must check the key of
  // each row they read, starting with the first.
  int lo = 0, hi = vers_map_row_count;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    const VersMapRow &r = vers_map_rows[mid];
    int less = r.scheme != scheme ? r.scheme < scheme
               : r.book != book   ? r.book < book
                                  : r.chapter < chapter;
    if (less)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// First entry of (scheme, to_book, to_chapter) in vers_map_by_target.
int first_target(int scheme, int book, int chapter) {
  // The same search through vers_map_by_target, which lists row indices in order of scheme and
  // target. The result is a position in that index, not a row number, so callers go through the
  // index again to reach the row.
  int lo = 0, hi = vers_map_row_count;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    const VersMapRow &r = vers_map_rows[vers_map_by_target[mid]];
    int less = r.scheme != scheme  ? r.scheme < scheme
               : r.to_book != book ? r.to_book < book
                                   : r.to_chapter < chapter;
    if (less)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace

const char *vers_scheme_name(VersScheme s) {
  switch (s) {
    case VERS_ORG: return "org";
    case VERS_RSO: return "rso";
    case VERS_VUL: return "vul";
    case VERS_MARTIN: return "martin";
    default: return "kjv";
  }
}

int vers_profile(const char *id) {
  if (!id || !*id) return 0;
  // Starts at 1 because row 0 is the fallback and has no id to match.
  for (int i = 1; i < profile_count; i++)
    if (orvo_ascii_equal(profiles[i].id, id)) return i;
  return 0;
}

// The chapter is the version's own, not the English one. The first rule that covers it wins: for
// martin, Psalm 108 gets VERS_ENGLISH by its rule, while Psalm 69 is in no rule and falls to the
// base, VERS_MARTIN.
VersScheme vers_scheme_at(int profile, int book, int chapter) {
  if (profile <= 0 || profile >= profile_count) return VERS_ENGLISH;
  const VersionProfile &p = profiles[profile];
  for (int i = 0; i < p.rule_count; i++) {
    const ChapterRule &r = p.rules[i];
    if (r.book == book && chapter >= r.first && chapter <= r.last) return (VersScheme)r.scheme;
  }
  return p.base;
}

int vers_to_english(VersScheme s, VersRef src, VersRef *out, int max) {
  if (max <= 0) return 0;
  // Numbers outside 1..255 are returned unchanged, without a look at the table.
  if (s == VERS_ENGLISH || src.book < 1 || src.book > 255 || src.chapter < 1 || src.chapter > 255 ||
      src.verse < 1 || src.verse > 255) {
    out[0] = src;
    return 1;
  }
  // listed tells a verse that no row names, which keeps its number, from one whose rows give no
  // target, which returns 0.
  int n = 0, listed = 0;
  for (int i = first_row(s, src.book, src.chapter); i < vers_map_row_count; i++) {
    const VersMapRow &r = vers_map_rows[i];
    // Stopping at r.first > src.verse needs the rows of a chapter to be in ascending order of
    // first.
    if (r.scheme != s || r.book != src.book || r.chapter != src.chapter || r.first > src.verse)
      break;
    // This row ends before the verse, but a later one may still cover it. Several rows can also
    // cover the same verse, and their targets are merged.
    if (src.verse > r.last) continue;
    listed = 1;
    // A to_book of 0 marks a verse without an English counterpart; it counts as listed but adds
    // nothing.
    if (r.to_book == 0) continue;
    // A row for a single own verse gives its whole target range: own verse 2 with targets 1..2
    // yields English 1 and 2.
    if (r.first == r.last) {
      for (int v = r.to_first; v <= r.to_last; v++)
        n = insert_ref(out, n, max, VersRef{r.to_book, r.to_chapter, v});
    } else {
      // A row for several own verses shifts them by a fixed distance: with first 2 and to_first 1,
      // own verse 5 becomes 1 + (5 - 2) = 4.
      n = insert_ref(out, n, max,
                     VersRef{r.to_book, r.to_chapter, r.to_first + (src.verse - r.first)});
    }
  }
  if (!listed) {
    out[0] = src;
    return 1;
  }
  return n;
}

int vers_version_to_english(int profile, VersRef src, VersRef *out, int max) {
  return vers_to_english(vers_scheme_at(profile, src.book, src.chapter), src, out, max);
}

int vers_version_place(int profile, VersRef src, VersRef *out, int max) {
  int n = vers_version_to_english(profile, src, out, max);
  if (n > 0 || max <= 0) return n;
  VersRef near[VERS_MAX_TARGETS];
  // Going back, the last target of the nearest mapped verse is taken, since it lies closest to
  // src. If verse 4 maps to English 4 and 5, an unmapped verse 5 is shown at English 5.
  for (int v = src.verse - 1; v >= 1; v--) {
    int k = vers_version_to_english(profile, VersRef{src.book, src.chapter, v}, near,
                                    VERS_MAX_TARGETS);
    if (k > 0) {
      out[0] = near[k - 1];
      return 1;
    }
  }
  // Going forward, the first target is the closest one. A verse that no row lists also ends the
  // search, because it maps to its own number.
  for (int v = src.verse + 1; v <= 255; v++) {
    int k = vers_version_to_english(profile, VersRef{src.book, src.chapter, v}, near,
                                    VERS_MAX_TARGETS);
    if (k > 0) {
      out[0] = near[0];
      return 1;
    }
  }
  return 0;
}

int vers_english_to_version(int profile, VersRef e, VersRef *out, int max) {
  if (max <= 0) return 0;
  // Profile 0 is English throughout, so e is its own answer.
  if (profile <= 0 || profile >= profile_count || e.book < 1 || e.book > 255 || e.chapter < 1 ||
      e.chapter > 255) {
    out[0] = e;
    return 1;
  }
  int n = 0;
  // Each scheme's rows are tried, because a version can mix schemes and the chapter that holds e
  // is not known beforehand.
  for (int s = VERS_ORG; s < VERS_SCHEME_COUNT; s++) {
    for (int i = first_target(s, e.book, e.chapter); i < vers_map_row_count; i++) {
      const VersMapRow &r = vers_map_rows[vers_map_by_target[i]];
      if (r.scheme != s || r.to_book != e.book || r.to_chapter != e.chapter) break;
      if (e.verse < r.to_first || e.verse > r.to_last) continue;
      // A row counts only if the version numbers that own chapter by the row's scheme; otherwise
      // it describes some other version's numbering.
      if (vers_scheme_at(profile, r.book, r.chapter) != (VersScheme)s) continue;
      // Undoes the shift made in vers_to_english: with first 2 and to_first 1, English verse 4
      // gives 2 + (4 - 1) = 5. A single-verse row gives the same own verse for its whole target
      // range.
      int own = r.first == r.last ? r.first : r.first + (e.verse - r.to_first);
      n = insert_ref(out, n, max, VersRef{r.book, r.chapter, own});
    }
  }
  // The verse of the same numbers, unless its scheme sends it elsewhere.
  if (e.verse >= 1) {
    VersRef eng[VERS_MAX_TARGETS];
    VersScheme own_scheme = vers_scheme_at(profile, e.book, e.chapter);
    int k = vers_to_english(own_scheme, e, eng, VERS_MAX_TARGETS);
    // Only an exact one-to-one identity is added here. Where e's own verse joins e with other
    // verses, k is above 1 and the row scan above has already found it.
    bool kept = k == 1 && cmp_ref(eng[0], e) == 0;
    if (kept) n = insert_ref(out, n, max, e);
  }
  return n;
}

int vers_source_chapters(int profile, int book, int chapter, VersRef *out, int max) {
  // With verse 0 in every entry, insert_ref removes duplicates by chapter. The list is sorted, so
  // the chapter of the same number need not come first.
  int n = insert_ref(out, 0, max, VersRef{book, chapter, 0});
  if (book < 1 || book > 255 || chapter < 1 || chapter > 255) return n;
  for (int s = VERS_ORG; s < VERS_SCHEME_COUNT; s++) {
    for (int i = first_target(s, book, chapter); i < vers_map_row_count; i++) {
      const VersMapRow &r = vers_map_rows[vers_map_by_target[i]];
      if (r.scheme != s || r.to_book != book || r.to_chapter != chapter) break;
      if (vers_scheme_at(profile, r.book, r.chapter) == (VersScheme)s)
        n = insert_ref(out, n, max, VersRef{r.book, r.chapter, 0});
    }
  }
  return n;
}

int vers_source_books(int profile, int book, int *out, int max) {
  int n = 0;
  if (max > 0) out[n++] = book;
  if (book < 1 || book > 255) return n;
  for (int s = VERS_ORG; s < VERS_SCHEME_COUNT; s++) {
    // Starts at chapter 1 and stops only when the book changes, so it passes over the rows for all
    // the book's chapters.
    for (int i = first_target(s, book, 1); i < vers_map_row_count; i++) {
      const VersMapRow &r = vers_map_rows[vers_map_by_target[i]];
      if (r.scheme != s || r.to_book != book) break;
      if (vers_scheme_at(profile, r.book, r.chapter) != (VersScheme)s) continue;
      // Looks for the book among those already held; a repeated book, or a new one when out is
      // full, is skipped.
      int k = 0;
      while (k < n && out[k] != r.book) k++;
      if (k < n || n >= max) continue;
      k = n++;
      // Shifts larger books up one place to keep out ascending.
      while (k > 0 && out[k - 1] > r.book) {
        out[k] = out[k - 1];
        k--;
      }
      out[k] = r.book;
    }
  }
  return n;
}

// ---- aligned readings -------------------------------------------------

namespace {

// One version verse placed under one English verse.
struct Placed {
  // english is the row the verse will stand in, version an index into the shapes given to
  // vers_align, and own the verse in that version's numbering.
  VersRef english;
  int version;
  VersRef own;
};

// Starts zeroed and grows in push. vers_align owns items and frees it on each way out.
struct PlacedList {
  Placed *items;
  int count, cap;
};

int push(PlacedList *l, const Placed &p) {
  if (l->count == l->cap) {
    int cap = l->cap ? l->cap * 2 : 256;
    void *grown = reader_realloc(l->items, (size_t)cap * sizeof *l->items);
    // On failure the list is left as it was, and the caller still has to free it.
    if (!grown) return -1;
    l->items = (Placed *)grown;
    l->cap = cap;
  }
  l->items[l->count++] = p;
  return 0;
}

// vers_align fills its cells in one pass over this order, so English verse must come first, then
// version, then own verse.
int cmp_placed(const void *a, const void *b) {
  const Placed *x = (const Placed *)a, *y = (const Placed *)b;
  int c = cmp_ref(x->english, y->english);
  if (c) return c;
  if (x->version != y->version) return x->version < y->version ? -1 : 1;
  return cmp_ref(x->own, y->own);
}

// The verse limits apply only in the first and last chapters. For a span from 3:5 to 4:2, 3:4 and
// 4:3 are out, but 4:0, the title, is in.
int in_span(const VersSpan *s, VersRef e) {
  if (e.book != s->book || e.chapter < s->chapter_first || e.chapter > s->chapter_last) return 0;
  if (e.chapter == s->chapter_first && e.verse < s->verse_first) return 0;
  if (e.chapter == s->chapter_last && e.verse > s->verse_last) return 0;
  return 1;
}

}  // namespace

// Works in three steps: collect each verse with its English places, sort the list, then lay it out
// as rows, cell offsets and refs. The offsets are running positions in the sorted list, so refs
// keeps that same order.
int vers_align(const VersShape *shapes, int n, const VersSpan *span, VersAligned *out) {
  memset(out, 0, sizeof *out);
  out->versions = n;
  PlacedList all = {nullptr, 0, 0};
  enum { MAX_SOURCES = 32 };
  for (int i = 0; i < n; i++) {
    const VersShape &sh = shapes[i];
    // Each own chapter is walked once, for the first English chapter that
    // names it; its verses go wherever their places are inside the span.
    VersRef seen[512];  // own chapters that hold verses: at most 150 of a book and a few more
    int nseen = 0;
    for (int c = span->chapter_first; c <= span->chapter_last; c++) {
      VersRef src[MAX_SOURCES];
      int ns = vers_source_chapters(sh.profile, span->book, c, src, MAX_SOURCES);
      for (int k = 0; k < ns; k++) {
        int count = sh.verse_count(sh.ctx, src[k].book, src[k].chapter);
        if (count <= 0) continue;
        int dup = 0;
        // Two English chapters can name the same own chapter. Walking it twice would list its
        // verses twice, as nothing later removes duplicates.
        for (int j = 0; j < nseen && !dup; j++) dup = cmp_ref(seen[j], src[k]) == 0;
        if (dup) continue;
        if (nseen == (int)(sizeof seen / sizeof seen[0])) {
          reader_free(all.items);
          return -1;
        }
        seen[nseen++] = src[k];
        for (int v = 1; v <= count; v++) {
          // A verse without text is skipped, so it cannot create a row by itself.
          if (sh.has_text && !sh.has_text(sh.ctx, src[k].book, src[k].chapter, v)) continue;
          VersRef own = {src[k].book, src[k].chapter, v};
          VersRef eng[VERS_MAX_TARGETS];
          int ne = vers_version_place(sh.profile, own, eng, VERS_MAX_TARGETS);
          for (int e = 0; e < ne; e++) {
            // An own chapter can reach beyond the span, so each place is tested by itself.
            if (!in_span(span, eng[e])) continue;
            if (push(&all, Placed{eng[e], i, own}) < 0) {
              reader_free(all.items);
              return -1;
            }
          }
        }
      }
    }
  }
  // With nothing placed the call succeeds with row_count 0 and null arrays, so a reader must go by
  // row_count before touching cell.
  if (all.count == 0) {
    reader_free(all.items);
    return 0;
  }
  qsort(all.items, (size_t)all.count, sizeof *all.items, cmp_placed);
  int rows = 0;
  // The list is sorted, so each change of English verse starts a new row.
  for (int k = 0; k < all.count; k++)
    if (k == 0 || cmp_ref(all.items[k - 1].english, all.items[k].english) != 0) rows++;
  out->rows = (VersRef *)reader_malloc((size_t)rows * sizeof *out->rows);
  // The extra cell holds the end of the last range, which lets cell[i + 1] be read for every cell.
  out->cell = (int *)reader_malloc(((size_t)rows * (size_t)n + 1) * sizeof *out->cell);
  out->refs = (VersRef *)reader_malloc((size_t)all.count * sizeof *out->refs);
  if (!out->rows || !out->cell || !out->refs) {
    reader_free(all.items);
    vers_aligned_free(out);
    // vers_aligned_free has zeroed the struct, so the version count is set again.
    out->versions = n;
    return -1;
  }
  int k = 0;
  for (int r = 0; r < rows; r++) {
    VersRef e = all.items[k].english;
    out->rows[r] = e;
    for (int i = 0; i < n; i++) {
      // Written even when the version has nothing in this row, which gives an empty range. With
      // two versions and one verse, from version 0, the cells are 0, 1, 1.
      out->cell[r * n + i] = k;
      while (k < all.count && all.items[k].version == i && cmp_ref(all.items[k].english, e) == 0) {
        out->refs[k] = all.items[k].own;
        k++;
      }
    }
  }
  out->cell[rows * n] = k;
  out->row_count = rows;
  reader_free(all.items);
  return 0;
}

// vers_align also calls this when only some of the arrays were allocated. Clearing the struct
// leaves no pointer to freed memory.
void vers_aligned_free(VersAligned *a) {
  reader_free(a->rows);
  reader_free(a->cell);
  reader_free(a->refs);
  memset(a, 0, sizeof *a);
}
