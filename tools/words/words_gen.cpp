// Build-time generator of the reader's original-language word tables.
//
//   orvo-bible-words-gen --words DIR --texts DIR --out table.cpp
//
// Reads the four word lists and the Strong's dictionary of DIR (the .tsv.gz
// files its README describes) and the wlc, bhs and byz texts of the texts
// folder, and writes a C++ source holding the tables laid out as
// reader/words_table.h describes: one blob written as a string literal, and
// the table of its offsets. Verses whose words differ from the library's
// text (compared by consonants in Hebrew, letter for letter in Greek) are
// listed, so that the reader says so instead of pairing the wrong words.
// Exits 1 with "file:line: reason" on malformed data.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "gen_lines.h"
#include "words_table.h"

namespace {

// a + b + c, built by appending (g++ 12's -O3 -Wrestrict misreads "x" + string).
std::string text(const char *a, const std::string &b, const char *c = "") {
  std::string s(a);
  s.append(b).append(c);
  return s;
}

long number_of(const std::string &s, const std::string &where, long lo, long hi) {
  if (s.empty() || s.size() > 6) gen_die(where, text("expected a number, not \"", s, "\""));
  for (char ch : s)
    if (ch < '0' || ch > '9') gen_die(where, text("expected a number, not \"", s, "\""));
  const long n = strtol(s.c_str(), nullptr, 10);
  if (n < lo || n > hi) gen_die(where, text("number out of range: ", s));
  return n;
}

// The code points of UTF-8 text (the data is valid UTF-8; a bad byte dies).
std::vector<uint32_t> code_points(const std::string &s, const std::string &where) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = (unsigned char)s[i];
    uint32_t cp;
    int n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      n = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      n = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      n = 4;
    } else {
      gen_die(where, "not UTF-8");
    }
    if (i + (size_t)n > s.size()) gen_die(where, "not UTF-8");
    for (int k = 1; k < n; k++) {
      if (((unsigned char)s[i + k] & 0xC0) != 0x80) gen_die(where, "not UTF-8");
      cp = cp << 6 | ((unsigned char)s[i + k] & 0x3F);
    }
    out.push_back(cp);
    i += (size_t)n;
  }
  return out;
}

// Hebrew as the pool writes it: one byte a character (words_table.h).
std::string hebrew_code(const std::string &s, const std::string &where) {
  std::string out;
  for (uint32_t cp : code_points(s, where)) {
    if (cp < 0x80)
      out += (char)cp;
    else if (cp >= 0x0591 && cp <= 0x05FF)
      out += (char)(cp - 0x0590 + 0x80);
    else
      gen_die(where, text("a character the Hebrew coding cannot hold: U+", std::to_string(cp)));
  }
  return out;
}

// The consonants of Hebrew text (U+05D0..U+05EA), as code points.
std::vector<uint32_t> consonants(const std::string &s, const std::string &where) {
  std::vector<uint32_t> out;
  for (uint32_t cp : code_points(s, where))
    if (cp >= 0x05D0 && cp <= 0x05EA) out.push_back(cp);
  return out;
}

struct Pool {
  std::string bytes;
  std::unordered_map<std::string, uint32_t> at;
  uint32_t add(const std::string &s) {
    auto it = at.find(s);
    if (it != at.end()) return it->second;
    const uint32_t off = (uint32_t)bytes.size();
    bytes += s;
    bytes += '\0';
    at.emplace(s, off);
    return off;
  }
};

// Lemmas and morphology codes: indexes into a table of pool offsets.
struct Strings {
  std::vector<uint32_t> offsets;
  std::unordered_map<std::string, uint16_t> at;
  uint16_t add(Pool &pool, const std::string &s) {
    auto it = at.find(s);
    if (it != at.end()) return it->second;
    if (offsets.size() >= 65535) gen_die("strings", "more than 65,535 lemmas and codes");
    const uint16_t i = (uint16_t)offsets.size();
    offsets.push_back(pool.add(s));
    at.emplace(s, i);
    return i;
  }
};

typedef std::tuple<std::string, std::string, std::string, int, int> FormKey;

struct Forms {
  std::map<FormKey, uint32_t> index;
  std::vector<WordForm> items;
  uint32_t add(Pool &pool, Strings &strings, const FormKey &k) {
    auto it = index.find(k);
    if (it != index.end()) return it->second;
    WordForm f{};
    f.text = pool.add(std::get<0>(k));
    f.lemma = strings.add(pool, std::get<1>(k));
    f.morph = strings.add(pool, std::get<2>(k));
    f.strongs = (uint16_t)std::get<3>(k);
    f.kind = (uint8_t)std::get<4>(k);
    f.multi = std::get<1>(k).find_first_of("+|") != std::string::npos && std::get<1>(k)[0] == 'G';
    const uint32_t i = (uint32_t)items.size();
    items.push_back(f);
    index.emplace(k, i);
    return i;
  }
};

