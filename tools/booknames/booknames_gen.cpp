// Build-time generator of the reader's book-name table.
//
//   orvo-bible-booknames-gen --names names.tsv --ambiguous ambiguous.tsv --out table.c
//
// Reads the book-name data (one row per language, book, form and kind; forms
// ambiguous within a language listed apart), adds the reader's few extra
// forms (reader/booknames_extra.cpp) and writes a C source holding
// every form folded for matching (see reader/booknames_norm.h), sorted for
// binary search, and the display name of each book in each language.
// Exits 1 with "file:line: reason" on malformed data.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <utf8proc.h>

#include "booknames_extra.h"
#include "booknames_norm.h"
#include "booknames_table.h"

namespace {

struct Entry {
  std::string key, exact;
  int lang, book, ambig;
};

[[noreturn]] void die(const std::string &where, const std::string &why) {
  fprintf(stderr, "%s: %s\n", where.c_str(), why.c_str());
  exit(1);
}

std::vector<std::vector<std::string>> read_tsv(const char *path, size_t columns) {
  FILE *f = fopen(path, "rb");
  if (!f) die(path, "cannot open");
  std::vector<std::vector<std::string>> rows;
  std::string line;
  int number = 0;
  int c;
  bool more = true;
  while (more) {
    line.clear();
    while ((c = fgetc(f)) != EOF && c != '\n') line.push_back((char)c);
    more = c != EOF;
    if (line.empty() && !more) break;
    number++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string where = std::string(path) + ":" + std::to_string(number);
    if (utf8proc_decompose((const utf8proc_uint8_t *)line.data(), (utf8proc_ssize_t)line.size(),
                           nullptr, 0, (utf8proc_option_t)0) < 0)
      die(where, "invalid UTF-8");
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
      size_t tab = line.find('\t', start);
      fields.push_back(
          line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (fields.size() != columns)
      die(where, "expected " + std::to_string(columns) + " tab-separated fields");
    if (number == 1) continue;  // header
    for (auto &fld : fields)
      if (fld.empty()) die(where, "empty field");
    fields.push_back(where);
    rows.push_back(fields);
  }
  fclose(f);
  if (rows.empty()) die(path, "no rows");
  return rows;
}

int book_number(const std::string &s, const std::string &where) {
  char *end = nullptr;
  long v = strtol(s.c_str(), &end, 10);
  if (*end || v < 1 || v >= BN_BOOK_SLOTS) die(where, "book number out of range: " + s);
  return (int)v;
}

std::string fold(const std::string &form, bool strip, const std::string &where) {
  char buf[2048];
  size_t nunits = 0;
  BnUnit units[512];
  size_t n = bn_fold(form.data(), form.size(), strip, buf, sizeof buf, units, 512, &nunits);
  if (nunits == 0 || units[nunits - 1].src_end != form.size()) die(where, "form too long: " + form);
  return std::string(buf, n);
}

size_t codepoints(const std::string &s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Greek data written with medial sigma throughout ("Γενεσισ"): show a sigma
// that ends a word as final sigma.
std::string final_sigma(const std::string &s) {
  std::vector<utf8proc_int32_t> cps;
  for (size_t pos = 0; pos < s.size();) {
    utf8proc_int32_t c;
    utf8proc_ssize_t len = utf8proc_iterate((const utf8proc_uint8_t *)s.data() + pos,
                                            (utf8proc_ssize_t)(s.size() - pos), &c);
    pos += (size_t)len;
    cps.push_back(c);
  }
  std::string out;
  for (size_t i = 0; i < cps.size(); i++) {
    utf8proc_int32_t c = cps[i];
    if (c == 0x03C3 && i > 0 && bn_is_word_char(cps[i - 1]) &&
        (i + 1 == cps.size() || !bn_is_word_char(cps[i + 1])))
      c = 0x03C2;
    uint8_t b[4];
    out.append((const char *)b, (size_t)utf8proc_encode_char(c, b));
  }
  return out;
}

void write_string(FILE *f, const std::string &s) {
  fputc('"', f);
  for (unsigned char c : s) {
    if (c == '"' || c == '\\')
      fprintf(f, "\\%c", c);
    else if (c < 0x20 || c >= 0x7F)
      fprintf(f, "\\%03o", c);
    else
      fputc(c, f);
  }
  fputc('"', f);
}

}  // namespace

int main(int argc, char **argv) {
  const char *names_path = nullptr, *ambig_path = nullptr, *out_path = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!strcmp(argv[i], "--names"))
      names_path = argv[i + 1];
    else if (!strcmp(argv[i], "--ambiguous"))
      ambig_path = argv[i + 1];
    else if (!strcmp(argv[i], "--out"))
      out_path = argv[i + 1];
  }
  if (!names_path || !ambig_path || !out_path) {
    fprintf(stderr, "usage: %s --names names.tsv --ambiguous ambiguous.tsv --out table.c\n",
            argv[0]);
    return 2;
  }

