// Cross-references: the compiled table against a second reading of the data
// file, and orvo_reader_crossrefs (links, ranges, other numberings, the
// reverse direction, the vote filter, texts in several scripts, refusals).
#include <gtest/gtest.h>
#include <limits.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "xrefs.h"
#include "xrefs_table.h"
#include "door.h"
#include "grammar.h"
#include "orvo_bible_reader.h"
#include "reader_context.h"
#include "reader_test_util.h"

namespace {

struct DataPair {
  int f[10];  // from b c v, start b c v, end b c v, votes
};

// The data file read line by line, as its README describes it.
const std::vector<DataPair> &data_pairs() {
  static std::vector<DataPair> pairs = [] {
    std::vector<DataPair> out;
    gzFile f = gzopen(ORVO_CROSSREFS_FILE, "rb");
    if (!f) return out;
    char line[256];
    while (gzgets(f, line, sizeof line)) {
      DataPair p;
      if (sscanf(line, "%d %d %d %d %d %d %d %d %d %d", &p.f[0], &p.f[1], &p.f[2], &p.f[3], &p.f[4],
                 &p.f[5], &p.f[6], &p.f[7], &p.f[8], &p.f[9]) == 10)
        out.push_back(p);
    }
    gzclose(f);
    return out;
  }();
  return pairs;
}

typedef std::tuple<long, long, long, int> Key;  // from, start, end (indexes), votes

Key key_of(const DataPair &p) {
  return Key{xref_id(p.f[0], p.f[1], p.f[2]), xref_id(p.f[3], p.f[4], p.f[5]),
             xref_id(p.f[6], p.f[7], p.f[8]), p.f[9]};
}

TEST(CrossrefTable, HoldsEveryPairOfTheData) {
  const std::vector<DataPair> &data = data_pairs();
  ASSERT_EQ(data.size(), 344799u) << ORVO_CROSSREFS_FILE;
  ASSERT_EQ(xref_pair_count(), data.size());
  std::vector<Key> want;
  unsigned long long want_sum = 0;
  for (const DataPair &p : data) {
    Key k = key_of(p);
    ASSERT_GE(std::get<0>(k), 0) << p.f[0] << " " << p.f[1] << ":" << p.f[2];
    ASSERT_GE(std::get<1>(k), 0);
    ASSERT_GE(std::get<2>(k), std::get<1>(k));
    want.push_back(k);
    for (int i = 0; i < 10; i++) want_sum = want_sum * 31 + (unsigned)(p.f[i] + 100) * (i + 1);
  }
  // Every verse's list, whole, in its order: strongest first, ties by target.
  std::vector<Key> got;
  std::vector<XrefPair> buf(XREF_MOST_FROM);
  for (uint32_t id = 0; id < xref_id_count(); id++) {
    const uint32_t n = xref_forward(id, ORVO_READER_XREF_ALL_VOTES, buf.data(), XREF_MOST_FROM);
    ASSERT_LE(n, (uint32_t)XREF_MOST_FROM);
    for (uint32_t i = 0; i < n; i++) {
      const XrefPair &x = buf[i];
      ASSERT_EQ(x.from, id);
      if (i) {
        const XrefPair &y = buf[i - 1];
        ASSERT_TRUE(
            y.votes > x.votes ||
            (y.votes == x.votes && (y.start < x.start || (y.start == x.start && y.end < x.end))))
            << "order at verse index " << id;
      }
      got.push_back(Key{x.from, x.start, x.end, x.votes});
    }
  }
  ASSERT_EQ(got.size(), want.size());
  // The same sum over the pairs as the data's, read back through the
  // verses the indexes stand for.
  std::sort(got.begin(), got.end());
  unsigned long long got_sum = 0;
  std::vector<DataPair> back;
  for (const Key &k : got) {
    VersRef a = xref_verse((uint32_t)std::get<0>(k)), b = xref_verse((uint32_t)std::get<1>(k)),
            c = xref_verse((uint32_t)std::get<2>(k));
    back.push_back(DataPair{{a.book, a.chapter, a.verse, b.book, b.chapter, b.verse, c.book,
                             c.chapter, c.verse, std::get<3>(k)}});
  }
  std::vector<DataPair> sorted_data = data;
  auto less = [](const DataPair &x, const DataPair &y) {
    return std::lexicographical_compare(x.f, x.f + 10, y.f, y.f + 10);
  };
  std::sort(sorted_data.begin(), sorted_data.end(), less);
  std::sort(back.begin(), back.end(), less);
  unsigned long long data_sum = 0;
  for (size_t i = 0; i < back.size(); i++) {
    for (int k = 0; k < 10; k++) {
      got_sum = got_sum * 31 + (unsigned)(back[i].f[k] + 100) * (k + 1);
      data_sum = data_sum * 31 + (unsigned)(sorted_data[i].f[k] + 100) * (k + 1);
    }
  }
  EXPECT_EQ(got_sum, data_sum);
  std::sort(want.begin(), want.end());
  EXPECT_TRUE(got == want);
  (void)want_sum;
}

TEST(CrossrefTable, EveryTargetIsInTheReverseListOfEachChapterItTouches) {
  std::map<uint32_t, std::vector<Key>> want;
  for (const DataPair &p : data_pairs()) {
    Key k = key_of(p);
    for (uint32_t ch = xref_chapter_of((uint32_t)std::get<1>(k));
         ch <= xref_chapter_of((uint32_t)std::get<2>(k)); ch++)
      want[ch].push_back(k);
  }
  ASSERT_FALSE(want.empty());
  size_t chapters = 0;
  for (uint32_t ch = 0; ch < 1189; ch++) {
    XrefPairs got = {nullptr, 0, 0};
    ASSERT_EQ(xref_into_chapter(ch, ORVO_READER_XREF_ALL_VOTES, &got), 0);
    std::vector<Key> keys;
    for (size_t i = 0; i < got.count; i++) {
      const XrefPair &x = got.items[i];
      keys.push_back(Key{x.from, x.start, x.end, x.votes});
      if (i) {
        ASSERT_LE(got.items[i - 1].from, x.from);
      }
    }
    xref_pairs_free(&got);
    std::vector<Key> &w = want[ch];
    std::sort(keys.begin(), keys.end());
    std::sort(w.begin(), w.end());
    EXPECT_TRUE(keys == w) << "chapter index " << ch;
    chapters += !w.empty();
  }
  EXPECT_GT(chapters, 1100u);
}

// How a link to the data's target start..end is written: the passage
// grammar's canonical form, one item of each book, the King James numbering
// (the data's 3 John 1:15 is 1:14).
std::string canonical(const int *start, const int *end) {
  VersRef a = xref_verse(xref_kjv_id((uint32_t)xref_id(start[0], start[1], start[2])));
  VersRef b = xref_verse(xref_kjv_id((uint32_t)xref_id(end[0], end[1], end[2])));
  std::vector<ReaderRange> r;
  for (int book = a.book; book <= b.book; book++) {
    VersRef from = book == a.book ? a : VersRef{book, 1, 1};
    int last = xref_chapters(book);
    VersRef to = book == b.book ? b : VersRef{book, last, xref_kjv_verses(book, last)};
    r.push_back(ReaderRange{book, READER_VERSES, from.chapter, from.verse, to.chapter, to.verse, 0,
                            (char)(r.empty() ? 0 : ';'), 0, 0});
  }
  ReaderText t = {nullptr, 0, 0, 0};
  reader_canonical(r.data(), r.size(), &t);
  std::string out(t.p ? t.p : "", t.len);
  reader_text_free(&t);
  return out;
}

// The data's first line for a verse: its strongest link.
const DataPair *strongest(int b, int c, int v) {
  for (const DataPair &p : data_pairs())
    if (p.f[0] == b && p.f[1] == c && p.f[2] == v) return &p;
  return nullptr;
}

yyjson_val *first_row(yyjson_doc *doc) {
  return yyjson_arr_get_first(yyjson_obj_get(yyjson_doc_get_root(doc), "verses"));
}

yyjson_val *link_at(yyjson_doc *doc, size_t row, size_t k) {
  yyjson_val *r = yyjson_arr_get(yyjson_obj_get(yyjson_doc_get_root(doc), "verses"), row);
  return yyjson_arr_get(yyjson_obj_get(r, "links"), k);
}

std::string str(yyjson_val *v) { return yyjson_get_str(v) ? yyjson_get_str(v) : "(null)"; }

struct StrongestCase {
  const char *versions, *passage;
  int data_book, data_chapter, data_verse;  // the data's verse whose first line leads
  const char *ref;                          // how the strongest link is written
};

TEST(ReaderCrossrefs, StrongestLinkOfEachVerse) {
  const StrongestCase cases[] = {
      {nullptr, "John 3:16", 43, 3, 16, "Romans 5:8"},
      {"kjv", "jn 3:16", 43, 3, 16, "Romans 5:8"},
      {nullptr, "Genesis 14:18", 1, 14, 18, nullptr},  // a range across chapters, checked below
      {nullptr, "Isaiah 44:28", 23, 44, 28, "2 Chronicles 36:22\u201323; Ezra 1:1\u20133"},
      {"synodal", "Ps 22:1", 19, 23, 1, "Philippians 4:19"},  // synodal numbers Psalm 23 as 22
      {"wlc", "Mal 3:19", 39, 4, 1, nullptr},                 // Hebrew Malachi 3:19 is English 4:1
      {nullptr, "Jean 3:16", 43, 3, 16, "Romans 5:8"},
      {nullptr, "От Иоанна 3:16", 43, 3, 16, "Romans 5:8"},
      {nullptr, "約翰福音 3:16", 43, 3, 16, "Romans 5:8"},
      {nullptr, "Jude 5", 65, 1, 5, nullptr},
  };
  for (const StrongestCase &c : cases) {
    SCOPED_TRACE(c.passage);
    const DataPair *p = strongest(c.data_book, c.data_chapter, c.data_verse);
    ASSERT_TRUE(p);
    ASSERT_EQ(orvo_reader_crossrefs(c.versions, c.passage, 1, 3, 0), 0) << orvo_reader_last_error();
    yyjson_doc *doc = parse_json(orvo_reader_json());
    yyjson_val *link = link_at(doc, 0, 0);
    EXPECT_EQ(yyjson_get_int(yyjson_obj_get(link, "votes")), p->f[9]);
    EXPECT_EQ(str(yyjson_obj_get(link, "ref")), canonical(p->f + 3, p->f + 6));
    if (c.ref) {
      EXPECT_EQ(str(yyjson_obj_get(link, "ref")), c.ref);
    }
    EXPECT_LE(yyjson_arr_size(yyjson_obj_get(first_row(doc), "links")), 3u);
    yyjson_doc_free(doc);
  }
  // The strongest of all, as the data's README gives it.
  ASSERT_EQ(orvo_reader_crossrefs(nullptr, "John 3:16", 1, 0, 0), 0);
  yyjson_doc *doc = parse_json(orvo_reader_json());
  EXPECT_EQ(str(yyjson_obj_get(link_at(doc, 0, 0), "ref")), "Romans 5:8");
  EXPECT_EQ(yyjson_get_int(yyjson_obj_get(link_at(doc, 0, 0), "votes")), 978);
  EXPECT_EQ(str(yyjson_obj_get(link_at(doc, 0, 1), "ref")), "1 John 4:9\u201310");
  EXPECT_EQ(yyjson_get_int(yyjson_obj_get(first_row(doc), "total")), 23);
  yyjson_val *src = yyjson_obj_get(yyjson_doc_get_root(doc), "source");
  EXPECT_NE(str(yyjson_obj_get(src, "attribution")).find("OpenBible.info"), std::string::npos);
  EXPECT_EQ(str(yyjson_obj_get(src, "license")), "CC BY 4.0");
  yyjson_doc_free(doc);
}

// Each verse's links are the data's pairs from it, each written in the
// canonical form of passages, and each reads back as a passage.
TEST(ReaderCrossrefs, EveryLinkIsAPairOfTheDataAndReadsBack) {
  struct Verse {
    int b, c, v;
  } verses[] = {{1, 14, 18}, {23, 44, 28}, {44, 11, 30}, {19, 23, 1}, {64, 1, 2}, {19, 119, 105}};
  for (const Verse &v : verses) {
    char passage[32];
    snprintf(passage, sizeof passage, "%s %d:%d", reader_book_name(v.b), v.c, v.v);
    SCOPED_TRACE(passage);
    std::vector<std::pair<std::string, long>> want, got;
    for (const DataPair &d : data_pairs())
      if (d.f[0] == v.b && d.f[1] == v.c && d.f[2] == v.v)
        want.push_back({canonical(d.f + 3, d.f + 6), d.f[9]});
    ASSERT_EQ(orvo_reader_crossrefs(nullptr, passage, ORVO_READER_XREF_ALL_VOTES, 0, 0), 0);
    yyjson_doc *doc = parse_json(orvo_reader_json());
    size_t k, m;
    yyjson_val *link;
    yyjson_arr_foreach(yyjson_obj_get(first_row(doc), "links"), k, m, link) got.push_back(
        {str(yyjson_obj_get(link, "ref")), (long)yyjson_get_int(yyjson_obj_get(link, "votes"))});
    yyjson_doc_free(doc);
    EXPECT_EQ(got, want);  // the data's own order: strongest first, ties by target
    for (const auto &g : got) EXPECT_EQ(orvo_reader_passage("kjv", g.first.c_str()), 0) << g.first;
  }
}

// The data numbers 3 John with 15 verses; the King James text has 14, its
// 1:14 holding the text of 1:15. A version numbered so reads the links of
// both under 1:14; one with 15 verses has them under 1:15 as well.
TEST(ReaderCrossrefs, ThirdJohnFifteenIsKingJamesFourteen) {
  auto targets = [](const char *versions, const char *passage) {
    std::vector<std::string> out;
    if (orvo_reader_crossrefs(versions, passage, 1, 0, 0) != 0) return out;
    yyjson_doc *doc = parse_json(orvo_reader_json());
    size_t k, m;
    yyjson_val *link;
    yyjson_arr_foreach(yyjson_obj_get(first_row(doc), "links"), k, m, link)
        out.push_back(str(yyjson_obj_get(link, "ref")));
    yyjson_doc_free(doc);
    return out;
  };
  std::vector<std::string> want;  // the data's links of 3 John 1:14 and 1:15
  for (const DataPair &p : data_pairs())
    if (p.f[0] == 64 && (p.f[2] == 14 || p.f[2] == 15) && p.f[9] >= 1 && p.f[3] == p.f[6] &&
        p.f[4] == p.f[7] && p.f[5] == p.f[8])
      want.push_back(std::to_string(p.f[3]) + " " + std::to_string(p.f[4]) + ":" +
                     std::to_string(p.f[5]));
  ASSERT_GE(want.size(), 2u);
  std::vector<std::string> kjv = targets("kjv", "3 John 1:14"),
                           english = targets(nullptr, "3 John 1:14");
  EXPECT_EQ(kjv, english);
  EXPECT_NE(std::find(kjv.begin(), kjv.end(), "John 10:3"), kjv.end());  // the data's 1:15
  size_t singles = 0;
  for (const std::string &r : kjv) singles += r.find("\u2013") == std::string::npos;
  EXPECT_EQ(singles, want.size());
  EXPECT_EQ(orvo_reader_crossrefs("kjv", "3 John 1:15", 1, 0, 0), 1);
  EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_NOT_IN_VERSION);
  // cuv numbers 3 John in 15 verses: its 1:15 is English 1:14.
  EXPECT_EQ(targets("cuv", "3 John 1:15"), kjv);
  // Going to John 10:3, the data's 3 John 1:15 is King James 1:14.
  ASSERT_EQ(orvo_reader_crossrefs(nullptr, "John 10:3", 1, 0, ORVO_READER_XREF_TO), 0);
  EXPECT_NE(std::string(orvo_reader_json()).find("\"ref\":\"3 John 1:14\""), std::string::npos);
  // A range that ends at the data's 3 John 1:15 ends at the King James 1:14.
  ASSERT_EQ(orvo_reader_crossrefs(nullptr, "Acts 11:30", ORVO_READER_XREF_ALL_VOTES, 0, 0), 0);
  EXPECT_NE(
      std::string(orvo_reader_json()).find("\"ref\":\"2 John 1:1\u201313; 3 John 1:1\u201314\""),
      std::string::npos);
}