struct List {
  std::vector<uint32_t> verse_ref, verse_word, word_form;
  std::vector<uint8_t> verse_len;
  std::vector<std::vector<int>> word_numbers;         // every Strong's number of each word
  std::vector<std::vector<std::string>> verse_words;  // for the comparison with a text
  std::vector<uint32_t> verse_start;                  // first word of each verse in word_form
  std::vector<uint16_t> differs, differs_bhs;
};

// Adds a word of verse ref to l (words come in verse order).
void add_word(List &l, uint32_t ref, uint32_t form, std::vector<int> numbers,
              const std::string &surface, const std::string &where) {
  if (l.verse_ref.empty() || l.verse_ref.back() != ref) {
    if (!l.verse_ref.empty() && l.verse_ref.back() > ref) gen_die(where, "verses out of order");
    l.verse_ref.push_back(ref);
    l.verse_start.push_back((uint32_t)l.word_form.size());
    l.verse_words.emplace_back();
  }
  l.word_form.push_back(form);
  l.word_numbers.push_back(std::move(numbers));
  l.verse_words.back().push_back(surface);
}

uint32_t ref_of(const std::vector<std::string> &f, const std::string &where, bool greek) {
  const long book = number_of(f[0], where, greek ? 40 : 1, greek ? 66 : 39);
  const long chapter = number_of(f[1], where, 1, 255);
  const long verse = number_of(f[2], where, 1, 255);
  return words_ref_pack((int)book, (int)chapter, (int)verse);
}

// "G686+G1065", "G1093|G1093" -> the distinct numbers, in order.
std::vector<int> greek_numbers(const std::string &field, const std::string &where) {
  std::vector<int> out;
  std::string cur;
  auto flush = [&]() {
    if (cur.size() < 2 || cur[0] != 'G')
      gen_die(where, text("bad Strong's number \"", field, "\""));
    const int n = (int)number_of(cur.substr(1), where, 1, WORDS_GREEK_MAX);
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    cur.clear();
  };
  for (char ch : field) {
    if (ch == '+' || ch == '|')
      flush();
    else
      cur += ch;
  }
  flush();
  return out;
}

// Lays the words of l's verses into a language's word array: a run of forms
// already there (an identical verse of another list) is shared.
void lay_out(List &l, std::vector<uint32_t> &words, std::map<std::vector<uint32_t>, uint32_t> &runs,
             const std::string &where) {
  for (size_t v = 0; v < l.verse_ref.size(); v++) {
    const uint32_t a = l.verse_start[v];
    const uint32_t b = v + 1 < l.verse_start.size() ? l.verse_start[v + 1]
                                                    : (uint32_t)l.word_form.size();
    if (b - a > 255) gen_die(where, "a verse of more than 255 words");
    std::vector<uint32_t> run(l.word_form.begin() + a, l.word_form.begin() + b);
    auto it = runs.find(run);
    if (it == runs.end()) {
      it = runs.emplace(run, (uint32_t)words.size()).first;
      words.insert(words.end(), run.begin(), run.end());
    }
    l.verse_word.push_back(it->second);
    l.verse_len.push_back((uint8_t)(b - a));
  }
}

// The words of a text's verses: ref -> words.
std::map<uint32_t, std::vector<std::string>> text_words(const std::string &path, bool hebrew) {
  std::map<uint32_t, std::vector<std::string>> out;
  gen_each_line(path, [&](const std::string &line, const std::string &where) {
    std::vector<std::string> f = gen_split(line, '\t');
    if (f.size() < 4) gen_die(where, "expected book, chapter, verse and text");
    const long book = number_of(f[0], where, 1, 255);
    if (hebrew ? book > 39 : (book < 40 || book > 66)) return;
    const uint32_t ref = words_ref_pack((int)book, (int)number_of(f[1], where, 1, 255),
                                        (int)number_of(f[2], where, 0, 255));
    std::string t = f[3];
    std::vector<std::string> words;
    std::string cur;
    auto flush = [&]() {
      if (!cur.empty()) words.push_back(cur);
      cur.clear();
    };
    for (size_t i = 0; i < t.size(); i++) {
      if (t[i] == ' ') {
        flush();
        continue;
      }
      if (hebrew && t.compare(i, 2, "\xD6\xBE") == 0) {  // maqaf
        flush();
        i++;
        continue;
      }
      cur += t[i];
    }
    flush();
    out[ref] = words;
  });
  return out;
}

