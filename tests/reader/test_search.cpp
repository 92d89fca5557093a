// orvo_reader_search: what readers of each language expect to find, the
// differential test against the plain reference over six versions and an
// imported file, book filters, errors and allocation failure (threads:
// test_search_threads.cpp).
#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include <utf8proc.h>

#include "book_match.h"
#include "reader_context.h"
#include "orvo_bible.h"
#include "orvo_bible_reader.h"
#include "reader_test_util.h"
#include "search_reference.h"

namespace {

namespace ref = search_reference;

constexpr unsigned CASE = ORVO_READER_CASE, MARKS = ORVO_READER_MARKS, ALL = ORVO_READER_ALL_WORDS,
                   WHOLE = ORVO_READER_WHOLE_WORDS;

// The reader's search result, parsed.
struct Found {
  // -2 is none of the reader's codes 0, 1 and -1, so a Found that was never filled in cannot pass
  // for an answer.
  int rc = -2;
  std::string error;
  long total = -1;
  std::vector<ref::Hit> hits;
  std::string json;
};

// The default limit is high so that a test gets the hits in full unless it asks for fewer.
Found run(const char *query, const char *versions, const char *books, unsigned flags,
          int limit = 100000) {
  Found f;
  f.rc = orvo_reader_search(query, versions, books, flags, limit);
  f.error = orvo_reader_last_error();
  // After a refusal rc and error are the fields that count; total stays -1 and hits stays empty.
  // Code 1 goes on, because a search without hits still writes JSON.
  if (f.rc < 0) return f;
  f.json = orvo_reader_json();
  yyjson_doc *doc = parse_json(f.json.c_str());
  if (!doc) {
    ADD_FAILURE() << "not JSON: " << f.json.substr(0, 200);
    return f;
  }
  yyjson_val *root = yyjson_doc_get_root(doc);
  f.total = (long)yyjson_get_sint(yyjson_obj_get(root, "total"));
  yyjson_val *hits = yyjson_obj_get(root, "hits");
  size_t i, n;
  yyjson_val *h;
  yyjson_arr_foreach(hits, i, n, h) {
    ref::Hit x;
    x.version = yyjson_get_str(yyjson_obj_get(h, "version"));
    x.ref = yyjson_get_str(yyjson_obj_get(h, "ref"));
    x.book = yyjson_get_str(yyjson_obj_get(h, "book"));
    x.book_number = (int)yyjson_get_sint(yyjson_obj_get(h, "book_number"));
    x.chapter = (int)yyjson_get_sint(yyjson_obj_get(h, "chapter"));
    x.verse = (int)yyjson_get_sint(yyjson_obj_get(h, "verse"));
    yyjson_val *t = yyjson_obj_get(h, "text");
    // Taken with its length and not as a C string, so that a null byte in a text would not cut it
    // short.
    x.text.assign(yyjson_get_str(t), yyjson_get_len(t));
    yyjson_val *m = yyjson_obj_get(h, "match");
    // The match is a pair of byte offsets into text, the start included and the end excluded,
    // which is how matched() reads them.
    x.match_start = (size_t)yyjson_get_uint(yyjson_arr_get(m, 0));
    x.match_end = (size_t)yyjson_get_uint(yyjson_arr_get(m, 1));
    f.hits.push_back(x);
  }
  yyjson_doc_free(doc);
  return f;
}

// Offsets that do not fit the text give a marker, where substr() could throw std::out_of_range and
// end the test without showing the case.
std::string matched(const ref::Hit &h) {
  if (h.match_end > h.text.size() || h.match_start > h.match_end) return "<bad range>";
  return h.text.substr(h.match_start, h.match_end - h.match_start);
}

// ---- what readers type ----------------------------------------------------

TEST(ReaderSearch, FindsWhatReadersOfEachLanguageExpect) {
  struct Case {
    const char *version, *query;
    unsigned flags;
    const char *ref, *match;  // a hit expected, and the text its match covers
  } cases[] = {
      {"byz", "ΛΟΓΟΣ", CASE, "John 1:1", nullptr},
      {"byz", "λογος", CASE | MARKS, "John 1:1", nullptr},
      {"synodal", "ВОЗЛЮБИЛ БОГ", CASE, "John 3:16", "возлюбил Бог"},
      {"lsg", "DIEU A TANT AIMÉ", CASE, "John 3:16", "Dieu a tant aimé"},
      {"lsg", "Dieu a tant aime", CASE | MARKS, "John 3:16", "Dieu a tant aimé"},
      {"rv1909", "CORAZÓN", CASE, "Psalms 51:10", nullptr},
      {"wlc", "בראשית", MARKS, "Genesis 1:1", "בְּרֵאשִׁ֖ית"},
      {"kjv", "faith hope", CASE | ALL, "1 Corinthians 13:13", nullptr},
      {"vi_vietnamese", "Đức Chúa Trời", CASE, "Genesis 1:1", "Đức Chúa Trời"},
      {"vi_vietnamese", "đức chúa trời", CASE, "Genesis 1:1", "Đức Chúa Trời"},
      // Đ is a letter of its own, not D with a mark.
      {"vi_vietnamese", "đuc chua troi", CASE | MARKS, "Genesis 1:1", "Đức Chúa Trời"},
      {"cuv", "神愛世人", CASE, "John 3:16", "神愛世人"},
  };
  for (const Case &c : cases) {
    Found f = run(c.query, c.version, nullptr, c.flags);
    ASSERT_EQ(f.rc, 0) << c.version << " " << c.query << ": " << f.error;
    bool seen = false;
    for (const ref::Hit &h : f.hits) {
      // Other hits are allowed. The case needs the expected reference somewhere in the list, and
      // the matched text is compared for that reference where the table gives one.
      if (h.ref != c.ref) continue;
      seen = true;
      if (c.match) {
        EXPECT_EQ(matched(h), c.match) << c.version << " " << c.query;
      }
    }
    EXPECT_TRUE(seen) << c.version << " " << c.query << " misses " << c.ref;
  }
  // Case folding finds every spelling the exact query finds, and more.
  Found exact = run("Corazón", "rv1909", nullptr, 0);
  Found folded = run("CORAZÓN", "rv1909", nullptr, CASE);
  EXPECT_GT(exact.total, 0);
  EXPECT_GE(folded.total, exact.total);
  // Without the flags the query is compared as it is (after NFC).
  EXPECT_EQ(run("ΛΟΓΟΣ", "byz", nullptr, 0).rc, 1);
  // Folding case does not drop vowel points: without the marks flag the bare word is not found,
  // though the table above finds it with the flag.
  EXPECT_EQ(run("בראשית", "wlc", nullptr, CASE).rc, 1);
}

TEST(ReaderSearch, JsonShapeAndFlags) {
  Found f = run("Слово", "synodal", "John", CASE | WHOLE, 2);
  ASSERT_EQ(f.rc, 0) << f.error;
  yyjson_doc *doc = parse_json(f.json.c_str());
  yyjson_val *root = yyjson_doc_get_root(doc);
  EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(root, "query")), "Слово");
  EXPECT_STREQ(yyjson_get_str(yyjson_arr_get(yyjson_obj_get(root, "versions"), 0)), "synodal");
  EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(root, "books")), "John");
  yyjson_val *flags = yyjson_obj_get(root, "flags");
  ASSERT_EQ(yyjson_arr_size(flags), 2u);
  EXPECT_STREQ(yyjson_get_str(yyjson_arr_get(flags, 0)), "case");
  EXPECT_STREQ(yyjson_get_str(yyjson_arr_get(flags, 1)), "whole_words");
  EXPECT_GT(f.total, 2);
  ASSERT_EQ(f.hits.size(), 2u);
  EXPECT_EQ(f.hits[0].ref, "John 1:1");
  EXPECT_EQ(f.hits[0].book, "John");
  EXPECT_EQ(f.hits[0].book_number, 43);
  EXPECT_EQ(matched(f.hits[0]), "Слово");
  // Keys in order.
  const char *keys[] = {"query", "versions", "books",      "flags",   "order", "offset",
                        "limit", "total",    "by_version", "by_book", "hits"};
  size_t i = 0, n;
  yyjson_val *k, *v;
  yyjson_obj_foreach(root, i, n, k, v) {
    ASSERT_LT(i, sizeof keys / sizeof keys[0]);
    EXPECT_STREQ(yyjson_get_str(k), keys[i]);
  }
  yyjson_doc_free(doc);
  // Nothing found: 1, an empty hit list, and a note naming the query.
  Found none = run("ΞΞΞΞΞ", "synodal", nullptr, CASE);
  EXPECT_EQ(none.rc, 1);
  EXPECT_EQ(none.total, 0);
  EXPECT_TRUE(none.hits.empty());
  EXPECT_EQ(none.error, "orvo_reader_search: nothing found for \"ΞΞΞΞΞ\"");
}

