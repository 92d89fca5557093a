// Book names in the readers' own languages (see booknames.h).
#include "booknames.h"

#include <string.h>

#include <string>
#include <vector>

#include <utf8proc.h>

#include "booknames_norm.h"
#include "booknames_table.h"

namespace {

constexpr size_t kMaxUnits = 160;
constexpr size_t kFoldBytes = kMaxUnits * 16;
constexpr int kMaxLangs = 64;

// The caller's English forms folded once per thread and table (heap-held,
// freed when the thread ends).
struct EnglishForm {
  std::string key, exact;
  int book;
};
struct EnglishCache {
  const BookNameForm *forms = nullptr;
  int count = 0;
  std::vector<EnglishForm> folded;
};
thread_local EnglishCache t_english;

const EnglishCache &fold_english(const BookNameForm *forms, int n) {
  EnglishCache &c = t_english;
  if (c.forms == forms && c.count == n) return c;
  c.folded.clear();
  for (int i = 0; i < n; i++) {
    const char *f = forms[i].form;
    size_t len = f ? strlen(f) : 0;
    if (len == 0 || forms[i].book < 1 || forms[i].book >= BN_BOOK_SLOTS) continue;
    char key[256], exact[256];
    BnUnit u[64];
    size_t units = 0;
    size_t kl = bn_fold(f, len, true, key, sizeof key, nullptr, 0, nullptr);
    size_t xl = bn_fold(f, len, false, exact, sizeof exact, u, 64, &units);
    if (units == 0 || u[units - 1].src_end != len) continue;
    try {
      c.folded.push_back({std::string(key, kl), std::string(exact, xl), forms[i].book});
    } catch (...) {
      break;  // out of memory: match with the forms folded so far
    }
  }
  c.forms = forms;
  c.count = n;
  return c;
}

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
  uint32_t lo = 0, hi = BN_ENTRY_COUNT;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (compare_key(BN_ENTRIES[mid], key, len) < 0) lo = mid + 1;
    else hi = mid;
  }
  uint32_t end = lo;
  while (end < BN_ENTRY_COUNT && compare_key(BN_ENTRIES[end], key, len) == 0) end++;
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

// Where a name ending at byte `end` of s ends, with a trailing '.', or 0 if
// it does not end at a word boundary there.
size_t fits_at(const char *s, size_t n, size_t end, bool ends_in_digit) {
  size_t l;
  int32_t next = code_point_at(s, n, end, &l);
  if (next == '.') {
    size_t l2;
    int32_t after = code_point_at(s, n, end + 1, &l2);
    if (after < 0 || !bn_is_word_char(after)) return end + 1;
  }
  if (next == -1) return end;
  if (next == -2 || bn_is_word_char(next)) return 0;
  if (ends_in_digit && is_digit(next)) return 0;
  return end;
}

void add_candidate(BookNameHit *out, int book) {
  for (int i = 0; i < out->ncandidates; i++)
    if (out->candidates[i] == book) return;
  if (out->ncandidates < BOOKNAMES_MAX_CANDIDATES) out->candidates[out->ncandidates++] = book;
}