TEST(ReaderCrossrefs, VersesThatLinkToAVerse) {
  // John 3:16 links to 1 John 4:9-10: the pair comes back to both verses.
  const DataPair *p = nullptr;
  for (const DataPair &d : data_pairs())
    if (d.f[0] == 43 && d.f[1] == 3 && d.f[2] == 16 && d.f[3] == 62 && d.f[5] == 9 && d.f[8] == 10)
      p = &d;
  ASSERT_TRUE(p);
  for (const char *verse : {"1 John 4:9", "1 John 4:10"}) {
    SCOPED_TRACE(verse);
    ASSERT_EQ(orvo_reader_crossrefs(nullptr, verse, 1, 0, ORVO_READER_XREF_TO), 0);
    yyjson_doc *doc = parse_json(orvo_reader_json());
    EXPECT_EQ(str(yyjson_obj_get(yyjson_doc_get_root(doc), "direction")), "to");
    bool found = false;
    long prev = LONG_MAX;
    size_t k, m, total = 0;
    yyjson_val *link;
    yyjson_arr_foreach(yyjson_obj_get(first_row(doc), "links"), k, m, link) {
      long votes = (long)yyjson_get_int(yyjson_obj_get(link, "votes"));
      EXPECT_LE(votes, prev);
      prev = votes;
      total++;
      if (str(yyjson_obj_get(link, "ref")) == "John 3:16") {
        found = true;
        EXPECT_EQ(votes, p->f[9]);
        EXPECT_EQ(str(yyjson_obj_get(link, "target")), "1 John 4:9\u201310");
      }
    }
    EXPECT_TRUE(found);
    // As many as the data's pairs whose target covers the verse.
    const int v = verse[strlen(verse) - 1] == '9' ? 9 : 10;
    size_t want = 0;
    for (const DataPair &d : data_pairs()) {
      long at = xref_id(62, 4, v);
      want += d.f[9] >= 1 && xref_id(d.f[3], d.f[4], d.f[5]) <= at &&
              at <= xref_id(d.f[6], d.f[7], d.f[8]);
    }
    EXPECT_EQ(total, want);
    yyjson_doc_free(doc);
  }
}

