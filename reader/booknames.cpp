// Book names in the readers' own languages (see booknames.h).
#include "booknames.h"

#include <string.h>

#include <utf8proc.h>

#include "booknames_norm.h"
#include "booknames_table.h"
#include "orvo_edit_distance.h"
#include "unicode.h"

namespace {

constexpr size_t kMaxUnits = 160;
constexpr size_t kFoldBytes = kMaxUnits * 16;
constexpr int kMaxLangs = 64;

int english_lang() {
  static const int lang = booknames_lang_of_catalogue("eng");
  return lang;
}

int compare_key(const BnEntry &e, const char *key, size_t len) {
  size_t m = e.key_len < len ? e.key_len : len;
  int c = memcmp(BN_POOL + e.key, key, m);
  if (c) return c;
  return e.key_len < len ? -1 : e.key_len > len ? 1 : 0;
}

// The entries whose key is exactly key[0..len): [*first, *last).
bool find_key(const char *key, size_t len, uint32_t *first, uint32_t *last) {
  unsigned char b = (unsigned char)key[0];
  uint32_t lo = BN_FIRST_BYTE[b], hi = BN_FIRST_BYTE[b + 1];
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (compare_key(BN_ENTRIES[mid], key, len) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  uint32_t end = lo;
  while (end < BN_FIRST_BYTE[b + 1] && compare_key(BN_ENTRIES[end], key, len) == 0) end++;
  *first = lo;
  *last = end;
  return end > lo;
}

int32_t code_point_at(const char *s, size_t n, size_t pos, size_t *len) {
  *len = 0;
  if (pos >= n) return -1;
  utf8proc_int32_t c;
  utf8proc_ssize_t l = utf8proc_iterate((const utf8proc_uint8_t *)s + pos,
                                        (utf8proc_ssize_t)(n - pos), &c);
  if (l <= 0) return -2;  // an invalid byte ends no name and continues none
  *len = (size_t)l;
  return c;
}

bool is_digit(int32_t cp) { return cp >= 0 && utf8proc_category(cp) == UTF8PROC_CATEGORY_ND; }

bool is_space(int32_t cp) {
  return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == '\v' || cp == '\f' ||
         (cp > 0x7F && utf8proc_category(cp) == UTF8PROC_CATEGORY_ZS);
}

constexpr int32_t kOpenTitle = 0x300A, kCloseTitle = 0x300B;  // 《 》
constexpr int32_t kOrdinal = 0x7B2C;                          // 第

// Where a name ending at byte `end` of s ends, with a trailing '.' (and the
// closing 》 of a title opened with 《), or 0 if nothing may follow it there:
// a name ends the text or is followed by white space, '.', ',', ';', or a
// digit when it does not end in one.
size_t fits_at(const char *s, size_t n, size_t end, bool ends_in_digit, bool titled) {
  size_t l;
  int32_t next = code_point_at(s, n, end, &l);
  if (titled && next == kCloseTitle) {
    end += l;
    next = code_point_at(s, n, end, &l);
  }
  if (next == '.') return end + 1;
  if (next == -1 || next == ',' || next == ';' || is_space(next)) return end;
  if (is_digit(next) && !ends_in_digit) return end;
  // 第 and a number: "約翰福音第3章"
  size_t l2;
  if (next == kOrdinal && is_digit(code_point_at(s, n, end + l, &l2))) return end;
  return 0;
}

void add_candidate(BookNameHit *out, int book) {
  for (int i = 0; i < out->ncandidates; i++)
    if (out->candidates[i] == book) return;
  if (out->ncandidates < BOOKNAMES_MAX_CANDIDATES) out->candidates[out->ncandidates++] = book;
}

// Resolves the forms of one language that share the key; returns 1 for one
// book, 2 for several (candidates in out), 0 when the language has none.
int resolve_language(int lang, uint32_t first, uint32_t last, const char *exact, size_t exact_len,
                     BookNameHit *out) {
  out->ncandidates = 0;
  bool any = false, any_exact = false;
  for (uint32_t i = first; i < last; i++) {
    const BnEntry &e = BN_ENTRIES[i];
    if (e.lang != lang) continue;
    any = true;
    any_exact = any_exact ||
                (e.exact_len == exact_len && memcmp(BN_POOL + e.exact, exact, exact_len) == 0);
  }
  if (!any) return 0;
  for (uint32_t i = first; i < last; i++) {
    const BnEntry &e = BN_ENTRIES[i];
    if (e.lang != lang) continue;
    bool ex = e.exact_len == exact_len && memcmp(BN_POOL + e.exact, exact, exact_len) == 0;
    if (any_exact && !ex) continue;
    if (e.book)
      add_candidate(out, e.book);
    else
      for (int k = 0; k < BN_AMBIG_WIDTH && BN_AMBIG[e.ambig][k]; k++)
        add_candidate(out, BN_AMBIG[e.ambig][k]);
  }
  out->lang = lang;
  if (out->ncandidates == 1) {
    out->book = out->candidates[0];
    out->ncandidates = 0;
    return 1;
  }
  return 2;
}

// The rank of each language in the order they decide: the readers'
// languages, English, then the others in the data's order.
void language_ranks(const int *lang_order, int nlang, int *rank) {
  for (int lang = 0; lang < kMaxLangs && lang < BN_LANG_COUNT; lang++) rank[lang] = -1;
  int count = 0;
  auto push = [&](int lang) {
    if (lang >= 0 && lang < BN_LANG_COUNT && lang < kMaxLangs && rank[lang] < 0)
      rank[lang] = count++;
  };
  for (int i = 0; lang_order && i < nlang; i++) push(lang_order[i]);
  push(english_lang());
  for (int lang = 0; lang < BN_LANG_COUNT; lang++) push(lang);
}

// The code points of UTF-8 s[0..n), at most max of them.
size_t code_points(const char *s, size_t n, uint32_t *out, size_t max) {
  size_t k = 0;
  for (size_t pos = 0; pos < n && k < max;) {
    int32_t c;
    pos += uni_decode((const unsigned char *)s + pos, n - pos, &c);
    out[k++] = (uint32_t)c;
  }
  return k;
}

}  // namespace

uint64_t booknames_langs_naming(uint32_t first, uint32_t last, int book) {
  uint64_t mask = 0;
  for (uint32_t i = first; i < last && i < BN_ENTRY_COUNT; i++) {
    const BnEntry &e = BN_ENTRIES[i];
    bool names = e.book == book;
    for (int k = 0; e.book == 0 && !names && k < BN_AMBIG_WIDTH && BN_AMBIG[e.ambig][k]; k++)
      names = BN_AMBIG[e.ambig][k] == book;
    if (names && e.lang < 64) mask |= (uint64_t)1 << e.lang;
  }
  return mask;
}

uint64_t reader_hit_langs(const BookHit *hit) {
  uint64_t mask = booknames_langs_naming(hit->key_first, hit->key_stop, hit->book);
  if (hit->english && english_lang() >= 0) mask |= (uint64_t)1 << english_lang();
  return mask;
}

int booknames_match(const char *s, size_t n, const int *lang_order, int nlang, BookNameHit *out) {
  memset(out, 0, sizeof *out);
  out->lang = -1;
  if (!s) return 0;

  // A Chinese title may stand in 《 》.
  size_t skip = 0;
  if (code_point_at(s, n, 0, &skip) != kOpenTitle) skip = 0;
  const char *p = s + skip;
  size_t m = n - skip;

  size_t max_units = BN_MAX_KEY_CODEPOINTS + 16;
  if (max_units > kMaxUnits) max_units = kMaxUnits;
  char key[kFoldBytes];
  BnUnit ku[kMaxUnits];
  size_t nk = 0, nx = 0;
  bn_fold(p, m, true, key, sizeof key, ku, max_units, &nk, true);
  if (nk == 0 || BN_FIRST_BYTE[(unsigned char)key[0]] == BN_FIRST_BYTE[(unsigned char)key[0] + 1])
    return 0;  // no name starts so
  // Text read in ASCII folds alike with and without marks.
  size_t read = ku[nk - 1].src_end;
  bool ascii = true;
  for (size_t i = 0; i < read && ascii; i++) ascii = (unsigned char)p[i] < 0x80;
  const char *exact = key;
  const BnUnit *xu = ku;
  char exact_buf[kFoldBytes];
  BnUnit exact_units[kMaxUnits];
  nx = nk;
  if (!ascii) {
    bn_fold(p, m, false, exact_buf, sizeof exact_buf, exact_units, max_units, &nx, true);
    exact = exact_buf;
    xu = exact_units;
  }
  size_t units = nk < nx ? nk : nx;

  int rank[kMaxLangs];
  language_ranks(lang_order, nlang, rank);

  for (size_t u = units; u-- > 0;) {
    size_t key_len = ku[u].out_end;
    if (key_len == 0 || key[key_len - 1] == ' ') continue;
    // The last code point that gave output decides whether the name ends in a digit.
    size_t last = u;
    while (last > 0 && ku[last].out_end == ku[last - 1].out_end) last--;
    size_t end = fits_at(p, m, ku[u].src_end, is_digit(ku[last].cp), skip > 0);
    if (end == 0) continue;

    uint32_t first = 0, stop = 0;
    if (!find_key(key, key_len, &first, &stop)) continue;

    // The first language in that order that has the key decides.
    int best = -1;
    for (uint32_t i = first; i < stop; i++) {
      int lang = BN_ENTRIES[i].lang;
      if (lang < kMaxLangs && rank[lang] >= 0 && (best < 0 || rank[lang] < rank[best])) best = lang;
    }
    if (best >= 0) {
      int r = resolve_language(best, first, stop, exact, xu[u].out_end, out);
      out->len = skip + end;
      if (r == 1) out->key_first = first, out->key_stop = stop;
      return r;
    }
  }
  out->ncandidates = 0;
  return 0;
}

int reader_match_local(const char *s, size_t n, const ReaderLangs *prefs, const BookHit *english,
                       BookHit *out) {
  int order[kMaxLangs];
  int count = 0;
  int english_at = -1;  // where English stands among the readers' languages
  for (int i = 0; prefs && prefs->ids && i < prefs->count && count < kMaxLangs; i++) {
    int lang = booknames_lang_of_catalogue(prefs->ids[i]);
    if (lang < 0) continue;
    if (lang == english_lang() && english_at < 0) english_at = count;
    order[count++] = lang;
  }
  if (english_at < 0) english_at = count;

  BookNameHit hit;
  int r = booknames_match(s, n, order, count, &hit);
  bool local = false;
  if (r != 0) {
    if (english->book == 0 || hit.len > english->length) {
      local = true;
    } else if (hit.len == english->length && hit.lang != english_lang()) {
      // At equal length a language read before English decides; English
      // (the reader's own names first) decides before the others.
      for (int i = 0; i < english_at && !local; i++) local = order[i] == hit.lang;
    }
  }
  // The reader's own English name, where it is the same name of the same
  // book, counts as English beside the data's languages.
  const bool same = r == 1 && english->book == hit.book && english->length == hit.len;
  if (!local) {
    if (english->book == 0) return 0;
    *out = *english;
    out->ncandidates = 0;
    out->lang = english_lang();
    out->english = 1;
    out->key_first = same ? hit.key_first : 0;
    out->key_stop = same ? hit.key_stop : 0;
    return 1;
  }
  memset(out, 0, sizeof *out);
  out->book = hit.book;
  out->length = hit.len;
  out->lang = hit.lang;
  out->english = same;
  out->key_first = hit.key_first;
  out->key_stop = hit.key_stop;
  for (int i = 0; i < hit.ncandidates && i < READER_MAX_CANDIDATES; i++)
    out->candidates[out->ncandidates++] = hit.candidates[i];
  return r;
}

int booknames_nearest(const char *s, size_t n, const int *lang_order, int nlang, int *books,
                      int max, int *lang) {
  *lang = english_lang();
  char folded[kFoldBytes];
  size_t flen = bn_fold(s, n, true, folded, sizeof folded, nullptr, 0, nullptr);
  uint32_t q[ORVO_EDIT_DISTANCE_MAX_UNITS];
  size_t qn = code_points(folded, flen, q, ORVO_EDIT_DISTANCE_MAX_UNITS);
  while (qn && q[qn - 1] == ' ') qn--;
  if (qn == 0 || max <= 0) return 0;
  // A slip or two, never most of what was typed.
  const size_t limit = qn <= 3 ? 1 : qn <= 6 ? 2 : 3;
  const bool numbered = uni_digit_value((int32_t)q[0]) >= 0;
  int rank[kMaxLangs];
  language_ranks(lang_order, nlang, rank);

  // The best rank of a form at the best distance, per book.
  int book_rank[BN_BOOK_SLOTS];
  for (int b = 0; b < BN_BOOK_SLOTS; b++) book_rank[b] = -1;
  size_t best = limit + 1;
  int best_lang = -1;
  for (uint32_t i = 0; i < BN_ENTRY_COUNT; i++) {
    const BnEntry &e = BN_ENTRIES[i];
    uint32_t k[ORVO_EDIT_DISTANCE_MAX_UNITS];
    size_t kn = code_points(BN_POOL + e.key, e.key_len, k, ORVO_EDIT_DISTANCE_MAX_UNITS);
    // A numbered book's name is near only a name typed with a number.
    if (kn == 0 || (uni_digit_value((int32_t)k[0]) >= 0) != numbered) continue;
    size_t d = orvo_edit_distance(q, qn, k, kn, best);
    if (d > best || d > limit) continue;
    int r = e.lang < kMaxLangs && rank[e.lang] >= 0 ? rank[e.lang] : kMaxLangs;
    if (d < best) {
      best = d;
      best_lang = -1;
      for (int b = 0; b < BN_BOOK_SLOTS; b++) book_rank[b] = -1;
    }
    if (best_lang < 0 || r < rank[best_lang]) best_lang = e.lang;
    auto note = [&](int b) {
      if (b > 0 && b < BN_BOOK_SLOTS && (book_rank[b] < 0 || r < book_rank[b])) book_rank[b] = r;
    };
    if (e.book) note(e.book);
    for (int a = 0; !e.book && a < BN_AMBIG_WIDTH && BN_AMBIG[e.ambig][a]; a++)
      note(BN_AMBIG[e.ambig][a]);
  }
  if (best > limit) return 0;
  *lang = best_lang;
  // The books of the readers' languages first, then in book order.
  int count = 0;
  for (int r = 0; r <= kMaxLangs && count < max; r++)
    for (int b = 1; b < BN_BOOK_SLOTS && count < max; b++)
      if (book_rank[b] == r) books[count++] = b;
  for (int i = 1; i < count; i++)
    for (int j = i; j > 0 && books[j - 1] > books[j]; j--) {
      int t = books[j];
      books[j] = books[j - 1];
      books[j - 1] = t;
    }
  return count;
}

const char *booknames_local_name(int lang, int book) {
  if (lang < 0 || lang >= BN_LANG_COUNT || book < 1 || book >= BN_BOOK_SLOTS) return nullptr;
  uint32_t off = BN_NAMES[lang][book];
  return off ? BN_POOL + off : nullptr;
}

int booknames_lang_of_catalogue(const char *lang_field) {
  if (!lang_field) return -1;
  for (int i = 0; i < BN_LANG_COUNT; i++)
    if (strcmp(BN_LANG_CODES[i], lang_field) == 0) return i;
  return -1;
}

const char *booknames_lang_code(int lang) {
  return lang >= 0 && lang < BN_LANG_COUNT ? BN_LANG_CODES[lang] : "";
}

int booknames_lang_count(void) { return BN_LANG_COUNT; }
