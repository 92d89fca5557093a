// The search language of orvo_reader_search (ORVO_READER_QUERY): a table of
// queries over a small imported fixture with the verses each must find, the
// differential test against the plain evaluation of query_reference.h over
// Greek, Hebrew, Cyrillic, Chinese, accented Latin and an import, the
// positions parse errors name, hostile queries, and the answer's paging,
// totals, match ranges, relevance and grouping.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "book_match.h"
#include "door.h"
#include "folded.h"
#include "orvo_bible.h"
#include "orvo_bible_reader.h"
#include "query_reference.h"
#include "reader_context.h"
#include "reader_test_util.h"
#include "word_index.h"

namespace {

namespace qref = query_reference;
namespace ref = search_reference;

constexpr unsigned LANG = ORVO_READER_QUERY | ORVO_READER_CASE | ORVO_READER_MARKS |
                          ORVO_READER_WHOLE_WORDS;

struct Answer {
  int rc = -2;
  int code = 0;
  std::string error, json;
  long total = -1;
  std::vector<std::string> refs;                 // "version ref" of each hit
  std::vector<std::vector<std::string>> marked;  // the text of each match range, per hit
};

Answer ask(const char *query, const char *versions, unsigned flags = LANG, int offset = 0,
           int limit = 100000, const char *books = nullptr) {
  Answer a;
  a.rc = orvo_reader_search_page(query, versions, books, flags, offset, limit);
  a.code = orvo_reader_last_error_code();
  a.error = orvo_reader_last_error();
  if (a.rc < 0) return a;
  a.json = orvo_reader_json();
  yyjson_doc *doc = parse_json(a.json.c_str());
  if (!doc) {
    ADD_FAILURE() << "not JSON: " << a.json.substr(0, 200);
    return a;
  }
  yyjson_val *root = yyjson_doc_get_root(doc);
  a.total = (long)yyjson_get_sint(yyjson_obj_get(root, "total"));
  size_t i, n;
  yyjson_val *h;
  yyjson_arr_foreach(yyjson_obj_get(root, "hits"), i, n, h) {
    a.refs.push_back(std::string(yyjson_get_str(yyjson_obj_get(h, "version"))) + " " +
                     yyjson_get_str(yyjson_obj_get(h, "ref")));
    yyjson_val *t = yyjson_obj_get(h, "text");
    const std::string text(yyjson_get_str(t), yyjson_get_len(t));
    std::vector<std::string> marks;
    size_t j, m;
    yyjson_val *r;
    size_t last_end = 0;
    yyjson_arr_foreach(yyjson_obj_get(h, "matches"), j, m, r) {
      const size_t s = (size_t)yyjson_get_uint(yyjson_arr_get(r, 0));
      const size_t e = (size_t)yyjson_get_uint(yyjson_arr_get(r, 1));
      EXPECT_LE(last_end, s) << "ranges ascending and apart in " << text;
      EXPECT_LT(s, e);
      EXPECT_LE(e, text.size());
      last_end = e;
      marks.push_back(e <= text.size() && s < e ? text.substr(s, e - s) : "<bad>");
    }
    a.marked.push_back(marks);
  }
  yyjson_doc_free(doc);
  return a;
}

// The fixture: one verse a line, read as Genesis 1:1, 1:2, ...
const char FIXTURE[] =
    "In the beginning God created the heaven and the earth.\n"       // 1
    "And God said, Let there be light: and there was light.\n"       // 2
    "In [the] beginning was the Word, and the Word was with God.\n"  // 3
    "Faith without works is dead; faith and works together.\n"       // 4
    "Beloved, let us love one another: for love is of God.\n"        // 5
    "Ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ λόγος ἦν πρὸς τὸν θεόν.\n"            // 6
    "בְּרֵאשִׁ֖ית בָּרָ֣א אֱלֹהִ֑ים אֵ֥ת הַשָּׁמַ֖יִם\n"                                    // 7
    "Ибо так возлюбил Бог мир, что отдал Сына Своего\n"              // 8
    "神愛世人，甚至將他的獨生子賜給他們\n"                           // 9
    "Car Dieu a tant aimé le monde qu'il a donné son Fils\n"         // 10
    "わたしは道であり、真理であり、命である\n"                       // 11
    "Sanctify them through thy truth: thy word is truth.\n"          // 12
    "The lovely and the loving, sanctified and loved\n";             // 13

// Verse numbers of Genesis 1 the import's hits name.
std::vector<int> verses_of(const Answer &a) {
  std::vector<int> v;
  for (const std::string &r : a.refs) v.push_back(atoi(r.c_str() + r.rfind(':') + 1));
  return v;
}

TEST(ReaderSearchQuery, TableOverAFixture) {
  TempFile file(FIXTURE);
  ASSERT_FALSE(file.path.empty());
  struct Case {
    const char *query;
    std::vector<int> verses;
    unsigned flags;
  } cases[] = {
      // Words in any order, all of them; whole words.
      {"god light", {2}, LANG},
      {"light god", {2}, LANG},
      {"works faith", {4}, LANG},
      {"word", {3, 12}, LANG},
      {"lov", {}, LANG},
      // Phrases: consecutive words, punctuation and brackets between ignored.
      {"\"in the beginning\"", {1, 3}, LANG},
      {"\"let us love\"", {5}, LANG},
      {"\"one another for love\"", {5}, LANG},
      {"\"love another\"", {}, LANG},
      {"\"there was light\"", {2}, LANG},
      // OR, NOT, -word, parentheses.
      {"light OR word", {2, 3, 12}, LANG},
      {"god -light", {1, 3, 5}, LANG},
      {"god NOT light", {1, 3, 5}, LANG},
      {"(light OR works) god", {2}, LANG},
      {"-god", {4, 6, 7, 8, 9, 10, 11, 12, 13}, LANG},
      {"god -(light OR word)", {1, 5}, LANG},
      {"\"in the beginning\" -word", {1}, LANG},
      // Prefixes from the dictionary.
      {"lov*", {5, 13}, LANG},
      {"belov*", {5}, LANG},
      {"sanctif*", {12, 13}, LANG},
      {"\"thy word*\"", {12}, LANG},
      // NEAR/n: at most n words between.
      {"faith NEAR/0 works", {}, LANG},
      {"faith NEAR/1 works", {4}, LANG},
      {"god NEAR/1 heaven", {}, LANG},
      {"god NEAR/2 heaven", {1}, LANG},
      {"heaven NEAR/2 god", {1}, LANG},
      {"\"in the beginning\" NEAR/0 god", {1}, LANG},
      // Regular expressions on the folded text.
      {"/sanctif(y|ied)/", {12, 13}, LANG},
      {"/^in /", {1, 3}, LANG},
      {"/λογοσ/", {6}, LANG},
      {"/Λόγος/", {6}, LANG},
      {"/love(d|ly)\\b/", {5, 13}, LANG},  // inside "beloved" too
      {"/light\\.$/", {2}, LANG},
      // Scripts, case and marks.
      {"ΛΟΓΟΣ", {6}, LANG},
      {"\"ο λογος\"", {6}, LANG},
      {"בראשית", {7}, LANG},
      {"БОГ мир", {8}, LANG},
      {"aime", {10}, LANG},
      {"AIMÉ", {10}, LANG},
      {"aime", {}, LANG & ~ORVO_READER_MARKS},
      // Han and kana: each character a word, a run of them a phrase.
      {"世人", {9}, LANG},
      {"愛世", {9}, LANG},
      {"世 神", {9}, LANG},
      {"\"人世\"", {}, LANG},
      {"真理", {11}, LANG},
      {"道 命", {11}, LANG},
      // Without whole words, each word is found inside words.
      {"lov", {5, 13}, LANG & ~ORVO_READER_WHOLE_WORDS},
      {"eginn", {1, 3}, LANG & ~ORVO_READER_WHOLE_WORDS},
      {"\"thy wor\"", {12}, LANG & ~ORVO_READER_WHOLE_WORDS},
      // A word that holds punctuation is a phrase of its words.
      {"qu'il", {10}, LANG},
      {"light:", {2}, LANG},
  };
  std::thread t([&] {
    ASSERT_EQ(bible_import_file(file.path.c_str()), 0);
    for (const Case &c : cases) {
      Answer a = ask(c.query, nullptr, c.flags);
      ASSERT_GE(a.rc, 0) << c.query << ": " << a.error;
      EXPECT_EQ(verses_of(a), c.verses) << c.query;
      EXPECT_EQ(a.total, (long)c.verses.size()) << c.query;
      EXPECT_EQ(a.rc, c.verses.empty() ? 1 : 0) << c.query;
    }
  });
  t.join();
}

// What each hit marks: every range of every positive term, whole
// characters, in the text as written.
TEST(ReaderSearchQuery, MatchRangesOfEveryTerm) {
  TempFile file(FIXTURE);
  struct Case {
    const char *query;
    int verse;
    std::vector<std::string> marked;
  } cases[] = {
      {"god light", 2, {"God", "light", "light"}},
      {"\"in the beginning\"", 3, {"In [the] beginning"}},
      {"faith NEAR/1 works", 4, {"Faith without works", "faith and works"}},
      {"lov* -hate", 13, {"lovely", "loving", "loved"}},
      {"ΛΟΓΟΣ", 6, {"λόγος", "λόγος"}},
      {"בראשית", 7, {"בְּרֵאשִׁ֖ית"}},
      {"世人", 9, {"世人"}},
      {"aime", 10, {"aimé"}},
      {"/sanctif(y|ied)/", 13, {"sanctified"}},
      {"god -(light OR heaven) word", 3, {"Word", "Word", "God"}},
  };
  std::thread t([&] {
    ASSERT_EQ(bible_import_file(file.path.c_str()), 0);
    for (const Case &c : cases) {
      Answer a = ask(c.query, nullptr);
      ASSERT_EQ(a.rc, 0) << c.query << ": " << a.error;
      const std::string want = "user Genesis 1:" + std::to_string(c.verse);
      size_t i = 0;
      while (i < a.refs.size() && a.refs[i] != want) i++;
      ASSERT_LT(i, a.refs.size()) << c.query;
      EXPECT_EQ(a.marked[i], c.marked) << c.query;
    }
  });
  t.join();
}

// A word's ranges in a verse of ASCII are found by its bytes, in any other
// verse by cutting the verse into words: the same verse with one accented
// word more (verse 2) marks the same words as the ASCII one (verse 1).
TEST(ReaderSearchQuery, MatchRangesAlikeInAsciiAndOtherVerses) {
  TempFile file(
      "Faithful faith, unfaithful faith3 3faith faithFAITH faith\n"
      "Faithful faith, unfaithful faith3 3faith faithFAITH faith \xc3\xa9t\xc3\xa9\n");
  const unsigned parts = LANG & ~ORVO_READER_WHOLE_WORDS;
  struct Case {
    const char *query;
    unsigned flags;
    std::vector<std::string> marked;
  } cases[] = {
      {"faith", LANG, {"faith", "faith"}},
      {"FAITH*", LANG, {"Faithful", "faith", "faith3", "faithFAITH", "faith"}},
      {"faith",
       parts,
       {"Faithful", "faith", "unfaithful", "faith3", "3faith", "faithFAITH", "faith"}},
      {"3faith OR faith3", LANG, {"faith3", "3faith"}},
      {"ful", parts, {"Faithful", "unfaithful"}},
  };
  std::thread t([&] {
    ASSERT_EQ(bible_import_file(file.path.c_str()), 0);
    for (const Case &c : cases) {
      Answer a = ask(c.query, nullptr, c.flags);
      ASSERT_EQ(a.rc, 0) << c.query << ": " << a.error;
      ASSERT_EQ(a.marked.size(), 2u) << c.query;
      EXPECT_EQ(a.marked[0], c.marked) << c.query;
      EXPECT_EQ(a.marked[1], c.marked) << c.query;
    }
  });
  t.join();
}

// word_starts_at says "a word begins here" exactly where word_next, cutting
// from the start, begins one: at every byte of texts with marks before,
// inside and after words, characters that stand alone (Han, kana) beside
// letters and marks, and of the folded verses of six versions in five
// scripts, marks kept and marks folded away.
TEST(ReaderWordCut, WordStartsAtAgreesWithTheCut) {
  auto check = [](const char *t, size_t n, const std::string &what) {
    std::set<size_t> starts;
    size_t pos = 0, s, e;
    while (word_next(t, n, &pos, &s, &e)) starts.insert(s);
    for (size_t a = 0; a <= n; a++)
      if (word_starts_at(t, n, a) != (starts.count(a) == 1)) {
        ADD_FAILURE() << what << ": byte " << a << " of \"" << std::string(t, n) << "\"";
        return false;
      }
    return true;
  };
  const char *fixtures[] = {
      "",
      "a",
      "\u0301abc d",                 // a mark before any word
      "x\u0301y, z\u0301 \u0301 w",  // marks inside and after words, a mark alone
      "神愛世abc人",                 // Han beside letters
      "中\u0301文 a中",              // a mark after Han
      "わたしは道",                  // kana and Han
      "אֱלֹהִ֑ים אֵ֥ת",                    // pointed Hebrew
      "3john 1:2-4; λόγος.",
  };
  for (const char *f : fixtures) check(f, strlen(f), "fixture");
  for (unsigned flags : {(unsigned)(FOLD_CASE | FOLD_MARKS), (unsigned)FOLD_CASE})
    for (const char *id : {"wlc", "byz", "synodal", "cuv", "lsg", "kjv"}) {
      ReaderVersionSet set;
      ASSERT_EQ(reader_open_versions("test", id, &set), 0) << id;
      const FoldedVersion *fv = folded_get("test", set.v[0], flags, nullptr);
      ASSERT_NE(fv, nullptr) << id;
      for (uint32_t k = 0; k < fv->verses; k += 5)
        if (!check(fv->text + fv->starts[k], fv->starts[k + 1] - fv->starts[k] - 1,
                   std::string(id) + " verse " + std::to_string(k)))
          return;
    }
}

TEST(ReaderSearchQuery, ParseErrorsNameThePosition) {
  struct Case {
    const char *query;
    int code;
    const char *error;
  } cases[] = {
      {"(faith", ORVO_READER_E_MALFORMED, "unclosed ( at position 1 of \"(faith\""},
      {"faith)", ORVO_READER_E_MALFORMED, "unbalanced ) at position 6 of \"faith)\""},
      {"love \"one another", ORVO_READER_E_MALFORMED, "unclosed \" at position 6"},
      {"a /b(", ORVO_READER_E_MALFORMED, "unclosed / at position 3"},
      {"a /b(/", ORVO_READER_E_MALFORMED, "bad regular expression (missing ): b() at position 3"},
      {"OR love", ORVO_READER_E_MALFORMED, "OR without a term before it at position 1"},
      {"love OR", ORVO_READER_E_MALFORMED, "OR without a term after it at position 6"},
      {"love OR OR hope", ORVO_READER_E_MALFORMED, "OR without a term after it at position 6"},
      {"love NOT", ORVO_READER_E_MALFORMED, "NOT without a term after it at position 6"},
      {"love ()", ORVO_READER_E_MALFORMED, "empty parentheses at position 6"},
      {"NEAR love", ORVO_READER_E_MALFORMED, "NEAR without a term before it at position 1"},
      {"love NEAR", ORVO_READER_E_MALFORMED, "NEAR without a term after it at position 6"},
      {"a NEAR/x b", ORVO_READER_E_MALFORMED,
       "NEAR/ takes a number of words from 0 to 1000 at "
       "position 3"},
      {"a NEAR/1001 b", ORVO_READER_E_MALFORMED, "at position 3"},
      {"a NEAR (b OR c)", ORVO_READER_E_MALFORMED,
       "NEAR joins words and phrases only at position 3"},
      {"a NEAR /b/", ORVO_READER_E_MALFORMED, "NEAR joins words and phrases only at position 3"},
      {"love *", ORVO_READER_E_MALFORMED, "* without letters before it at position 6"},
      {"love ,*", ORVO_READER_E_MALFORMED, "* without letters before it at position 6"},
      {"love nosuch:value", ORVO_READER_E_MALFORMED,
       "unknown field \"nosuch\" at position 6 of \"love nosuch:value\""},
      {"λόγος (ἀρχῇ", ORVO_READER_E_MALFORMED, "unclosed ( at position 12"},  // bytes, from 1
      {"", ORVO_READER_E_BAD_ARGUMENT, "empty query"},
      {" , ; ", ORVO_READER_E_BAD_ARGUMENT, "empty query"},
  };
  for (const Case &c : cases) {
    Answer a = ask(c.query, "kjv");
    EXPECT_EQ(a.rc, -1) << c.query;
    EXPECT_EQ(a.code, c.code) << c.query << ": " << a.error;
    EXPECT_NE(a.error.find(c.error), std::string::npos) << c.query << ": " << a.error;
    EXPECT_EQ(a.error.rfind("orvo_reader_search: ", 0), 0u) << a.error;
  }
}

// Queries built to cost: each is answered or refused with a clear message,
// never left to run away.
TEST(ReaderSearchQuery, HostileQueriesAnswerOrRefuse) {
  const char *all = "kjv,byz,cuv";
  std::string many, too_many, deep, too_deep, ors;
  for (int i = 0; i < ORVO_READER_QUERY_MAX_TERMS; i++) many += "god ";
  too_many = many + "god";
  for (int i = 0; i < ORVO_READER_QUERY_MAX_TERMS / 2 - 1; i++) ors += "god OR ";
  ors += "light";
  for (int i = 0; i < ORVO_READER_QUERY_MAX_DEPTH; i++) deep += "(";
  deep += "god";
  for (int i = 0; i < ORVO_READER_QUERY_MAX_DEPTH; i++) deep += ")";
  too_deep = "(" + deep + ")";
  std::string nots;
  for (int i = 0; i <= ORVO_READER_QUERY_MAX_DEPTH; i++) nots += "NOT ";
  nots += "god";
  struct Case {
    std::string query;
    int rc;  // 0 answered with hits, -1 refused
    int code;
    const char *error;
  } cases[] = {
      {many, 0, 0, ""},
      {ors, 0, 0, ""},
      {too_many, -1, ORVO_READER_E_LIMIT, "more than 1000 terms at position"},
      {deep, 0, 0, ""},
      {too_deep, -1, ORVO_READER_E_LIMIT, "nested deeper than 64 at position 65"},
      {nots, -1, ORVO_READER_E_LIMIT, "nested deeper than 64"},
      // Patterns that explode a backtracking engine run in linear time.
      {"/(a+)+$/", 0, 0, ""},
      {"/(a|aa)*c$/", 1, 0, ""},
      {"/(x+x+)+y/", 1, 0, ""},
      {"/(.*)*(.*)*(.*)*z{3}q/", 1, 0, ""},
      // A pattern too large to compile in the budget.
      {"/[\\pL\\pN]{1000}[\\pL\\pN]{1000}[\\pL\\pN]{1000}/", -1, ORVO_READER_E_LIMIT,
       "regular expression too large (pattern too large - compile failed) at position 1"},
      {"/((a{100}){100}){100}/", -1, ORVO_READER_E_LIMIT, "regular expression too large"},
      // Matching everything is bounded by the verses.
      {"/./", 0, 0, ""},
      {"/x*/", 0, 0, ""},
      // A prefix standing for too many words is refused; one letter is.
      {"\"the* of\"", 0, 0, ""},
      {"t*", 0, 0, ""},
      {"the NEAR/1000 and", 0, 0, ""},
      {"-the", 0, 0, ""},
      {std::string(ORVO_READER_QUERY_MAX_BYTES + 1, 'a'), -1, ORVO_READER_E_LIMIT,
       "query of more than 16384 bytes"},
  };
  for (const Case &c : cases) {
    Answer a = ask(c.query.c_str(), all, LANG, 0, 5);
    const std::string what = c.query.substr(0, 60);
    EXPECT_EQ(a.rc, c.rc) << what << ": " << a.error;
    if (c.rc < 0) {
      EXPECT_EQ(a.code, c.code) << what << ": " << a.error;
      EXPECT_NE(a.error.find(c.error), std::string::npos) << what << ": " << a.error;
    }
  }
  // A word found inside words that stands for most words of a version.
  Answer inside = ask("ε", all, LANG & ~ORVO_READER_WHOLE_WORDS, 0, 5);
  EXPECT_EQ(inside.code, ORVO_READER_E_LIMIT);
  EXPECT_NE(inside.error.find("stands for more than 5000 words of byz"), std::string::npos)
      << inside.error;
  // Many threads, each with its hostile query, all bounded.
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; i++)
    threads.emplace_back([&, i] {
      Answer a = ask(i % 2 ? "/(a+)+$/" : many.c_str(), all, LANG, 0, 1);
      EXPECT_EQ(a.rc, 0) << a.error;
    });
  for (auto &t : threads) t.join();
}