TEST(ReaderSearch, Refusals) {
  struct Case {
    const char *query, *versions, *books;
    unsigned flags;
    const char *error;
  } cases[] = {
      {nullptr, "kjv", nullptr, CASE, "orvo_reader_search: NULL query"},
      {"", "kjv", nullptr, CASE, "orvo_reader_search: empty query"},
      {" \t\xE3\x80\x80 ", "kjv", nullptr, CASE, "orvo_reader_search: empty query"},
      {"\xCC\x81\xD6\xB0", "kjv", nullptr, CASE | MARKS, "orvo_reader_search: empty query"},
      {"love", "kjv", nullptr, 0x80, "orvo_reader_search: bad flags 0x80"},
      {"love", "xyz", nullptr, CASE, "orvo_reader_search: unknown version \"xyz\""},
      {"love", "kjv", "Jhx", CASE, "orvo_reader_search: unknown book \"Jhx\""},
      {"love", "kjv", "John-Luke", CASE, "orvo_reader_search: backward book range \"John-Luke\""},
      {"love", "kjv", "John-Jhx", CASE, "orvo_reader_search: unknown book \"Jhx\""},
      {"love", "kjv", "John,,Acts", CASE,
       "orvo_reader_search: empty book at position 6 of \"John,,Acts\""},
      {"a b c d e f g h i j k l m n o p q r s t u v w x y z 1 2 3 4 5 6 7", "kjv", nullptr,
       CASE | ALL,
       "orvo_reader_search: more than 32 words in \"a b c d e f g h i j k l m n o p q r s t \"..."},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(orvo_reader_search(c.query, c.versions, c.books, c.flags, 10), -1) << c.error;
    EXPECT_STREQ(orvo_reader_last_error(), c.error);
  }
}

