// Build-time generator of the reader's cross-reference table.
//
//   orvo-bible-xrefs-gen --kjv kjv.tsv.gz --pairs openbible.tsv.gz --out table.cpp
//
// Reads the King James text for the numbering (the verses of each chapter of
// books 1-66) and the cross-reference pairs (10 tab-separated numbers a line:
// from book, chapter, verse; target start book, chapter, verse; target end
// book, chapter, verse; net votes), and writes a C++ source holding the table
// laid out as reader/xrefs_table.h describes. Exits 1 with "file:line:
// reason" on malformed data: a field that is not a number, a book outside
// 1-66, a chapter the King James text lacks, a range that ends before it
// starts, a pair given twice.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "gen_lines.h"
#include "xrefs_table.h"

namespace {

long number_of(const std::string &s, const std::string &where) {
  if (s.empty() || s.size() > 9) gen_die(where, "expected a number, not \"" + s + "\"");
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) gen_die(where, "expected a number, not \"" + s + "\"");
  for (size_t k = i; k < s.size(); k++)
    if (s[k] < '0' || s[k] > '9') gen_die(where, "expected a number, not \"" + s + "\"");
  return strtol(s.c_str(), nullptr, 10);
}

typedef std::tuple<int, int, int> Ref;  // book, chapter, verse

struct Pair {
  Ref from, to, end;
  long votes;
  std::string where;
};

struct Coded {
  uint32_t s, t, e;
  long votes;
};

// ---- writing bits, as xrefs_table.h reads them --------------------------

struct BitWriter {
  std::vector<uint64_t> w;
  uint64_t pos = 0;
  void put(uint64_t value, unsigned n) {
    for (unsigned i = 0; i < n; i++, pos++) {
      if ((pos >> 6) >= w.size()) w.push_back(0);
      if ((value >> i) & 1) w[pos >> 6] |= UINT64_C(1) << (pos & 63);
    }
  }
  void gamma(uint64_t x) {  // x >= 1
    unsigned z = 0;
    while ((x >> (z + 1)) != 0) z++;
    put(0, z);
    put(1, 1);
    put(x & ((UINT64_C(1) << z) - 1), z);
  }
  void expg(uint64_t x, unsigned k) {
    gamma((x >> k) + 1);
    put(x & ((UINT64_C(1) << k) - 1), k);
  }
  void pad() {  // two words past the last bit, for the reader's peeks
    while (w.size() < ((pos + 63) >> 6) + 2) w.push_back(0);
  }
};

void write_words(FILE *out, const char *name, const std::vector<uint64_t> &w) {
  fprintf(out, "const uint64_t %s[%zu] = {\n", name, w.size());
  for (size_t i = 0; i < w.size(); i++)
    fprintf(out, "0x%llxu,%s", (unsigned long long)w[i], i % 8 == 7 ? "\n" : "");
  fprintf(out, "};\n");
}

template <class T>
void write_array(FILE *out, const char *type, const char *name, const std::vector<T> &v) {
  fprintf(out, "const %s %s[%zu] = {\n", type, name, v.size());
  for (size_t i = 0; i < v.size(); i++)
    fprintf(out, "%llu,%s", (unsigned long long)v[i], i % 16 == 15 ? "\n" : "");
  fprintf(out, "};\n");
}

}  // namespace