// The answer's counting: totals per version and per book, paging,
// relevance and grouping, in scripts of every kind.
TEST(ReaderSearchQuery, TotalsPagingRelevanceAndGroups) {
  Answer whole = ask("\"in the beginning\"", "kjv,darby");
  ASSERT_EQ(whole.rc, 0) << whole.error;
  // Darby brackets the words its translators added: words make a phrase.
  EXPECT_NE(std::find(whole.refs.begin(), whole.refs.end(), "darby John 1:1"), whole.refs.end());
  yyjson_doc *doc = parse_json(whole.json.c_str());
  yyjson_val *root = yyjson_doc_get_root(doc);
  long by_version = 0, by_book = 0;
  size_t i, n;
  yyjson_val *v;
  yyjson_arr_foreach(yyjson_obj_get(root, "by_version"), i, n, v) {
    by_version += (long)yyjson_get_sint(yyjson_obj_get(v, "total"));
  }
  int last_book = 0;
  yyjson_arr_foreach(yyjson_obj_get(root, "by_book"), i, n, v) {
    const int b = (int)yyjson_get_sint(yyjson_obj_get(v, "book_number"));
    EXPECT_GT(b, last_book);
    EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(v, "book")), reader_book_name(b));
    last_book = b;
    by_book += (long)yyjson_get_sint(yyjson_obj_get(v, "total"));
  }
  EXPECT_EQ(by_version, whole.total);
  EXPECT_EQ(by_book, whole.total);
  EXPECT_EQ(yyjson_arr_size(yyjson_obj_get(root, "by_version")), 2u);
  yyjson_doc_free(doc);
  // Pages join up to the whole.
  std::vector<std::string> joined;
  for (int off = 0; off < whole.total; off += 7) {
    Answer page = ask("\"in the beginning\"", "kjv,darby", LANG, off, 7);
    EXPECT_EQ(page.total, whole.total);
    joined.insert(joined.end(), page.refs.begin(), page.refs.end());
  }
  EXPECT_EQ(joined, whole.refs);
  Answer past = ask("\"in the beginning\"", "kjv,darby", LANG, 100000, 5);
  EXPECT_EQ(past.rc, 0);
  EXPECT_TRUE(past.refs.empty());
  EXPECT_EQ(ask("god", "kjv", LANG, -1, 5).code, ORVO_READER_E_BAD_ARGUMENT);
  // Relevance: the phrase itself above its words found apart; scores fall.
  Answer rel = ask("\"love one another\" OR (love one another)", "kjv",
                   LANG | ORVO_READER_RELEVANCE, 0, 100000);
  ASSERT_EQ(rel.rc, 0);
  Answer phrase = ask("\"love one another\"", "kjv", LANG);
  std::set<std::string> in_phrase(phrase.refs.begin(), phrase.refs.end());
  ASSERT_GT(rel.refs.size(), in_phrase.size());
  for (size_t k = 0; k < in_phrase.size(); k++) EXPECT_TRUE(in_phrase.count(rel.refs[k]));
  doc = parse_json(rel.json.c_str());
  double last = 1e300;
  yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(doc), "hits"), i, n, v) {
    const double s = yyjson_get_real(yyjson_obj_get(v, "score"));
    EXPECT_LE(s, last);
    last = s;
  }
  EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(yyjson_doc_get_root(doc), "order")), "relevance");
  yyjson_doc_free(doc);
  // Grouping: one row per English verse, each version's hit in it.
  const unsigned group = LANG | ORVO_READER_GROUP;
  const int rc = orvo_reader_search_page("ΛΟΓΟΣ OR слово OR word", "byz,synodal,kjv", "John", group,
                                         0, 3);
  ASSERT_EQ(rc, 0) << orvo_reader_last_error();
  doc = parse_json(orvo_reader_json());
  root = yyjson_doc_get_root(doc);
  EXPECT_EQ(yyjson_obj_get(root, "hits"), nullptr);
  EXPECT_GE(yyjson_get_sint(yyjson_obj_get(root, "total_groups")), 3);
  yyjson_val *first = yyjson_arr_get(yyjson_obj_get(root, "groups"), 0);
  EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(first, "kjv_ref")), "John 1:1");
  std::vector<std::string> versions;
  yyjson_arr_foreach(yyjson_obj_get(first, "hits"), i, n, v) {
    versions.push_back(yyjson_get_str(yyjson_obj_get(v, "version")));
    EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(v, "kjv_ref")), "John 1:1");
  }
  EXPECT_EQ(versions, (std::vector<std::string>{"byz", "synodal", "kjv"}));
  EXPECT_EQ(yyjson_arr_size(yyjson_obj_get(root, "groups")), 3u);
  yyjson_doc_free(doc);
}