TEST(ReaderSearch, BookFilters) {
  struct Case {
    const char *query, *books;
    int lo, hi;  // the book numbers every hit must fall in
    bool some;   // hits expected
  } cases[] = {
      {"lord", "nt", 40, 66, true},
      {"lord", "ot", 1, 39, true},
      {"lord", "apocrypha", 67, 86, true},
      {"lord", "Matthew-John", 40, 43, true},
      {"lord", "mt - jn", 40, 43, true},
      {"lord", "Matthew\xE2\x80\x93John", 40, 43, true},
      {"lord", "Jn", 43, 43, true},
      {"lord", " 1 Cor ", 46, 46, true},
      {"lord", "Genesis-Genesis", 1, 1, true},
      {"Jesus", "ot", 1, 39, false},
      {"Jesus", "OT, Tob", 1, 67, false},
      {"Jesus", "Rev-Rev", 66, 66, true},
  };
  for (const Case &c : cases) {
    Found f = run(c.query, "kjv", c.books, CASE, 100000);
    ASSERT_GE(f.rc, 0) << c.books << ": " << f.error;
    EXPECT_EQ(!f.hits.empty(), c.some) << c.books;
    for (const ref::Hit &h : f.hits) {
      ASSERT_GE(h.book_number, c.lo) << c.books;
      ASSERT_LE(h.book_number, c.hi) << c.books;
    }
  }
  // Items add up: the hits of "John, Acts" are those of "John" then "Acts".
  Found both = run("spirit", "kjv", "Acts, John", CASE);
  Found john = run("spirit", "kjv", "John", CASE);
  Found acts = run("spirit", "kjv", "Acts", CASE);
  EXPECT_EQ(both.total, john.total + acts.total);
  ASSERT_EQ(both.hits.size(), john.hits.size() + acts.hits.size());
  EXPECT_EQ(both.hits.front().ref, john.hits.front().ref);
  EXPECT_EQ(both.hits.back().ref, acts.hits.back().ref);
}