TEST(ReaderCrossrefs, VoteFilter) {
  // Eph 6:17 -> 1 Sam 17:58 has the data's lowest votes.
  const DataPair *low = nullptr;
  for (const DataPair &d : data_pairs())
    if (!low || d.f[9] < low->f[9]) low = &d;
  ASSERT_TRUE(low);
  EXPECT_EQ((low->f[0] << 16) | (low->f[1] << 8) | low->f[2], (49 << 16) | (6 << 8) | 17);
  auto has_low = [&](int min_votes) {
    EXPECT_EQ(orvo_reader_crossrefs(nullptr, "Eph 6:17", min_votes, 0, 0), 0);
    return std::string(orvo_reader_json()).find("\"votes\":" + std::to_string(low->f[9])) !=
           std::string::npos;
  };
  EXPECT_FALSE(has_low(1));
  EXPECT_FALSE(has_low(low->f[9] + 1));
  EXPECT_TRUE(has_low(low->f[9]));
  EXPECT_TRUE(has_low(ORVO_READER_XREF_ALL_VOTES));
  // Over the whole table: the pairs with at least one vote, and those with more.
  std::vector<XrefPair> buf(XREF_MOST_FROM);
  for (int min : {1, 100}) {
    size_t kept = 0, want = 0;
    for (uint32_t id = 0; id < xref_id_count(); id++)
      kept += xref_forward(id, min, buf.data(), XREF_MOST_FROM);
    for (const DataPair &d : data_pairs()) want += d.f[9] >= min;
    EXPECT_EQ(kept, want) << "min_votes " << min;
  }
  // A high bar leaves a verse without links: understood, nothing found.
  EXPECT_EQ(orvo_reader_crossrefs(nullptr, "John 3:16", 100000, 0, 0), 1);
  EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_NOT_FOUND);
  EXPECT_STREQ(orvo_reader_last_error(),
               "orvo_reader_crossrefs: no cross-references for \"John 3:16\"");
  yyjson_doc *doc = parse_json(orvo_reader_json());
  EXPECT_EQ(yyjson_arr_size(yyjson_obj_get(first_row(doc), "links")), 0u);
  yyjson_doc_free(doc);
}