// Resolves the forms of one language that share the key; returns 1 for one
// book, 2 for several (candidates in out), 0 when the language has none.
int resolve_language(int lang, uint32_t first, uint32_t last, const char *exact, size_t exact_len,
                     const EnglishCache *english, const char *key, size_t key_len, BookNameHit *out) {
  out->ncandidates = 0;
  if (english && lang == english_lang()) {
    bool any = false, any_exact = false;
    for (const EnglishForm &f : english->folded) {
      if (f.key.size() != key_len || memcmp(f.key.data(), key, key_len) != 0) continue;
      bool ex = f.exact.size() == exact_len && memcmp(f.exact.data(), exact, exact_len) == 0;
      if (ex && !any_exact) out->ncandidates = 0;
      if (ex || !any_exact) add_candidate(out, f.book);
      any = true;
      any_exact = any_exact || ex;
    }
    if (any) goto done;
  }
  {
    bool any = false, any_exact = false;
    for (uint32_t pass = 0; pass < 2; pass++) {
      for (uint32_t i = first; i < last; i++) {
        const BnEntry &e = BN_ENTRIES[i];
        if (e.lang != lang) continue;
        bool ex = e.exact_len == exact_len && memcmp(BN_POOL + e.exact, exact, exact_len) == 0;
        if (pass == 0) {
          any = true;
          any_exact = any_exact || ex;
          continue;
        }
        if (any_exact && !ex) continue;
        if (e.book) add_candidate(out, e.book);
        else
          for (int k = 0; k < BN_AMBIG_WIDTH && BN_AMBIG[e.ambig][k]; k++) add_candidate(out, BN_AMBIG[e.ambig][k]);
      }
      if (!any) return 0;
    }
  }
done:
  out->lang = lang;
  if (out->ncandidates == 1) {
    out->book = out->candidates[0];
    out->ncandidates = 0;
    return 1;
  }
  return 2;
}

}  // namespace

int booknames_match(const char *s, size_t n, const int *lang_order, int nlang,
                    const BookNameForm *english, int n_english, BookNameHit *out) {
  memset(out, 0, sizeof *out);
  out->lang = -1;
  if (!s) return 0;

  // A Chinese title may stand in 《 》.
  static const char kOpen[] = "\xE3\x80\x8A", kClose[] = "\xE3\x80\x8B";
  size_t skip = n >= 3 && memcmp(s, kOpen, 3) == 0 ? 3 : 0;
  const char *p = s + skip;
  size_t m = n - skip;

  size_t max_units = BN_MAX_KEY_CODEPOINTS + 16;
  if (max_units > kMaxUnits) max_units = kMaxUnits;
  char key[kFoldBytes], exact[kFoldBytes];
  BnUnit ku[kMaxUnits], xu[kMaxUnits];
  size_t nk = 0, nx = 0;
  bn_fold(p, m, true, key, sizeof key, ku, max_units, &nk);
  bn_fold(p, m, false, exact, sizeof exact, xu, max_units, &nx);
  size_t units = nk < nx ? nk : nx;

  // Languages in the order they decide.
  int order[kMaxLangs];
  int count = 0;
  bool seen[kMaxLangs] = {};
  auto push = [&](int lang) {
    if (lang >= 0 && lang < BN_LANG_COUNT && lang < kMaxLangs && !seen[lang]) {
      seen[lang] = true;
      order[count++] = lang;
    }
  };
  for (int i = 0; lang_order && i < nlang; i++) push(lang_order[i]);
  push(english_lang());
  for (int lang = 0; lang < BN_LANG_COUNT; lang++) push(lang);

  const EnglishCache *eng = english && n_english > 0 ? &fold_english(english, n_english) : nullptr;

  for (size_t u = units; u-- > 0;) {
    size_t key_len = ku[u].out_end;
    if (key_len == 0 || key[key_len - 1] == ' ') continue;
    // The last code point that gave output decides whether the name ends in a digit.
    size_t last = u;
    while (last > 0 && ku[last].out_end == ku[last - 1].out_end) last--;
    size_t end = fits_at(p, m, ku[u].src_end, is_digit(ku[last].cp));
    if (end == 0) continue;

    uint32_t first = 0, stop = 0;
    bool in_data = find_key(key, key_len, &first, &stop);
    bool in_english = false;
    for (size_t i = 0; eng && i < eng->folded.size() && !in_english; i++)
      in_english = eng->folded[i].key.size() == key_len && memcmp(eng->folded[i].key.data(), key, key_len) == 0;
    if (!in_data && !in_english) continue;

    for (int i = 0; i < count; i++) {
      int r = resolve_language(order[i], first, stop, exact, xu[u].out_end, eng, key, key_len, out);
      if (r == 0) continue;
      if (skip && m - end >= 3 && memcmp(p + end, kClose, 3) == 0) end += 3;
      out->len = skip + end;
      return r;
    }
  }
  out->ncandidates = 0;
  return 0;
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
