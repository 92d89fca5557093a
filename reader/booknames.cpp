// Book names in the readers' own languages (see booknames.h).
#include "booknames.h"

#include <string.h>

#include <utf8proc.h>

#include "booknames_norm.h"
#include "booknames_table.h"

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
    if (compare_key(BN_ENTRIES[mid], key, len) < 0) lo = mid + 1;
    else hi = mid;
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
  utf8proc_ssize_t l = utf8proc_iterate((const utf8proc_uint8_t *)s + pos, (utf8proc_ssize_t)(n - pos), &c);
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
    any_exact = any_exact || (e.exact_len == exact_len && memcmp(BN_POOL + e.exact, exact, exact_len) == 0);
  }
  if (!any) return 0;
  for (uint32_t i = first; i < last; i++) {
    const BnEntry &e = BN_ENTRIES[i];
    if (e.lang != lang) continue;
    bool ex = e.exact_len == exact_len && memcmp(BN_POOL + e.exact, exact, exact_len) == 0;
    if (any_exact && !ex) continue;
    if (e.book) add_candidate(out, e.book);
    else
      for (int k = 0; k < BN_AMBIG_WIDTH && BN_AMBIG[e.ambig][k]; k++) add_candidate(out, BN_AMBIG[e.ambig][k]);
  }
  out->lang = lang;
  if (out->ncandidates == 1) {
    out->book = out->candidates[0];
    out->ncandidates = 0;
    return 1;
  }
  return 2;
}

}  // namespace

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

  // The rank of each language in the order they decide: the readers'
  // languages, English, then the others in the data's order.
  int rank[kMaxLangs];
  for (int lang = 0; lang < kMaxLangs; lang++) rank[lang] = -1;
  int count = 0;
  auto push = [&](int lang) {
    if (lang >= 0 && lang < BN_LANG_COUNT && lang < kMaxLangs && rank[lang] < 0) rank[lang] = count++;
  };
  for (int i = 0; lang_order && i < nlang; i++) push(lang_order[i]);
  push(english_lang());
  for (int lang = 0; lang < BN_LANG_COUNT; lang++) push(lang);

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
  if (!local) {
    if (english->book == 0) return 0;
    *out = *english;
    out->ncandidates = 0;
    return 1;
  }
  memset(out, 0, sizeof *out);
  out->book = hit.book;
  out->length = hit.len;
  for (int i = 0; i < hit.ncandidates && i < READER_MAX_CANDIDATES; i++)
    out->candidates[out->ncandidates++] = hit.candidates[i];
  return r;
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