// Lists the verses of l whose words are not the text's, word for word.
std::vector<uint16_t> compare(const List &l,
                              const std::map<uint32_t, std::vector<std::string>> &text, bool hebrew,
                              const std::string &where) {
  std::vector<uint16_t> out;
  for (size_t v = 0; v < l.verse_ref.size(); v++) {
    auto it = text.find(l.verse_ref[v]);
    if (it == text.end()) continue;  // a verse only in the list: nothing to pair
    std::vector<std::vector<uint32_t>> a, b;
    for (const std::string &w : l.verse_words[v]) a.push_back(consonants(w, where));
    for (const std::string &w : it->second) {
      if (!hebrew) continue;
      std::vector<uint32_t> c = consonants(w, where);
      // sof pasuq, paseq and the parashah letters are no words
      if (c.empty()) continue;
      if (c.size() == 1 && (c[0] == 0x05E4 || c[0] == 0x05E1) && code_points(w, where).size() == 1)
        continue;
      b.push_back(c);
    }
    const bool same = hebrew ? a == b : l.verse_words[v] == it->second;
    if (!same) out.push_back((uint16_t)v);
  }
  return out;
}

// ---- writing ---------------------------------------------------------------

struct Blob {
  std::string bytes;
  template <class T>
  uint32_t add(const std::vector<T> &v) {
    while (bytes.size() % 8) bytes += '\0';
    const uint32_t off = (uint32_t)bytes.size();
    if (!v.empty()) bytes.append((const char *)v.data(), v.size() * sizeof(T));
    return off;
  }
};

void write_literal(FILE *out, const std::string &b) {
  fprintf(out, "alignas(8) extern const unsigned char words_blob[%zu] =\n\"", b.size() + 1);
  size_t col = 0;
  for (size_t i = 0; i < b.size(); i++) {
    const unsigned char c = (unsigned char)b[i];
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?')
      col += (size_t)fprintf(out, "%c", c);
    else
      col += (size_t)fprintf(out, "\\%o", c);
    // an octal escape ends at three digits or a non-digit: start a new
    // literal before a digit that follows a short escape
    if (col >= 100 ||
        (i + 1 < b.size() && (c < 0x20 || c >= 0x7F || c == '"' || c == '\\' || c == '?') &&
         b[i + 1] >= '0' && b[i + 1] <= '7')) {
      fprintf(out, "\"\n\"");
      col = 0;
    }
  }
  fprintf(out, "\";\n");
}

}  // namespace