TEST(ReaderSearch, LimitAndTotal) {
  Found all = run("God", "kjv", nullptr, CASE, 100000);
  ASSERT_EQ(all.rc, 0);
  EXPECT_EQ((long)all.hits.size(), all.total);
  for (int limit : {1, 7, 0, -5}) {
    Found some = run("God", "kjv", nullptr, CASE, limit);
    // Zero and negative limits mean the default of 1,000. The word must therefore have at least
    // that many hits in kjv, or the size check below would fail.
    const size_t want = limit > 0 ? (size_t)limit : 1000;
    EXPECT_EQ(some.total, all.total);
    ASSERT_EQ(some.hits.size(), want);
    // A smaller limit gives the beginning of the full list, not another choice of hits.
    for (size_t i = 0; i < want; i++) EXPECT_EQ(some.hits[i].ref, all.hits[i].ref);
  }
  // Versions in the order given.
  Found two = run("Jesus", "lsg, kjv", "John", CASE | MARKS, 100000);
  ASSERT_EQ(two.rc, 0);
  EXPECT_EQ(two.hits.front().version, "lsg");
  EXPECT_EQ(two.hits.back().version, "kjv");
}

// NULL versions: every version the thread opened through the reader, in the
// order first opened; the current one when it opened none; an error when
// nothing is loaded at all.
TEST(ReaderSearch, NullVersionsMeansWhatTheThreadOpened) {
  // Needs a thread of its own, since opened versions are remembered per thread. The order of the
  // steps matters too: first nothing is loaded, then a version is current, then two are opened.
  std::thread t([] {
    EXPECT_EQ(orvo_reader_search("God", nullptr, nullptr, CASE, 5), -1);
    EXPECT_STREQ(orvo_reader_last_error(), "orvo_reader_search: no version loaded");
    ASSERT_EQ(bible_load("kjv"), 0);  // through the core only: current, not opened
    Found current = run("beginning", nullptr, "Gen", CASE, 1);
    ASSERT_EQ(current.rc, 0) << current.error;
    // A version that was loaded without the reader is reported under the name "current", not under
    // its id.
    EXPECT_EQ(current.hits[0].version, "current");
    // Listing a version's books counts as opening it. From here on a null list means lsg, then
    // byz, and kjv is no longer searched, because it was never opened through the reader.
    ASSERT_EQ(orvo_reader_books("lsg"), 0);
    ASSERT_EQ(orvo_reader_books("byz"), 0);
    Found opened = run("ιησου", nullptr, "John 1", CASE | MARKS, 100000);
    ASSERT_EQ(opened.rc, -1);  // "John 1" is no book
    opened = run("jesus", nullptr, "John", CASE | MARKS, 100000);
    ASSERT_EQ(opened.rc, 0) << opened.error;
    EXPECT_EQ(opened.hits.front().version, "lsg");
    EXPECT_EQ(opened.hits.back().version, "lsg");  // byz spells it ιησους
    // Case folding turns the final sigma ς into σ, so ιησουσ matches ιησους. The earlier query
    // ended in υ, which Jésus in lsg does not match either.
    Found greek = run("ιησουσ", nullptr, "John", CASE | MARKS, 100000);
    ASSERT_EQ(greek.rc, 0) << greek.error;
    // lsg stands first in the list but has no Greek text to match, so the first hit is from byz.
    EXPECT_EQ(greek.hits.front().version, "byz");
  });
  t.join();
}

// ---- the differential test --------------------------------------------------

// Every verse position of the current version, read through the core's calls.
ref::Version gather(const std::string &id) {
  ref::Version v;
  v.id = id;
  // A book that the version lacks fails at its chapter 1, so the loop passes over it without
  // adding verses.
  for (int b = 1; b <= 86; b++) {
    const char *name = reader_book_name(b);
    for (int c = 1; bible_chapter(name, c) == 0; c++) {
      for (int k = 1;; k++) {
        std::string r = std::string(name) + " " + std::to_string(c) + ":" + std::to_string(k);
        int rc = bible_lookup(r.c_str());
        // Code 1 has two meanings. With this exact message the position exists but is empty, and
        // it is kept as a verse with an empty text; with another message the chapter is over.
        // Without the comparison an empty position would end the chapter early, and the verses
        // after it would be missing from the reference.
        if (rc == 1 && strcmp(bible_last_error(), "bible_lookup: no text") != 0) break;
        if (rc < 0) break;
        v.verses.push_back({b, name, c, k, rc == 0 ? orvo_text_last() : ""});
      }
    }
  }
  return v;
}

std::string strip_marks(const std::string &s) { return ref::fold(s, ref::MARKS); }