// The text of a passage in one version, read through the library.
std::string text_of(const char *version, const std::string &passage) {
  if (orvo_reader_passage(version, passage.c_str()) != 0) return "(none)";
  yyjson_doc *doc = parse_json(orvo_reader_json());
  std::string out;
  size_t i, n;
  yyjson_val *row;
  yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(doc), "verses"), i, n, row) {
    std::string t = str(yyjson_arr_get_first(yyjson_obj_get(row, "texts")));
    if (!out.empty() && !t.empty()) out += " ";
    out += t;
  }
  yyjson_doc_free(doc);
  return out;
}

TEST(ReaderCrossrefs, TextsInEachVersionsOwnNumberingAndScript) {
  const char *versions[] = {"kjv", "synodal", "byz", "cuv", "wlc"};
  ASSERT_EQ(orvo_reader_crossrefs("kjv,synodal,byz,cuv,wlc", "Ps 23:1", 1, 0, 0), 0)
      << orvo_reader_last_error();
  yyjson_doc *doc = parse_json(orvo_reader_json());
  size_t k, m, checked = 0, renumbered = 0;
  yyjson_val *link;
  yyjson_arr_foreach(yyjson_obj_get(first_row(doc), "links"), k, m, link) {
    const std::string ref = str(yyjson_obj_get(link, "ref"));
    yyjson_val *refs = yyjson_obj_get(link, "refs"), *texts = yyjson_obj_get(link, "texts");
    for (size_t vi = 0; vi < 5; vi++) {
      yyjson_val *own = yyjson_arr_get(refs, vi), *text = yyjson_arr_get(texts, vi);
      if (yyjson_is_null(own)) {
        // Only where the version lacks the book: byz has the New Testament
        // alone, wlc the Old.
        EXPECT_TRUE(yyjson_is_null(text)) << ref;
        EXPECT_EQ(orvo_reader_passage(versions[vi], ref.c_str()), 1)
            << ref << " in " << versions[vi];
        continue;
      }
      // The version's own reference reads, in that version, the text given.
      EXPECT_EQ(str(text), text_of(versions[vi], str(own))) << ref << " in " << versions[vi];
      checked++;
      renumbered += str(own) != ref;
    }
  }
  EXPECT_GT(checked, 40u);
  EXPECT_GT(renumbered, 0u);  // Psalms targets in synodal and wlc
  // Psalm 80:1 (English) is synodal's 79:2 and wlc's 80:2: the title is verse 1.
  yyjson_arr_foreach(yyjson_obj_get(first_row(doc), "links"), k, m, link) {
    if (str(yyjson_obj_get(link, "ref")) != "Psalms 79:13\u201380:1") continue;
    EXPECT_EQ(str(yyjson_arr_get(yyjson_obj_get(link, "refs"), 1)), "Psalms 78:13\u201379:2");
    EXPECT_EQ(str(yyjson_arr_get(yyjson_obj_get(link, "refs"), 4)), "Psalms 79:13\u201380:2");
    renumbered = 0;
  }
  EXPECT_EQ(renumbered, 0u) << "no link to Psalms 79:13-80:1";
  yyjson_doc_free(doc);

  // Greek, Cyrillic, Chinese and Hebrew texts of John 3:16's strongest link.
  ASSERT_EQ(orvo_reader_crossrefs("byz,synodal,cuv", "John 3:16", 1, 1, 0), 0);
  doc = parse_json(orvo_reader_json());
  yyjson_val *texts = yyjson_obj_get(link_at(doc, 0, 0), "texts");
  EXPECT_EQ(str(yyjson_arr_get(texts, 0)), text_of("byz", "Romans 5:8"));
  EXPECT_EQ(str(yyjson_arr_get(texts, 1)), text_of("synodal", "Romans 5:8"));
  EXPECT_EQ(str(yyjson_arr_get(texts, 2)), text_of("cuv", "Romans 5:8"));
  EXPECT_NE(str(yyjson_arr_get(texts, 0)).find("\xce"), std::string::npos);  // Greek letters
  EXPECT_NE(str(yyjson_arr_get(texts, 1)).find("\xd0"), std::string::npos);  // Cyrillic
  EXPECT_NE(str(yyjson_arr_get(texts, 2)).find("\xe7"), std::string::npos);  // CJK
  yyjson_doc_free(doc);
  ASSERT_EQ(orvo_reader_crossrefs("wlc", "Gen 1:1", 1, 0, 0), 0);
  doc = parse_json(orvo_reader_json());
  yyjson_val *l = nullptr;  // the strongest link into the Old Testament
  for (size_t i = 0; !l && link_at(doc, 0, i); i++)
    if (str(yyjson_arr_get_first(yyjson_obj_get(link_at(doc, 0, i), "refs"))) != "(null)")
      l = link_at(doc, 0, i);
  ASSERT_TRUE(l);
  std::string own = str(yyjson_arr_get_first(yyjson_obj_get(l, "refs")));
  EXPECT_EQ(str(yyjson_arr_get_first(yyjson_obj_get(l, "texts"))), text_of("wlc", own));
  EXPECT_NE(own, "(null)");
  EXPECT_NE(str(yyjson_arr_get_first(yyjson_obj_get(l, "texts"))).find("\xd7"),
            std::string::npos);  // Hebrew
  yyjson_doc_free(doc);
}