  std::vector<std::string> langs;
  auto lang_index = [&](const std::string &code, const std::string &where, bool add) {
    for (size_t i = 0; i < langs.size(); i++)
      if (langs[i] == code) return (int)i;
    if (!add) die(where, "language not in the names: " + code);
    if (code.size() != 3 ||
        !std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      die(where, "language is not a three-letter code: " + code);
    langs.push_back(code);
    if (langs.size() > 255) die(where, "too many languages");
    return (int)langs.size() - 1;
  };

  std::vector<Entry> entries;
  std::map<std::pair<int, int>, std::string> names;
  size_t longest = 0;
  for (auto &r : read_tsv(names_path, 4)) {
    const std::string &where = r[4];
    int lang = lang_index(r[0], where, true);
    int book = book_number(r[1], where);
    const std::string &form = r[2], &kind = r[3];
    if (kind != "name" && kind != "alt" && kind != "abbr") die(where, "unknown kind: " + kind);
    // A name never holds ':' or ';': the reader reads those as separators.
    if (form.find_first_of(":;") != std::string::npos) {
      if (kind == "name") die(where, "a name with ':' or ';': " + form);
      continue;
    }
    if (kind == "name") {
      if (names.count({lang, book})) die(where, "second name for the book");
      names[{lang, book}] = r[0] == "ell" ? final_sigma(form) : form;
    }
    entries.push_back({fold(form, true, where), fold(form, false, where), lang, book, 0});
    longest = std::max(longest, codepoints(form));
  }

  // The reader's extra forms, each one the data lacks in its language (a
  // language the data does not have gets none).
  for (size_t i = 0; i < BN_EXTRA_FORM_COUNT; i++) {
    const BnExtraForm &x = BN_EXTRA_FORMS[i];
    const std::string where = "booknames_extra.cpp: " + std::string(x.lang) + " " + x.form;
    if (std::find(langs.begin(), langs.end(), std::string(x.lang)) == langs.end()) continue;
    int lang = lang_index(x.lang, where, false);
    if (x.book < 1 || x.book >= BN_BOOK_SLOTS) die(where, "book number out of range");
    std::string key = fold(x.form, true, where);
    for (const Entry &e : entries)
      if (e.lang == lang && e.key == key) die(where, "the data already has this form");
    entries.push_back({key, fold(x.form, false, where), lang, x.book, 0});
    longest = std::max(longest, codepoints(x.form));
  }

  std::vector<std::vector<int>> ambig;
  for (auto &r : read_tsv(ambig_path, 4)) {
    const std::string &where = r[4];
    int lang = lang_index(r[0], where, false);
    std::vector<int> books;
    size_t start = 0;
    while (start < r[2].size()) {
      size_t sp = r[2].find(' ', start);
      if (sp == std::string::npos) sp = r[2].size();
      books.push_back(book_number(r[2].substr(start, sp - start), where));
      start = sp + 1;
    }
    if (books.size() < 2 || books.size() >= BN_AMBIG_WIDTH) die(where, "expected 2 to 7 books");
    ambig.push_back(books);
    if (ambig.size() > 255) die(where, "too many ambiguous forms");
    entries.push_back(
        {fold(r[1], true, where), fold(r[1], false, where), lang, 0, (int)ambig.size() - 1});
    longest = std::max(longest, codepoints(r[1]));
  }

  // Forms that fold alike within a book are one entry.
  std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
    return std::tie(a.key, a.lang, a.book, a.exact, a.ambig) <
           std::tie(b.key, b.lang, b.book, b.exact, b.ambig);
  });
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const Entry &a, const Entry &b) {
                              return a.key == b.key && a.lang == b.lang && a.book == b.book &&
                                     a.exact == b.exact && a.ambig == b.ambig;
                            }),
                entries.end());

  // String pool: offset 0 is the empty string; equal strings are stored once.
  std::string pool(1, '\0');
  std::map<std::string, uint32_t> offsets;
  auto intern = [&](const std::string &s) {
    auto it = offsets.find(s);
    if (it != offsets.end()) return it->second;
    uint32_t off = (uint32_t)pool.size();
    pool += s;
    pool.push_back('\0');
    offsets[s] = off;
    return off;
  };

  FILE *f = fopen(out_path, "wb");
  if (!f) die(out_path, "cannot write");
  fprintf(
      f,
      "/* Generated from the book-name data; do not edit. */\n#include \"booknames_table.h\"\n\n");
  // BN_POOL is one string literal longer than ISO C's minimum limit
  // (-Wpedantic's -Woverlength-strings); the compilers take it.
  fprintf(f, "#pragma GCC diagnostic ignored \"-Woverlength-strings\"\n\n");
  std::vector<std::tuple<uint32_t, uint32_t, size_t, size_t>> refs;
  for (auto &e : entries)
    refs.emplace_back(intern(e.key), intern(e.exact), e.key.size(), e.exact.size());
  std::vector<std::vector<uint32_t>> name_refs(langs.size(),
                                               std::vector<uint32_t>(BN_BOOK_SLOTS, 0));
  for (auto &[lb, name] : names) name_refs[(size_t)lb.first][(size_t)lb.second] = intern(name);

  fprintf(f, "const BnEntry BN_ENTRIES[] = {\n");
  for (size_t i = 0; i < entries.size(); i++) {
    auto [k, x, kl, xl] = refs[i];
    if (kl > 0xFFFF || xl > 0xFFFF) die(out_path, "form too long");
    fprintf(f, "  {%u, %u, %zu, %zu, %d, %d, %d, 0},\n", k, x, kl, xl, entries[i].lang,
            entries[i].book, entries[i].ambig);
  }
  fprintf(f, "};\nconst uint32_t BN_ENTRY_COUNT = %zu;\n\n", entries.size());

  // Where the keys of each first byte begin (the entries are sorted by key).
  fprintf(f, "const uint32_t BN_FIRST_BYTE[257] = {");
  size_t e = 0;
  for (int byte = 0; byte <= 256; byte++) {
    while (e < entries.size() && (unsigned char)entries[e].key[0] < byte) e++;
    fprintf(f, "%s%s%zu", byte ? "," : "", byte % 16 ? " " : "\n  ",
            byte == 256 ? entries.size() : e);
  }
  fprintf(f, "};\n\n");

  fprintf(f, "const uint8_t BN_AMBIG[][BN_AMBIG_WIDTH] = {\n");
  if (ambig.empty()) fprintf(f, "  {0},\n");
  for (auto &books : ambig) {
    fprintf(f, "  {");
    for (int b : books) fprintf(f, "%d, ", b);
    fprintf(f, "0},\n");
  }
  fprintf(f, "};\n\nconst char BN_LANG_CODES[][4] = {");
  for (auto &l : langs) fprintf(f, "\"%s\", ", l.c_str());
  fprintf(f, "};\nconst int BN_LANG_COUNT = %zu;\n\n", langs.size());

  fprintf(f, "const uint32_t BN_NAMES[][BN_BOOK_SLOTS] = {\n");
  for (auto &row : name_refs) {
    fprintf(f, "  {");
    for (uint32_t off : row) fprintf(f, "%u,", off);
    fprintf(f, "},\n");
  }
  fprintf(f, "};\n\nconst uint32_t BN_MAX_KEY_CODEPOINTS = %zu;\n\n", longest);

  fprintf(f, "const char BN_POOL[] =\n");
  size_t start = 0;
  while (start < pool.size()) {
    size_t len = std::min<size_t>(pool.size() - start, 96);
    fprintf(f, "  ");
    write_string(f, pool.substr(start, len));
    fprintf(f, "\n");
    start += len;
  }
  fprintf(f, ";\n");
  if (fclose(f) != 0) die(out_path, "cannot write");
  return 0;
}