// ---- the differential test --------------------------------------------------

// Every verse of a version, from the core.
std::vector<ref::Verse> gather(const char *id) {
  std::vector<ref::Verse> out;
  EXPECT_EQ(bible_load(id), 0);
  for (int b = 1; b <= 86; b++) {
    const char *name = reader_book_name(b);
    for (int c = 1; bible_chapter(name, c) == 0; c++) {
      for (int k = 1;; k++) {
        std::string r = std::string(name) + " " + std::to_string(c) + ":" + std::to_string(k);
        int rc = bible_lookup(r.c_str());
        if (rc == 1 && strcmp(bible_last_error(), "bible_lookup: no text") != 0) break;
        if (rc < 0) break;
        out.push_back({b, name, c, k, rc == 0 ? orvo_text_last() : ""});
      }
    }
  }
  return out;
}

// Queries of every form cut from the words of real verses.
std::vector<std::string> queries_from(const std::vector<qref::Verse> &verses) {
  std::vector<std::string> q;
  const size_t picks = 3, step = verses.size() / (picks + 1);
  for (size_t p = 1; p <= picks; p++) {
    const std::vector<std::string> &w = verses[p * step].words;
    if (w.size() < 4) continue;
    q.push_back(w[1]);
    q.push_back(w[0] + " " + w[2]);
    q.push_back("\"" + w[0] + " " + w[1] + "\"");
    q.push_back("\"" + w[1] + " " + w[2] + " " + w[3] + "\"");
    q.push_back(w[1] + " OR " + w[3]);
    q.push_back(w[0] + " -" + w[1]);
    q.push_back("(" + w[0] + " OR " + w[2] + ") NOT " + w[3]);
    q.push_back(w[0] + " NEAR/2 " + w[3]);
    q.push_back("\"" + w[0] + " " + w[1] + "\" NEAR " + w[3]);
    if (ref::code_points(w[2]).size() >= 4) q.push_back(ref::first_chars(w[2], 3) + "*");
    q.push_back("/" + w[1] + "/");
  }
  return q;
}