TEST(ReaderCrossrefs, RowsLimitsAndOtherNumberings) {
  ASSERT_EQ(orvo_reader_crossrefs(nullptr, "John 3:16-17; Jude 5", 1, 2, 0), 0);
  yyjson_doc *doc = parse_json(orvo_reader_json());
  yyjson_val *root = yyjson_doc_get_root(doc);
  EXPECT_EQ(str(yyjson_obj_get(root, "passage")), "John 3:16\u201317; Jude 1:5");
  yyjson_val *rows = yyjson_obj_get(root, "verses");
  ASSERT_EQ(yyjson_arr_size(rows), 3u);
  size_t i, n;
  yyjson_val *row;
  yyjson_arr_foreach(rows, i, n, row) {
    EXPECT_LE(yyjson_arr_size(yyjson_obj_get(row, "links")), 2u);
    EXPECT_GE(yyjson_get_int(yyjson_obj_get(row, "total")), 2);
  }
  EXPECT_EQ(yyjson_arr_size(yyjson_obj_get(root, "versions")), 0u);
  yyjson_doc_free(doc);
  // A Hebrew verse that holds two English ones has the links of both.
  ASSERT_EQ(orvo_reader_crossrefs("wlc", "Mal 3:19", ORVO_READER_XREF_ALL_VOTES, 0, 0), 0);
  doc = parse_json(orvo_reader_json());
  EXPECT_EQ(str(yyjson_obj_get(first_row(doc), "kjv_ref")), "Malachi 4:1");
  EXPECT_EQ(str(yyjson_obj_get(first_row(doc), "ref")), "Malachi 3:19");
  size_t want = 0;
  for (const DataPair &d : data_pairs()) want += d.f[0] == 39 && d.f[1] == 4 && d.f[2] == 1;
  EXPECT_EQ((size_t)yyjson_get_int(yyjson_obj_get(first_row(doc), "total")), want);
  yyjson_doc_free(doc);
}