int main(int argc, char **argv) {
  std::string words_dir, texts_dir, out_path;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!strcmp(argv[i], "--words"))
      words_dir = argv[i + 1];
    else if (!strcmp(argv[i], "--texts"))
      texts_dir = argv[i + 1];
    else if (!strcmp(argv[i], "--out"))
      out_path = argv[i + 1];
  }
  if (words_dir.empty() || texts_dir.empty() || out_path.empty()) {
    fprintf(stderr, "usage: orvo-bible-words-gen --words DIR --texts DIR --out table.cpp\n");
    return 2;
  }
  Pool pool;
  pool.add("");  // offset 0 is the empty string

  // The dictionary.
  std::vector<WordEntry> entries;
  std::map<std::pair<int, int>, size_t> entry_of;  // (hebrew, number) -> entry
  gen_each_line(words_dir + "/strongs.tsv.gz",
                [&](const std::string &line, const std::string &where) {
                  std::vector<std::string> f = gen_split(line, '\t');
                  if (f.size() != 1 + WORDS_ENTRY_FIELDS) gen_die(where, "expected 8 fields");
                  if (f[0].size() < 2 || (f[0][0] != 'H' && f[0][0] != 'G'))
                    gen_die(where, text("bad number ", f[0]));
                  const int hebrew = f[0][0] == 'H';
                  const int n = (int)number_of(f[0].substr(1), where, 1,
                                               hebrew ? WORDS_HEBREW_MAX : WORDS_GREEK_MAX);
                  std::string joined;
                  code_points(line, where);  // the reader writes these fields into JSON as they are
                  for (int k = 1; k <= WORDS_ENTRY_FIELDS; k++) {
                    joined += f[(size_t)k];
                    if (k < WORDS_ENTRY_FIELDS) joined += '\0';
                  }
                  WordEntry e{};
                  e.fields = pool.add(joined);
                  e.number = (uint16_t)n;
                  e.hebrew = (uint8_t)hebrew;
                  if (!entry_of.emplace(std::make_pair(hebrew, n), entries.size()).second)
                    gen_die(where, text("number given twice: ", f[0]));
                  if (!entries.empty() &&
                      std::make_pair(1 - (int)entries.back().hebrew, (int)entries.back().number) >=
                          std::make_pair(1 - hebrew, n))
                    gen_die(where, "entries out of order");
                  entries.push_back(e);
                });

  Forms hebrew_forms, greek_forms;
  Strings strings;
  List lists[WORDS_LIST_COUNT];

  // Hebrew.
  gen_each_line(words_dir + "/hebrew_oshb.tsv.gz",
                [&](const std::string &line, const std::string &where) {
                  std::vector<std::string> f = gen_split(line, '\t');
                  if (f.size() != 11) gen_die(where, "expected 11 fields");
                  const uint32_t ref = ref_of(f, where, false);
                  int n = 0;
                  if (f[7] != "-") {
                    if (f[7].size() < 2 || f[7][0] != 'H')
                      gen_die(where, text("bad Strong's number ", f[7]));
                    n = (int)number_of(f[7].substr(1), where, 1, WORDS_HEBREW_MAX);
                    if (!entry_of.count({1, n}))
                      gen_die(where, text("no dictionary entry for ", f[7]));
                  }
                  code_points(f[5] + f[6], where);
                  if (f[8].size() != 1 ||
                      (f[8][0] != WORD_PLAIN && f[8][0] != WORD_KETIV && f[8][0] != WORD_QERE))
                    gen_die(where, text("bad kind ", f[8]));
                  std::string seg = f[9];
                  std::string plain;
                  for (char ch : seg)
                    if (ch != '/') plain += ch;
                  if (plain != f[4]) gen_die(where, "segmented word is not the surface");
                  const uint32_t form = hebrew_forms.add(
                      pool, strings, FormKey{hebrew_code(seg, where), f[5], f[6], n, f[8][0]});
                  std::vector<int> numbers;
                  if (n) numbers.push_back(n);
                  add_word(lists[WORDS_OSHB], ref, form, numbers, f[4], where);
                });

  // Greek.
  const char *greek_files[] = {nullptr, "greek_rp2018", "greek_tr1550", "greek_tr1894"};
  const char *greek_editions[] = {nullptr, "RP2018", "TR1550", "TR1894"};
  for (int li = WORDS_RP2018; li <= WORDS_TR1894; li++) {
    gen_each_line(words_dir + "/" + greek_files[li] + ".tsv.gz",
                  [&](const std::string &line, const std::string &where) {
                    std::vector<std::string> f = gen_split(line, '\t');
                    if (f.size() != 8) gen_die(where, "expected 8 fields");
                    if (f[7] != greek_editions[li])
                      gen_die(where, text("edition is not ", greek_editions[li]));
                    const uint32_t ref = ref_of(f, where, true);
                    code_points(line, where);
                    std::vector<int> numbers = greek_numbers(f[5], where);
                    for (int n : numbers)
                      if (!entry_of.count({0, n}))
                        gen_die(where, text("no dictionary entry for G", std::to_string(n)));
                    const uint32_t form = greek_forms.add(
                        pool, strings, FormKey{f[4], f[5], f[6], numbers[0], WORD_PLAIN});
                    add_word(lists[li], ref, form, numbers, f[4], where);
                  });
  }

  // Counts, postings, comparisons.
  for (int li = 0; li < WORDS_LIST_COUNT; li++) {
    List &l = lists[li];
    if (l.verse_ref.size() > 65535)
      gen_die(greek_files[li] ? greek_files[li] : "hebrew_oshb", "too many verses");
    for (const std::vector<int> &ns : l.word_numbers)
      for (int n : ns) {
        WordEntry &e = entries[entry_of[{li == WORDS_OSHB, n}]];
        if (e.counts[li] == UINT16_MAX)
          gen_die("counts", "a number carried by more than 65,535 words");
        e.counts[li]++;
      }
  }
  std::vector<uint32_t> hebrew_words, greek_words;
  std::map<std::vector<uint32_t>, uint32_t> hebrew_runs, greek_runs;
  lay_out(lists[WORDS_OSHB], hebrew_words, hebrew_runs, "hebrew_oshb");
  // TR1894 first, so that the lists beside it share its verses
  lay_out(lists[WORDS_TR1894], greek_words, greek_runs, "greek_tr1894");
  lay_out(lists[WORDS_TR1550], greek_words, greek_runs, "greek_tr1550");
  lay_out(lists[WORDS_RP2018], greek_words, greek_runs, "greek_rp2018");
  if (greek_forms.items.size() > 65535) gen_die("greek", "more than 65,535 forms");
  unsigned hebrew_bits = 1;
  while ((1u << hebrew_bits) < hebrew_forms.items.size()) hebrew_bits++;
  std::vector<uint8_t> hebrew_packed((hebrew_words.size() * hebrew_bits + 7) / 8 + 8, 0);
  for (size_t i = 0; i < hebrew_words.size(); i++)
    for (unsigned b = 0; b < hebrew_bits; b++)
      if ((hebrew_words[i] >> b) & 1) {
        const size_t pos = i * hebrew_bits + b;
        hebrew_packed[pos >> 3] |= (uint8_t)(1u << (pos & 7));
      }
  std::vector<uint16_t> greek16(greek_words.begin(), greek_words.end());
  lists[WORDS_OSHB].differs = compare(lists[WORDS_OSHB],
                                      text_words(texts_dir + "/wlc.tsv.gz", true), true,
                                      texts_dir + "/wlc.tsv.gz");
  lists[WORDS_OSHB].differs_bhs = compare(lists[WORDS_OSHB],
                                          text_words(texts_dir + "/bhs.tsv.gz", true), true,
                                          texts_dir + "/bhs.tsv.gz");
  lists[WORDS_RP2018].differs = compare(lists[WORDS_RP2018],
                                        text_words(texts_dir + "/byz.tsv.gz", false), false,
                                        texts_dir + "/byz.tsv.gz");

  // The blob.
  Blob blob;
  WordsTable t{};
  for (int li = 0; li < WORDS_LIST_COUNT; li++) {
    List &l = lists[li];
    WordListTable &o = t.list[li];
    o.verses = (uint32_t)l.verse_ref.size();
    o.words = (uint32_t)l.word_form.size();
    o.verse_ref = blob.add(l.verse_ref);
    o.verse_word = blob.add(l.verse_word);
    o.verse_len = blob.add(l.verse_len);
    o.differs = blob.add(l.differs);
    o.differs_count = (uint32_t)l.differs.size();
    o.differs_bhs = blob.add(l.differs_bhs);
    o.differs_bhs_count = (uint32_t)l.differs_bhs.size();
  }
  t.hebrew_words = blob.add(hebrew_packed);
  t.hebrew_word_bits = hebrew_bits;
  t.greek_words = blob.add(greek16);
  t.strings = blob.add(strings.offsets);
  t.hebrew_forms = (uint32_t)hebrew_forms.items.size();
  t.greek_forms = (uint32_t)greek_forms.items.size();
  t.hebrew_form = blob.add(hebrew_forms.items);
  t.greek_form = blob.add(greek_forms.items);
  t.entries = (uint32_t)entries.size();
  t.entry = blob.add(entries);
  std::vector<char> pool_bytes(pool.bytes.begin(), pool.bytes.end());
  t.pool = blob.add(pool_bytes);
  t.size = (uint32_t)blob.bytes.size();

  FILE *out = fopen(out_path.c_str(), "w");
  if (!out) gen_die(out_path, "cannot write");
  fprintf(out, "// Generated by orvo-bible-words-gen from %s: do not edit.\n", words_dir.c_str());
  fprintf(out, "#include \"words_table.h\"\n\n");
  write_literal(out, blob.bytes);
  fprintf(out, "\nextern const WordsTable words_table = {\n  {\n");
  for (int li = 0; li < WORDS_LIST_COUNT; li++) {
    const WordListTable &o = t.list[li];
    fprintf(out, "    {%uu, %uu, %uu, %uu, %uu, %uu, %uu, %uu, %uu},\n", o.verses, o.words,
            o.verse_ref, o.verse_word, o.verse_len, o.differs, o.differs_count, o.differs_bhs,
            o.differs_bhs_count);
  }
  fprintf(out, "  },\n  %uu, %uu, %uu, %uu, %uu, %uu, %uu, %uu, %uu, %uu, %uu, %uu};\n",
          t.hebrew_words, t.greek_words, t.hebrew_word_bits, t.hebrew_forms, t.greek_forms,
          t.hebrew_form, t.greek_form, t.strings, t.entries, t.entry, t.pool, t.size);
  if (fclose(out) != 0) gen_die(out_path, "cannot write");
  fprintf(
      stderr,
      "words: %u bytes; forms %u Hebrew, %u Greek; pool %zu; differing verses wlc %u bhs %u byz %u\n",
      t.size, t.hebrew_forms, t.greek_forms, pool.bytes.size(), t.list[0].differs_count,
      t.list[0].differs_bhs_count, t.list[1].differs_count);
  return 0;
}