void compare(const char *id, const std::vector<ref::Verse> &raw, const std::vector<std::string> &qs,
             unsigned flags) {
  const unsigned fold_flags = flags & (ORVO_READER_CASE | ORVO_READER_MARKS);
  std::vector<qref::Verse> verses;
  for (const ref::Verse &v : raw) verses.push_back(qref::verse_of(v.text, fold_flags));
  for (const std::string &q : qs) {
    Query parsed;
    ASSERT_EQ(query_parse("test", q.c_str(), fold_flags, flags & ORVO_READER_WHOLE_WORDS, &parsed),
              0)
        << q;
    std::vector<std::string> want;
    for (size_t i : qref::search(parsed, verses))
      want.push_back(std::string(id[0] ? id : "user") + " " + raw[i].book + " " +
                     std::to_string(raw[i].chapter) + ":" + std::to_string(raw[i].verse));
    Answer got = ask(q.c_str(), id[0] ? id : nullptr, flags);
    ASSERT_GE(got.rc, 0) << id << " " << q << ": " << got.error;
    EXPECT_EQ(got.refs, want) << id << " " << q;
    if (::testing::Test::HasFailure()) return;
  }
}

void five_scripts();

// (On a thread of its own: the versions it reads through the core stay
// loaded on that thread only.)
TEST(ReaderSearchQueryDifferential, FiveScriptsIndexEqualsPlainEvaluation) {
  std::thread t([] { five_scripts(); });
  t.join();
}