TEST(ReaderCrossrefs, ReferencesAloneReadNoVersion) {
  int before = 0, after = 0;
  reader_corpus_usage(&before);
  ASSERT_EQ(orvo_reader_crossrefs(nullptr, "Gen 1", 1, 0, 0), 0);
  ASSERT_EQ(orvo_reader_crossrefs("  ", "Tobit 1:1", 1, 0, 0), 1);  // not in the English numbering
  EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_NOT_IN_VERSION);
  reader_corpus_usage(&after);
  EXPECT_EQ(after, before);
}

TEST(ReaderCrossrefs, Refusals) {
  struct Case {
    const char *versions, *passage;
    unsigned flags;
    int rc, code;
    const char *message;
  } cases[] = {
      {nullptr, "John 3:16", 0x2, -1, ORVO_READER_E_BAD_ARGUMENT,
       "orvo_reader_crossrefs: bad flags 0x2"},
      {nullptr, nullptr, 0, -1, ORVO_READER_E_BAD_ARGUMENT, "orvo_reader_crossrefs: NULL passage"},
      {nullptr, "Jhx 3:16", 0, -1, ORVO_READER_E_UNKNOWN_BOOK, "unknown book \"Jhx\""},
      {"kjv", "John 3:18-16", 0, -1, ORVO_READER_E_MALFORMED, "reversed range"},
      {"nosuch", "John 3:16", 0, -1, ORVO_READER_E_UNKNOWN_VERSION, "unknown version \"nosuch\""},
      {nullptr, "John 30", 0, 1, ORVO_READER_E_NOT_IN_VERSION,
       "\"John 30\" is not in English numbering"},
      {"byz", "Gen 1:1", 0, 1, ORVO_READER_E_NOT_IN_VERSION, "not in byz"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(orvo_reader_crossrefs(c.versions, c.passage, 1, 0, c.flags), c.rc);
    EXPECT_EQ(orvo_reader_last_error_code(), c.code);
    EXPECT_NE(std::string(orvo_reader_last_error()).find(c.message), std::string::npos)
        << orvo_reader_last_error();
    if (c.rc < 0) {
      EXPECT_STREQ(orvo_reader_json(), "");
    }
  }
  // Out of memory at every step of a reading with texts.
  for (long after = 0; after < 200; after++) {
    reader_alloc_fail_after(after);
    int rc = orvo_reader_crossrefs("kjv,synodal", "Isa 44:28", 1, 3, 0);
    reader_alloc_fail_after(-1);
    if (rc == 0) break;
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_NO_MEMORY) << orvo_reader_last_error();
  }
  EXPECT_EQ(orvo_reader_crossrefs("kjv,synodal", "Isa 44:28", 1, 3, 0), 0);
}

}  // namespace