// Goes by code point, because changing bytes would damage letters outside ASCII.
// utf8proc_toupper() maps one code point to one, so a letter never grows into two.
std::string upper(const std::string &s) {
  std::string out;
  for (utf8proc_int32_t cp : ref::code_points(s)) {
    // Four bytes are the most that one code point takes in UTF-8.
    utf8proc_uint8_t b[4];
    out.append((const char *)b, (size_t)utf8proc_encode_char(utf8proc_toupper(cp), b));
  }
  return out;
}

// Splits at the plain space and drops empty pieces. Punctuation stays on its word, so the queries
// carry commas and periods as the verse has them. A Chinese verse written without spaces comes out
// as a single word.
std::vector<std::string> words_of(const std::string &s) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : s) {
    if (c == ' ') {
      if (!cur.empty()) w.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last word has no space after it, so the loop has not stored it yet.
  if (!cur.empty()) w.push_back(cur);
  return w;
}

struct Query {
  std::string text;
  unsigned flags;
};

// Queries cut from real verses of v: the verse's first words, its last word,
// a middle word, each re-cased and with marks stripped, several words out of
// order, and runs of characters for scripts without spaces.
std::vector<Query> queries_from(const ref::Version &v, size_t picks) {
  std::vector<Query> q;
  const unsigned combos[] = {CASE,          CASE | MARKS,      0, CASE | WHOLE, CASE | MARKS | ALL,
                             MARKS | WHOLE, CASE | ALL | WHOLE};
  size_t step = v.verses.size() / (picks + 1), combo = 0;
  for (size_t p = 1; p <= picks; p++) {
    const std::string &text = v.verses[p * step].text;
    std::vector<std::string> w = words_of(text);
    if (w.empty()) continue;
    auto add = [&](const std::string &s) { q.push_back({s, combos[combo++ % 7]}); };
    if (w.size() >= 2) add(w[0] + " " + w[1]);                      // start of the verse
    add(upper(w.back()));                                           // end, re-cased
    add(strip_marks(w[w.size() / 2]));                              // middle, no marks
    if (w.size() >= 4) add(w[3] + " " + upper(w[1]) + " " + w[2]);  // out of order
    if (w.size() == 1) add(ref::first_chars(text, 3));              // no spaces (CJK)
    if (w.size() == 1) add(ref::first_chars(text.substr(ref::first_chars(text, 4).size()), 2));
  }
  return q;
}

void expect_same(const ref::Result &want, const Found &got, const std::string &what) {
  // Checked first: if the reference reports disagreements in its own folding, it is no measure for
  // the reader.
  ASSERT_EQ(want.fold_disagreements, 0) << what;
  ASSERT_EQ(got.rc, want.rc) << what << ": " << got.error;
  ASSERT_EQ(got.total, want.total) << what;
  // Equal sizes are required before the loop, which uses one index for both lists.
  ASSERT_EQ(got.hits.size(), want.hits.size()) << what;
  for (size_t i = 0; i < want.hits.size(); i++) {
    const ref::Hit &a = want.hits[i], &b = got.hits[i];
    ASSERT_EQ(b.version, a.version) << what << " hit " << i;
    ASSERT_EQ(b.ref, a.ref) << what << " hit " << i;
    ASSERT_EQ(b.book, a.book) << what << " hit " << i;
    ASSERT_EQ(b.book_number, a.book_number) << what << " " << a.ref;
    ASSERT_EQ(b.chapter, a.chapter) << what << " " << a.ref;
    ASSERT_EQ(b.verse, a.verse) << what << " " << a.ref;
    ASSERT_EQ(b.text, a.text) << what << " " << a.ref;
    ASSERT_EQ(b.match_start, a.match_start) << what << " " << a.ref << ": " << a.text;
    ASSERT_EQ(b.match_end, a.match_end) << what << " " << a.ref << ": " << a.text;
  }
}

TEST(ReaderSearchDifferential, SixVersionsHitForHit) {
  const char *ids[] = {"synodal", "byz", "wlc", "lsg", "vi_vietnamese", "cuv"};
  std::vector<ref::Version> versions;
  for (const char *id : ids) {
    // gather() reads whatever version is current, so each load has to stand right before its
    // gather().
    ASSERT_EQ(bible_load(id), 0);
    versions.push_back(gather(id));
  }
  std::vector<Query> queries;
  for (const ref::Version &v : versions) {
    std::vector<Query> q = queries_from(v, 4);
    queries.insert(queries.end(), q.begin(), q.end());
  }
  // Queries that name what the cut ones may miss.
  queries.push_back({"ΚΑΙ", CASE | WHOLE});
  queries.push_back({"אלהים", MARKS | WHOLE});
  queries.push_back({"Đức Giê-hô-va", CASE});
  queries.push_back({"ИИСУС ХРИСТОС", CASE});
  queries.push_back({"耶穌", 0});
  queries.push_back({"e\xCC\x81ternel", CASE});  // decomposed query, precomposed text
  queries.push_back({"  l'Éternel  ", CASE});    // blanks at the ends
  queries.push_back({"amour foi", CASE | ALL});
  queries.push_back({"ее", CASE | WHOLE});
  // Nine queries are written out above, so at least 71 must have been cut from the verses. Fewer
  // would mean that the comparison covers less than it seems to.
  EXPECT_GE(queries.size(), 80u);
  // Must keep the order of ids, because the reference takes the versions in that order and
  // expect_same() compares the hits one by one.
  const std::string all_ids = "synodal,byz,wlc,lsg,vi_vietnamese,cuv";
  for (const Query &q : queries) {
    // The empty book list stands for the reader's null filter: all books are searched.
    ref::Result want = ref::search(versions, q.text, {}, q.flags, 100000);
    Found got = run(q.text.c_str(), all_ids.c_str(), nullptr, q.flags, 100000);
    expect_same(want, got, "\"" + q.text + "\" flags " + std::to_string(q.flags));
    // A failed ASSERT in expect_same() leaves that function alone. This ends the test at the first
    // query that differs, so one error does not repeat for the queries that follow.
    if (HasFatalFailure()) return;
  }
  // The same through a book filter and a small limit.
  for (size_t i = 0; i < queries.size(); i += 7) {
    const Query &q = queries[i];
    // The reference takes numbers where the reader takes names: 40 to 43 are Matthew to John, 19
    // is Psalms. The limit of 5 tests which hits come first and that the total still counts the
    // rest.
    ref::Result want = ref::search(versions, q.text, {40, 41, 42, 43, 19}, q.flags, 5);
    Found got = run(q.text.c_str(), all_ids.c_str(), "Matthew-John, Ps", q.flags, 5);
    expect_same(want, got, "\"" + q.text + "\" in Matthew-John, Ps");
    if (HasFatalFailure()) return;
  }
}

// An imported file, searched as the current version on a thread of its own:
// mixed scripts, a decomposed line, a line with invalid bytes.
TEST(ReaderSearchDifferential, ImportedFile) {
  TempFile file(
      "In the beginning God created the heaven and the earth.\n"
      "Ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ λόγος ἦν πρὸς τὸν θεόν.\n"
      "בְּרֵאשִׁ֖ית בָּרָ֣א אֱלֹהִ֑ים אֵ֥ת הַשָּׁמַ֖יִם\n"
      "Vi\xCC\x80 \xC4\x90u\xCC\x9B\xCC\x81"
      "c Chu\xCC\x81"
      "a Tro\xCC\x9B\xCC\x80i yêu thương thế gian\n"
      "Car Dieu a tant aimé le monde\n"
      "Ибо так возлюбил Бог мир\n"
      "神愛世人，甚至將他的獨生子賜給他們\n"
      "bad \xFF bytes \xC3 around Straße and GOD\n"
      "ΙΗΣΟΥΣ ΧΡΙΣΤΟΣ, Ἰησοῦς Χριστός\n");
  ASSERT_FALSE(file.path.empty());
  const Query queries[] = {
      {"god", CASE},
      {"GOD", 0},
      {"λογος", CASE | MARKS},
      {"ΛΌΓΟΣ", CASE},
      {"בראשית", MARKS},
      {"duc chua troi", CASE | MARKS},
      {"Đức", CASE},
      {"aime", MARKS},
      {"БОГ", CASE | WHOLE},
      {"世人", 0},
      {"strasse", CASE},
      {"bytes", WHOLE},
      {"\xEF\xBF\xBD", 0},
      {"χριστοσ ιησουσ", CASE | MARKS | ALL},
      {"the the", CASE | ALL},
      {"he", CASE | WHOLE},
      {"he", CASE},
  };
  std::thread t([&] {
    ASSERT_EQ(bible_import_file(file.path.c_str()), 0);
    std::vector<ref::Version> versions{gather("user")};
    ASSERT_EQ(versions[0].verses.size(), 9u);
    for (const Query &q : queries) {
      ref::Result want = ref::search(versions, q.text, {}, q.flags, 100000);
      Found got = run(q.text.c_str(), nullptr, nullptr, q.flags, 100000);
      expect_same(want, got, "\"" + q.text + "\"");
    }
    // The invalid bytes are written as U+FFFD and the match is measured in
    // the text as written.
    Found f = run("straße", nullptr, nullptr, CASE);
    ASSERT_EQ(f.hits.size(), 1u);
    EXPECT_EQ(f.hits[0].text, "bad \xEF\xBF\xBD bytes \xEF\xBF\xBD around Straße and GOD");
    EXPECT_EQ(matched(f.hits[0]), "Straße");
  });
  t.join();
}

// Candidates that are refused and the places right after them: long runs of
// one letter, words that differ from the query in case only, words glued to
// digits, marks or letters of other scripts. The search goes on past a
// refused word; it must not step over a valid match doing so.
TEST(ReaderSearchDifferential, RefusedCandidatesAndWhatFollowsThem) {
  const std::string word(300, 'a');
  TempFile file(word + "\n" + word + " aa " + word + "\n" + "AAAA aaaa Aaaa aaaa\n" +
                "aa1 1aa aa_aa aa-aa\n" + "éaa aaé aa\xCC\x81 ἀaa aa\n" + "AaAa aAaA aaaa\n" +
                "Straße STRASSE strasse\n");
  ASSERT_FALSE(file.path.empty());
  const Query queries[] = {
      {"aa", WHOLE},
      {"aa", CASE | WHOLE},
      {"AAAA", WHOLE},
      {"aaaa", WHOLE},
      {"Aaaa", 0},
      {"AAAA", 0},
      {"aAaA", CASE},
      {"aa", 0},
      {word, WHOLE},
      {word, 0},
      {word + " aa", WHOLE},
      {"aa aa", WHOLE | ALL},
      {"strasse", CASE | WHOLE},
      {"STRASSE", WHOLE},
      {"aa", MARKS | WHOLE},
      {"aa", CASE | MARKS | WHOLE},
  };
  std::thread t([&] {
    ASSERT_EQ(bible_import_file(file.path.c_str()), 0);
    std::vector<ref::Version> versions{gather("user")};
    for (const Query &q : queries) {
      ref::Result want = ref::search(versions, q.text, {}, q.flags, 100000);
      Found got = run(q.text.c_str(), nullptr, nullptr, q.flags, 100000);
      expect_same(want, got, "\"" + q.text.substr(0, 20) + "\" flags " + std::to_string(q.flags));
    }
  });
  t.join();
}

// ---- memory ------------------------------------------------------------------

// Allocations fail one after another on a thread that has folded nothing:
// the search reports it, and the next search on that thread is right.
TEST(ReaderSearch, AllocationFailureWhileFolding) {
  std::string want;
  std::thread t0([&] {
    ASSERT_EQ(orvo_reader_search("ΘΕΟΣ", "byz", "nt", CASE | MARKS, 20), 0);
    want = orvo_reader_json();
  });
  t0.join();
  bool succeeded = false;
  for (long after = 0; !succeeded && after < 200000;
       after = after < 40 ? after + 1 : after * 3 / 2) {
    std::thread t([&] {
      reader_alloc_fail_after(after);
      const int rc = orvo_reader_search("ΘΕΟΣ", "byz", "nt", CASE | MARKS, 20);
      reader_alloc_fail_after(-1);
      if (rc == 0) {
        succeeded = true;
        EXPECT_EQ(orvo_reader_json(), want);
        return;
      }
      EXPECT_EQ(rc, -1);
      EXPECT_STREQ(orvo_reader_last_error(), "orvo_reader_search: out of memory") << after;
      ASSERT_EQ(orvo_reader_search("ΘΕΟΣ", "byz", "nt", CASE | MARKS, 20), 0);
      EXPECT_EQ(orvo_reader_json(), want) << "after " << after;
    });
    t.join();
  }
  EXPECT_TRUE(succeeded);
}

}  // namespace