int main(int argc, char **argv) {
  const char *kjv = nullptr, *pairs_path = nullptr, *out_path = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!strcmp(argv[i], "--kjv"))
      kjv = argv[i + 1];
    else if (!strcmp(argv[i], "--pairs"))
      pairs_path = argv[i + 1];
    else if (!strcmp(argv[i], "--out"))
      out_path = argv[i + 1];
  }
  if (!kjv || !pairs_path || !out_path) {
    fprintf(stderr, "usage: %s --kjv kjv.tsv.gz --pairs pairs.tsv.gz --out table.cpp\n", argv[0]);
    return 2;
  }

  // The King James numbering: the last verse of each chapter of books 1-66.
  std::map<std::pair<int, int>, int> last;
  gen_each_line(kjv, [&](const std::string &line, const std::string &where) {
    std::vector<std::string> f = gen_split(line, '\t', 4);
    if (f.size() < 4) gen_die(where, "expected book, chapter, verse and text");
    long b = number_of(f[0], where), c = number_of(f[1], where), v = number_of(f[2], where);
    if (b < 1 || b > 66) return;
    if (c < 1 || v < 1 || c > 255 || v > 255) gen_die(where, "chapter or verse out of range");
    int &l = last[{(int)b, (int)c}];
    if (v > l) l = (int)v;
  });
  for (int b = 1; b <= 66; b++)
    if (last.lower_bound({b, 0}) == last.end() || last.lower_bound({b, 0})->first.first != b)
      gen_die(kjv, "no book " + std::to_string(b));

  // The pairs.
  std::vector<Pair> pairs;
  gen_each_line(pairs_path, [&](const std::string &line, const std::string &where) {
    std::vector<std::string> f = gen_split(line, '\t', 11);
    if (f.size() != 10) gen_die(where, "expected 10 fields, found " + std::to_string(f.size()));
    long n[10];
    for (int i = 0; i < 10; i++) n[i] = number_of(f[i], where);
    for (int i = 0; i < 9; i += 3) {
      if (n[i] < 1 || n[i] > 66) gen_die(where, "book " + f[i] + " is not one of books 1-66");
      if (!last.count({(int)n[i], (int)n[i + 1]}))
        gen_die(where, "no chapter " + f[i + 1] + " in book " + f[i] + " of the King James text");
      if (n[i + 2] < 1 || n[i + 2] > 255) gen_die(where, "verse " + f[i + 2] + " out of range");
    }
    pairs.push_back(Pair{Ref{(int)n[0], (int)n[1], (int)n[2]}, Ref{(int)n[3], (int)n[4], (int)n[5]},
                         Ref{(int)n[6], (int)n[7], (int)n[8]}, n[9], where});
  });
  if (pairs.empty()) gen_die(pairs_path, "no pairs");

  // The numbering of the table: the King James one, each chapter lengthened
  // to the last verse the data numbers in it.
  std::map<std::pair<int, int>, int> count = last;
  for (const Pair &p : pairs)
    for (const Ref &r : {p.from, p.to, p.end}) {
      int &c = count[{std::get<0>(r), std::get<1>(r)}];
      if (std::get<2>(r) > c) c = std::get<2>(r);
    }
  std::map<Ref, uint32_t> id;
  std::vector<uint16_t> chapter_first, book_chapter;
  std::vector<uint8_t> chapter_book;
  std::vector<std::pair<uint16_t, uint16_t>> past_end;
  uint32_t next = 0;
  int book = 0;
  for (const auto &[bc, n] : count) {
    while (book < bc.first) {
      book++;
      book_chapter.push_back((uint16_t)chapter_first.size());
    }
    chapter_first.push_back((uint16_t)next);
    chapter_book.push_back((uint8_t)bc.first);
    for (int v = 1; v <= n; v++) id[Ref{bc.first, bc.second, v}] = next++;
    for (int v = last[bc] + 1; v <= n; v++)
      past_end.push_back({(uint16_t)id[Ref{bc.first, bc.second, v}],
                          (uint16_t)id[Ref{bc.first, bc.second, last[bc]}]});
  }
  const uint32_t ids = next, chapters = (uint32_t)chapter_first.size();
  book_chapter.push_back((uint16_t)chapters);
  chapter_first.push_back((uint16_t)ids);
  if (ids >= (1u << XREF_ID_BITS)) gen_die(kjv, "too many verses for the table's verse index");

  std::vector<Coded> coded;
  coded.reserve(pairs.size());
  long low = 0;
  std::set<std::tuple<uint32_t, uint32_t, uint32_t>> seen;
  for (const Pair &p : pairs) {
    Coded c{id[p.from], id[p.to], id[p.end], p.votes};
    if (c.e < c.t) gen_die(p.where, "the range ends before it starts");
    if (!seen.insert({c.s, c.t, c.e}).second) gen_die(p.where, "the pair is given twice");
    low = std::min(low, c.votes);
    coded.push_back(c);
  }
  const long bias = 1 - low;
  // Strongest first, ties in canonical order of the target.
  std::sort(coded.begin(), coded.end(), [](const Coded &a, const Coded &b) {
    if (a.s != b.s) return a.s < b.s;
    if (a.votes != b.votes) return a.votes > b.votes;
    if (a.t != b.t) return a.t < b.t;
    return a.e < b.e;
  });

  // Forward lists.
  BitWriter fw;
  std::vector<uint32_t> block;
  std::vector<uint16_t> rel;
  size_t k = 0;
  for (uint32_t s = 0; s <= ids; s++) {
    if (s % XREF_BLOCK == 0) block.push_back((uint32_t)fw.pos);
    const uint64_t r = fw.pos - block.back();
    if (r > 0xffff || fw.pos > 0xffffffffu)
      gen_die(pairs_path, "a block of forward lists is too long");
    rel.push_back((uint16_t)r);
    if (s == ids) break;
    size_t first = k;
    while (k < coded.size() && coded[k].s == s) k++;
    if (k == first) continue;
    if (k - first > XREF_MOST_FROM)
      gen_die(pairs_path, "more than XREF_MOST_FROM pairs from one verse");
    fw.gamma(k - first);
    fw.gamma((uint64_t)(coded[first].votes + bias));
    for (size_t i = first; i < k; i++) {
      const Coded &c = coded[i];
      if (i > first) fw.gamma((uint64_t)(coded[i - 1].votes - c.votes + 1));
      if (i > first && coded[i - 1].votes == c.votes)
        fw.expg(c.t - coded[i - 1].t, XREF_GAP_K);
      else
        fw.put(c.t, XREF_ID_BITS);
      fw.gamma(c.e - c.t + 1);
    }
  }
  fw.pad();

  // Reverse lists: per chapter, the sources of the pairs whose target
  // touches it.
  std::vector<uint16_t> chapter_of(ids);
  for (uint32_t c = 0; c < chapters; c++)
    for (uint32_t v = chapter_first[c]; v < chapter_first[c + 1]; v++) chapter_of[v] = (uint16_t)c;
  std::vector<uint16_t> block_chapter;
  for (uint32_t v = 0; v < ids; v += XREF_BLOCK) block_chapter.push_back(chapter_of[v]);
  std::vector<std::set<uint32_t>> sources(chapters);
  for (const Coded &c : coded)
    for (uint32_t ch = chapter_of[c.t]; ch <= chapter_of[c.e]; ch++) sources[ch].insert(c.s);
  BitWriter rw;
  std::vector<uint32_t> rstart;
  for (uint32_t ch = 0; ch < chapters; ch++) {
    rstart.push_back((uint32_t)rw.pos);
    const std::set<uint32_t> &s = sources[ch];
    if (s.empty()) continue;
    rw.gamma(s.size());
    const unsigned rk = xref_rice_k(ids, (uint32_t)s.size());
    long prev = -1;
    for (uint32_t v : s) {
      rw.expg((uint64_t)((long)v - prev - 1), rk);
      prev = v;
    }
  }
  rstart.push_back((uint32_t)rw.pos);
  rw.pad();

  FILE *out = fopen(out_path, "w");
  if (!out) gen_die(out_path, "cannot write");
  fprintf(out, "// Generated by orvo-bible-xrefs-gen from %s: do not edit.\n", pairs_path);
  fprintf(out, "#include \"xrefs_table.h\"\n\nnamespace {\n");
  write_words(out, "forward", fw.w);
  write_array(out, "uint32_t", "forward_block", block);
  write_array(out, "uint16_t", "forward_rel", rel);
  write_words(out, "reverse", rw.w);
  write_array(out, "uint32_t", "reverse_start", rstart);
  write_array(out, "uint16_t", "chapter_first", chapter_first);
  write_array(out, "uint16_t", "book_chapter", book_chapter);
  write_array(out, "uint8_t", "chapter_book", chapter_book);
  write_array(out, "uint16_t", "block_chapter", block_chapter);
  fprintf(out, "const XrefPastEnd past_end[%zu] = {", past_end.size() + 1);
  for (const auto &p : past_end) fprintf(out, "{%u, %u}, ", p.first, p.second);
  fprintf(out, "{0, 0}};\n}  // namespace\n\n");
  fprintf(
      out,
      "extern const XrefTable xref_table = {%u, %u, %zu, %ld, forward, forward_block, "
      "forward_rel, reverse, reverse_start, chapter_first, book_chapter, chapter_book, block_chapter, "
      "past_end, "
      "%zu};\n",
      ids, chapters, coded.size(), bias, past_end.size());
  if (fclose(out) != 0) gen_die(out_path, "cannot write");

  const size_t bytes = fw.w.size() * 8 + block.size() * 4 + rel.size() * 2 + rw.w.size() * 8 +
                       rstart.size() * 4 + chapter_first.size() * 2 + book_chapter.size() * 2 +
                       chapter_book.size() + block_chapter.size() * 2 + (past_end.size() + 1) * 4;
  printf(
      "cross-references: %zu pairs, %u verses (%zu past a King James chapter's end), "
      "forward %zu + %zu bytes, reverse %zu + %zu bytes, %zu bytes in all\n",
      coded.size(), ids, past_end.size(), fw.w.size() * 8, block.size() * 4 + rel.size() * 2,
      rw.w.size() * 8, rstart.size() * 4, bytes);
  return 0;
}