void five_scripts() {
  for (const char *id : {"byz", "wlc", "synodal", "cuv", "lsg"}) {
    std::vector<ref::Verse> raw = gather(id);
    ASSERT_GT(raw.size(), 1000u) << id;
    for (unsigned flags : {LANG, LANG & ~ORVO_READER_MARKS}) {
      std::vector<qref::Verse> folded;
      for (const ref::Verse &v : raw)
        folded.push_back(qref::verse_of(v.text, flags & (ORVO_READER_CASE | ORVO_READER_MARKS)));
      std::vector<std::string> qs = queries_from(folded);
      ASSERT_GE(qs.size(), 20u) << id;
      compare(id, raw, qs, flags);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A pattern that holds ASCII atoms is tried only on the verses whose words
// hold one: the same verses as the plain evaluation, for atoms in
// alternatives, inside words, beside ^, $ and \b, in a pattern that spans
// words, one found nowhere, and patterns the prefilter must leave alone (an
// atom across a blank, case kept).
TEST(ReaderSearchQueryDifferential, RegexPrefilterEqualsPlainEvaluation) {
  std::thread t([] {
    const std::vector<std::string> qs = {"/melch/", "/qu[ia]ck/", "/(abra|isa)ac?h?am/",
                                         "/sanctif(y|ied)\\b/", "/^and god/", "/lord\\.?$/",
                                         "/faith.{0,30}works/", "/zzqq/", "/th(e|y) (lord|god)/",
                                         "/ETERNEL|seigneur/", "/\\bdieu\\b/", "/j[eé]sus christ/",
                                         "/[0-9]{3}/", "/a b/", "/x*zz/", "/(a+)+ham$/",
                                         // Patterns most verses match, past
                                         // the point the pass goes verse by verse.
                                         "/./", "/e/", "/[^a-z ]/", "/[a-z]+ [a-z]+/"};
    for (const char *id : {"kjv", "lsg"}) {
      const std::vector<ref::Verse> raw = gather(id);
      ASSERT_GT(raw.size(), 1000u) << id;
      compare(id, raw, qs, LANG);
      compare(id, raw, {"/Lord/", "/melch/", "/^And God/"}, LANG & ~ORVO_READER_CASE);
      if (::testing::Test::HasFailure()) return;
    }
  });
  t.join();
}

TEST(ReaderSearchQueryDifferential, ImportedFile) {
  TempFile file(FIXTURE);
  std::thread t([&] {
    ASSERT_EQ(bible_import_file(file.path.c_str()), 0);
    std::vector<ref::Verse> raw;
    const std::string text = FIXTURE;
    size_t start = 0;
    for (int k = 1; start < text.size(); k++) {
      const size_t nl = text.find('\n', start);
      raw.push_back({1, "Genesis", 1, k, text.substr(start, nl - start)});
      start = nl + 1;
    }
    const std::vector<std::string> qs = {
        "god",        "\"in the beginning\"", "lov* OR λογος", "-god",     "世人 OR 真理",
        "word -with", "faith NEAR/3 works",   "/th[a-z]+/",    "aime dieu"};
    compare("", raw, qs, LANG);
    compare("", raw, {"ove", "\"the wor\"", "eginn -god"}, LANG & ~ORVO_READER_WHOLE_WORDS);
  });
  t.join();
}

}  // namespace

// Field terms of the language find the verses a word study lists: the same
// word data, one through the search's evaluator, the other through the
// study's own walk, each mapped onto the version through the alignment.
TEST(ReaderSearchQueryFields, StrongsTermsFindTheVersesOfTheWordStudy) {
  struct Case {
    const char *key, *edition, *version;
  } cases[] = {
      {"G25", "TR1894", "kjv"},
      {"G2316", "RP2018", "byz"},
      {"H430", "OSHB", "wlc"},
      {"H1254", "OSHB", "kjv"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(orvo_reader_word_study(c.key, c.edition, c.version, 0), 0)
        << orvo_reader_last_error();
    yyjson_doc *doc = parse_json(orvo_reader_json());
    ASSERT_TRUE(doc);
    std::set<std::string> study;
    size_t i, n;
    yyjson_val *row;
    yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(doc), "verses"), i, n, row) {
      const char *r = yyjson_get_str(yyjson_arr_get(yyjson_obj_get(row, "refs"), 0));
      if (r) study.insert(std::string(c.version) + " " + r);
    }
    yyjson_doc_free(doc);
    const std::string q = std::string("strongs:") + c.key;
    const Answer a = ask(q.c_str(), c.version);
    ASSERT_EQ(a.rc, 0) << a.error;
    const std::set<std::string> found(a.refs.begin(), a.refs.end());
    EXPECT_EQ(found, study);
  }
  // Combined with words and with each other in one verse.
  const Answer both = ask("strongs:G25 world", "kjv");
  ASSERT_EQ(both.rc, 0) << both.error;
  EXPECT_NE(std::find(both.refs.begin(), both.refs.end(), "kjv John 3:16"), both.refs.end());
  const Answer none = ask("strongs:G25 -strongs:G25", "kjv");
  EXPECT_EQ(none.rc, 1);
  // A value of several words, quoted; the plain words take first and
  // second aorists alike.
  const Answer quoted = ask("morph:\"aorist active imperative\" strongs:G25", "kjv");
  const Answer coded = ask("(morph:V-AAM OR morph:V-2AAM) strongs:G25", "kjv");
  ASSERT_EQ(quoted.rc, 0) << quoted.error;
  EXPECT_EQ(quoted.refs, coded.refs);
  const Answer bad = ask("love strongs:", "kjv");
  EXPECT_EQ(bad.rc, -1);
  EXPECT_EQ(bad.code, ORVO_READER_E_MALFORMED);
  EXPECT_NE(bad.error.find("no value after \"strongs:\" at position 6"), std::string::npos)
      << bad.error;
}
