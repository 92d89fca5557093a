// Citations as readers of each language write them (the convention follows
// the language of the book name typed), the parts of a passage no version
// holds, a reading in the numbering of a version, and the names near an
// unknown book.
#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "booknames.h"
#include "booknames_extra.h"
#include "orvo_bible_reader.h"
#include "reader_context.h"
#include "reader_test_util.h"

namespace {

using reader_test::expand;
using reader_test::own_refs;
using reader_test::Row;
using reader_test::str_or_null;

struct Reading {
  int rc = -1;
  std::string passage, numbering;
  std::vector<Row> rows;
  std::vector<std::string> refs;                // each row's "ref"
  std::vector<std::vector<std::string>> texts;  // "<null>" for null
  std::vector<std::vector<std::string>> own;    // each row's "refs", several joined by " + "
  std::vector<std::string> missing;
  bool has_missing = false;
};

Reading parse_result(int rc) {
  Reading r;
  r.rc = rc;
  if (rc < 0) return r;
  yyjson_doc *doc = parse_json(orvo_reader_json());
  EXPECT_NE(doc, nullptr) << orvo_reader_json();
  if (!doc) return r;
  yyjson_val *root = yyjson_doc_get_root(doc);
  r.passage = yyjson_get_str(yyjson_obj_get(root, "passage"));
  const char *numbering = yyjson_get_str(yyjson_obj_get(root, "numbering"));
  r.numbering = numbering ? numbering : "";
  size_t i, n, j, m;
  yyjson_val *v, *x;
  yyjson_arr_foreach(yyjson_obj_get(root, "verses"), i, n, v) {
    r.rows.push_back(Row{(int)yyjson_get_int(yyjson_obj_get(v, "book_number")),
                         (int)yyjson_get_int(yyjson_obj_get(v, "chapter")),
                         (int)yyjson_get_int(yyjson_obj_get(v, "verse"))});
    r.refs.push_back(yyjson_get_str(yyjson_obj_get(v, "ref")));
    std::vector<std::string> t, o;
    yyjson_arr_foreach(yyjson_obj_get(v, "texts"), j, m, x) t.push_back(str_or_null(x));
    yyjson_arr_foreach(yyjson_obj_get(v, "refs"), j, m, x) {
      const std::vector<std::string> refs = own_refs(x);
      std::string s = yyjson_is_null(x) ? reader_test::NUL : "";
      for (size_t k = 0; k < refs.size(); k++) {
        if (k) s += " + ";
        s += refs[k];
      }
      o.push_back(s);
    }
    r.texts.push_back(t);
    r.own.push_back(o);
  }
  yyjson_val *missing = yyjson_obj_get(root, "missing");
  r.has_missing = missing != nullptr;
  yyjson_arr_foreach(missing, i, n, v) r.missing.push_back(yyjson_get_str(v));
  yyjson_doc_free(doc);
  return r;
}

Reading passage(const char *versions, const char *text) {
  return parse_result(orvo_reader_passage(versions, text));
}

Reading aligned_in(const char *versions, const char *text, const char *numbering) {
  return parse_result(orvo_reader_aligned_in(versions, text, numbering));
}

// A verse's text as the version's data file gives it (books, chapters and
// verses in the library's numbers), read once per version.
std::string data_text(const char *version, int book, int chapter, int verse) {
  static std::map<std::string, std::map<std::tuple<int, int, int>, std::string>> cache;
  auto &texts = cache[version];
  if (texts.empty()) {
    std::string path = std::string(ORVO_TEXTS_DIR) + "/" + version + ".tsv.gz";
    gzFile f = gzopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    if (!f) return "";
    std::string line;
    char buf[8192];
    while (gzgets(f, buf, sizeof buf)) {
      line += buf;
      if (line.empty() || line.back() != '\n') continue;
      line.pop_back();
      int b = 0, c = 0, v = 0, at = 0;
      if (sscanf(line.c_str(), "%d\t%d\t%d\t%n", &b, &c, &v, &at) == 3)
        texts[{b, c, v}] = line.substr((size_t)at);
      line.clear();
    }
    gzclose(f);
  }
  auto it = texts.find({book, chapter, verse});
  return it == texts.end() ? "" : it->second;
}

struct Citation {
  const char *versions;
  const char *typed;
  const char *canonical;  // in English
  const char *rows;       // see expand()
};

// Per language, citations as its readers write them, each read in a
// version of that language. Chapter lengths are those of the versions
// named (John 3 has 36 verses in each).
const Citation kCitations[] = {
    // German: "," between chapter and verse, "." between verses, f./ff.
    {"luther", "Johannes 3,16", "John 3:16", "43 3:16"},
    {"luther", "Joh 3,16-18", "John 3:16\u201318", "43 3:16-18"},
    {"luther", "Offb 22,21", "Revelation 22:21", "66 22:21"},
    {"luther", "Röm 3,23; 6,23", "Romans 3:23; 6:23", "45 3:23 | 45 6:23"},
    {"luther", "Joh 3,16f.", "John 3:16\u201317", "43 3:16-17"},
    {"luther", "Joh 3,16ff.", "John 3:16ff.", "43 3:16-36"},
    {"luther", "Joh 3,16 ff", "John 3:16ff.", "43 3:16-36"},
    {"luther", "Joh 3,16.18", "John 3:16, 18", "43 3:16 | 43 3:18"},
    {"luther", "Joh 3,16-18.20", "John 3:16\u201318, 20", "43 3:16-18 | 43 3:20"},
    {"luther", "Joh 3,16-4,2", "John 3:16\u20134:2", "43 3:16-36 | 43 4:1-2"},
    {"luther", "Joh 3,16, Röm 5,8", "John 3:16, Romans 5:8", "43 3:16 | 45 5:8"},
    {"luther", "Joh 3, V. 16", "John 3:16", "43 3:16"},
    {"luther", "Joh 3 VV. 16-17", "John 3:16\u201317", "43 3:16-17"},
    {"luther", "1. Mose 1,1", "Genesis 1:1", "1 1:1"},
    {"luther", "Joh 3:16", "John 3:16", "43 3:16"},
    {"luther", "Joh 3; 5,2", "John 3; 5:2", "43 3:1-36 | 43 5:2"},
    {"luther", "Jud 5", "Jude 1:5", "65 1:5"},
    // French: "," or "." between chapter and verse; s./ss.
    {"lsg", "Jean 3.16", "John 3:16", "43 3:16"},
    {"lsg", "Jean 3,16", "John 3:16", "43 3:16"},
    {"lsg", "Jean 3.16-18", "John 3:16\u201318", "43 3:16-18"},
    {"lsg", "Jean 3.16,18", "John 3:16, 18", "43 3:16 | 43 3:18"},
    {"lsg", "Jean 3.16-4.2", "John 3:16\u20134:2", "43 3:16-36 | 43 4:1-2"},
    {"lsg", "Jn 3,16s", "John 3:16\u201317", "43 3:16-17"},
    {"lsg", "Jn 3,16 ss.", "John 3:16ff.", "43 3:16-36"},
    {"lsg", "Rm 5,8; 8,28", "Romans 5:8; 8:28", "45 5:8 | 45 8:28"},
    // Spanish
    {"rv1909", "Juan 3,16", "John 3:16", "43 3:16"},
    {"rv1909", "Juan 3:16-18, 20", "John 3:16\u201318, 20", "43 3:16-18 | 43 3:20"},
    {"rv1909", "Jn 3,16ss.", "John 3:16ff.", "43 3:16-36"},
    {"rv1909", "Sal 23", "Psalms 23", "19 23:1-6"},
    // Portuguese
    {"pt_acf", "João 3.16", "John 3:16", "43 3:16"},
    {"almeida", "Jo 3,16", "John 3:16", "43 3:16"},
    {"pt_acf", "Rm 8.28", "Romans 8:28", "45 8:28"},
    // Italian
    {"diodati", "Giovanni 3,16", "John 3:16", "43 3:16"},
    {"diodati", "Gv 3,16-18", "John 3:16\u201318", "43 3:16-18"},
    {"diodati", "Gv 3,16s.", "John 3:16\u201317", "43 3:16-17"},
    // Dutch
    {"svv", "Johannes 3,16", "John 3:16", "43 3:16"},
    {"svv", "Joh. 3:16", "John 3:16", "43 3:16"},
    {"svv", "Openb 22,21", "Revelation 22:21", "66 22:21"},
    // Russian (and the full name the data lacks)
    {"synodal", "Ин 3,16", "John 3:16", "43 3:16"},
    {"synodal", "От Иоанна 3:16-18", "John 3:16\u201318", "43 3:16-18"},
    {"synodal", "Сирах 1,1", "Sirach 1:1", "72 1:1"},
    {"synodal", "Пс 22:1", "Psalms 22:1", "19 22:1"},
    // Chinese: full-width digits and punctuation, 章 and 節
    {"cuv", "約翰福音3章16節", "John 3:16", "43 3:16"},
    {"cuv", "約翰福音 3：16", "John 3:16", "43 3:16"},
    {"cuv", "約翰福音３:１６", "John 3:16", "43 3:16"},
    {"cuv", "约翰福音3章16节", "John 3:16", "43 3:16"},
    {"cuv", "約翰福音3章16-18節", "John 3:16\u201318", "43 3:16-18"},
    {"cuv", "約翰福音3章16節至18節", "John 3:16\u201318", "43 3:16-18"},
    {"cuv", "約翰福音3章16節-4章2節", "John 3:16\u20134:2", "43 3:16-36 | 43 4:1-2"},
    {"cuv", "約3:16，18", "John 3:16, 18", "43 3:16 | 43 3:18"},
    {"cuv", "約3:16；4:2", "John 3:16; 4:2", "43 3:16 | 43 4:2"},
    {"cuv", "約翰福音3章", "John 3", "43 3:1-36"},
    {"cuv", "詩篇23篇", "Psalms 23", "19 23:1-6"},
    {"cuv", "《約翰福音》第3章16節", "John 3:16", "43 3:16"},
    {"cuv", "約翰福音第3章第16節", "John 3:16", "43 3:16"},
    // Korean: 장 and 절, 편 for a psalm
    {"kr", "요한복음 3장 16절", "John 3:16", "43 3:16"},
    {"kr", "요한복음 3:16", "John 3:16", "43 3:16"},
    {"kr", "요한복음 3장 16~18절", "John 3:16\u201318", "43 3:16-18"},
    {"kr", "시편 23편", "Psalms 23", "19 23:1-6"},
    // Arabic: Arabic-Indic and Persian digits, the Arabic comma, direction marks
    {"svd", "يوحنا ٣:١٦", "John 3:16", "43 3:16"},
    {"svd", "يوحنا 3: 16", "John 3:16", "43 3:16"},
    {"svd", "يوحنا ٣:١٦، ١٨", "John 3:16, 18", "43 3:16 | 43 3:18"},
    {"svd", "يوحنا ۳:۱۶", "John 3:16", "43 3:16"},
    {"svd", "\u200Fيوحنا \u200F٣:١٦\u200F", "John 3:16", "43 3:16"},
    // Hebrew: letter numerals, with or without geresh and gershayim
    {"wlc", "תהילים כג", "Psalms 23", "19 23:1-6"},
    {"wlc", "תהלים 23", "Psalms 23", "19 23:1-6"},
    {"wlc", "תהלים כ״ג", "Psalms 23", "19 23:1-6"},
    {"wlc", "תהלים כ\"ג, א", "Psalms 23:1", "19 23:1"},
    {"wlc", "תהלים קיט:קעו", "Psalms 119:176", "19 119:176"},
    {"wlc", "תהלים טו", "Psalms 15", "19 15:1-5"},
    {"wlc", "תהלים טז, א", "Psalms 16:1", "19 16:1"},
    {"wlc", "בראשית א, א", "Genesis 1:1", "1 1:1"},
    {"wlc", "בראשית א', ב'", "Genesis 1:2", "1 1:2"},
    {"wlc", "ישעיהו נג, ה", "Isaiah 53:5", "23 53:5"},
    {"wlc", "שמואל א ג, ד", "1 Samuel 3:4", "9 3:4"},
    {"wlc", "שפטים ב, א", "Judges 2:1", "7 2:1"},
    // Greek
    {"el_greek", "Κατα Ιωαννην 3,16", "John 3:16", "43 3:16"},
    {"el_greek", "Κατά Ιωάννην 3:16", "John 3:16", "43 3:16"},
    {"byz", "Ιωάννης 3,16-18", "John 3:16\u201318", "43 3:16-18"},
    {"byz", "Ιωάννης 3:16\u037E 4:2", "John 3:16; 4:2",
     "43 3:16 | 43 4:2"},  // the Greek question mark
    // Latin, Romanian
    {"vulgate", "Ioannes 3,16", "John 3:16", "43 3:16"},
    {"ro_cornilescu", "Ioan 3,16", "John 3:16", "43 3:16"},
    // English: the grammar as it was, and "3.16", f./ff., v./vv.
    {"kjv", "John 3.16", "John 3:16", "43 3:16"},
    {"kjv", "John 3.16-18", "John 3:16\u201318", "43 3:16-18"},
    {"kjv", "John 3:16f", "John 3:16\u201317", "43 3:16-17"},
    {"kjv", "John 3:16ff.", "John 3:16ff.", "43 3:16-36"},
    {"kjv", "John 3 v. 16", "John 3:16", "43 3:16"},
    {"kjv", "John 3, vv. 16-18", "John 3:16\u201318", "43 3:16-18"},
    {"kjv", "John 3:16, v. 18", "John 3:16, 18", "43 3:16 | 43 3:18"},
    {"kjv", "Joh 3,16", "John 3, 16", "43 3:1-36 | 43 16:1-33"},
    {"kjv", "Gen 1, 3", "Genesis 1, 3", "1 1:1-31 | 1 3:1-24"},
    {"kjv", "John ３:１６", "John 3:16", "43 3:16"},
    {"kjv", "John 3：16－18", "John 3:16\u201318", "43 3:16-18"},
    {"kjv", "John 3:16\u301C18", "John 3:16\u201318", "43 3:16-18"},  // the wave dash
    {"kjv", "John 3:16~18", "John 3:16\u201318", "43 3:16-18"},
    {"kjv", "John\u30003:16", "John 3:16", "43 3:16"},  // an ideographic space
    {"kjv", "John 3:16\u200E; 4:2", "John 3:16; 4:2", "43 3:16 | 43 4:2"},
};

TEST(Citations, EachLanguageAsItsReadersWrite) {
  for (const Citation &c : kCitations) {
    Reading r = passage(c.versions, c.typed);
    EXPECT_EQ(r.rc, 0) << c.versions << " " << c.typed << ": " << orvo_reader_last_error();
    EXPECT_EQ(r.passage, c.canonical) << c.versions << " " << c.typed;
    EXPECT_EQ(r.rows, expand(c.rows)) << c.versions << " " << c.typed;
  }
}

// The canonical form is English and reads back to the same rows in the
// same versions, whatever convention the citation was written in.
TEST(Citations, CanonicalFormReadsBackTheSame) {
  for (const Citation &c : kCitations) {
    Reading first = passage(c.versions, c.typed);
    if (first.rc != 0) continue;
    Reading again = passage(c.versions, first.passage.c_str());
    EXPECT_EQ(again.passage, first.passage) << c.versions << " " << c.typed;
    EXPECT_EQ(again.rows, first.rows) << c.versions << " " << c.typed;
  }
}

// A name that languages of both conventions share reads as the first
// version's language writes; a name only languages of one convention have
// reads so whatever the versions.
TEST(Citations, SharedNamesFollowTheFirstVersion) {
  const struct {
    const char *versions, *typed, *canonical;
  } cases[] = {
      {"kjv", "Joh 3,16", "John 3, 16"},         {"luther", "Joh 3,16", "John 3:16"},
      {"kjv,luther", "Gen 1,3", "Genesis 1, 3"}, {"luther,kjv", "Gen 1,3", "Genesis 1:3"},
      {"cuv", "Rom 5,8", "Romans 5, 8"},         {"lsg", "Rom 5,8", "Romans 5:8"},
      {"kjv", "Johannes 3,16", "John 3:16"},     {"kjv", "Offb 22,21", "Revelation 22:21"},
      {"kjv", "Jean 3.16", "John 3:16"},         {"luther,lsg", "Jean 3.16", "John 3:16"},
      {"kjv", "Ин 3,16", "John 3:16"},           {"kjv", "約翰福音 3,16", "John 3, 16"},
  };
  for (auto &c : cases) {
    Reading r = passage(c.versions, c.typed);
    EXPECT_GE(r.rc, 0) << c.versions << " " << c.typed << ": " << orvo_reader_last_error();
    EXPECT_EQ(r.passage, c.canonical) << c.versions << " " << c.typed;
  }
}

TEST(Citations, RefusalsSayHowToWriteIt) {
  const struct {
    const char *versions, *typed, *message;
  } cases[] = {
      {"luther", "Joh 3.16",
       "orvo_reader_passage: chapter and verse are written with \":\" or \",\" here, not \".\": \"3.16\" at position 5"},
      {"cuv", "約翰福音3.16",
       "orvo_reader_passage: chapter and verse are written with \":\" here, not \".\": \"3.16\" at position 13"},
      {"luther", "Joh 3ff.", "orvo_reader_passage: unexpected text at position 6: \"ff.\""},
      {"kjv", "John 3:16fff", "orvo_reader_passage: unexpected text at position 10: \"fff\""},
      {"kjv", "John 3:16 for", "orvo_reader_passage: unexpected text at position 11: \"for\""},
      {"kjv", "John ３1:1",
       "orvo_reader_passage: unexpected text at position 9: \"1:1\""},  // digits of two sets
      {"wlc", "תהלים כגב",
       "orvo_reader_passage: expected a chapter number at position 12: \"כגב\""},
      {"wlc", "תהלים קקק",
       "orvo_reader_passage: expected a chapter number at position 12: \"קקק\""},
      {"wlc", "תהלים גכ", "orvo_reader_passage: expected a chapter number at position 12: \"גכ\""},
      {"kjv", "John 1234567890",
       "orvo_reader_passage: number too large at position 6: \"1234567890\""},
      {"kjv", "John ١٢٣٤٥٦٧٨٩٠",
       "orvo_reader_passage: number too large at position 6: \"١٢٣٤٥٦٧٨٩٠\""},
      {"kjv", "John ٠:١", "orvo_reader_passage: no chapter 0 at position 6: \"٠:١\""},
      {"cuv", "約翰福X3章16節", "orvo_reader_passage: unknown book \"約翰福X\" at position 1"},
      {"kjv", "３:１６", "orvo_reader_passage: expected a book name at position 1: \"３:１６\""},
      {"kjv", "John 3:16；", "orvo_reader_passage: nothing after \";\" at position 10: \"；\""},
  };
  for (auto &c : cases) {
    EXPECT_EQ(orvo_reader_passage(c.versions, c.typed), -1) << c.typed;
    EXPECT_STREQ(orvo_reader_last_error(), c.message) << c.typed;
  }
}

// The reader's extra forms each name their book in their language.
TEST(Citations, ExtraBookNamesAreRead) {
  ASSERT_GT(BN_EXTRA_FORM_COUNT, 0u);
  for (size_t i = 0; i < BN_EXTRA_FORM_COUNT; i++) {
    const BnExtraForm &x = BN_EXTRA_FORMS[i];
    std::string text = std::string(x.form) + " 1:1";
    int order[] = {booknames_lang_of_catalogue(x.lang)};
    ASSERT_GE(order[0], 0) << x.lang;
    BookNameHit hit;
    EXPECT_EQ(booknames_match(text.data(), text.size(), order, 1, &hit), 1) << x.form;
    EXPECT_EQ(hit.book, x.book) << x.form;
    EXPECT_EQ(hit.len, strlen(x.form)) << x.form;
  }
}

struct Missing {
  const char *versions, *typed;
  int rc;
  std::vector<std::string> missing;
};

// Every part of a list or range that no version named holds is listed,
// whether or not the rest was found.
TEST(Citations, MissingPartsAreListed) {
  const Missing cases[] = {
      {"kjv", "Rom 3:1; 23", 0, {"Romans 23"}},
      {"kjv", "John 3:16, 99", 0, {"John 3:99"}},
      {"kjv", "Gen 50-51", 0, {"Genesis 51"}},
      {"kjv", "Gen 48-60", 0, {"Genesis 51\u201360"}},
      {"kjv", "John 21:24-99", 0, {"John 21:26\u201399"}},
      {"kjv", "Gen 49:20-52", 0, {"Genesis 49:34\u201352"}},
      {"kjv", "Gen 49:1-52:3", 0, {"Genesis 51:1\u201352:3"}},
      {"kjv", "Gen 50:20-52:3", 0, {"Genesis 51:1\u201352:3"}},
      {"kjv", "Gen 1:1; John 30; Jude 25; 30", 0, {"John 30", "Jude 1:30"}},
      {"kjv", "John 3:30ff.; 30:2ff.", 0, {"John 30:2ff."}},
      {"asv", "Tobit 1:1; Jude 5", 0, {"Tobit 1:1"}},
      {"asv", "Tobit; Jude 5", 0, {"Tobit"}},
      {"kjv", "Gen 1-999999999", 0, {"Genesis 51\u2013999999999"}},
      {"kjv", "John 30", 1, {"John 30"}},
      {"kjv", "Psalm 151", 1, {"Psalm 151"}},
      {"kjv", "Ps 151", 1, {"Psalms 151"}},
      {"luther", "Röm 3,1; 23", 0, {"Romans 23"}},
      // nothing is missing where some version named holds it
      {"asv,kjv", "Tobit 1:1", 0, {}},
      {"kjv,synodal", "Ps 9:39", 0, {}},
      {"kjv", "John 3:16-18; Jude", 0, {}},
  };
  for (const Missing &c : cases) {
    Reading r = passage(c.versions, c.typed);
    EXPECT_EQ(r.rc, c.rc) << c.typed << ": " << orvo_reader_last_error();
    EXPECT_EQ(r.missing, c.missing) << c.typed;
    EXPECT_EQ(r.has_missing, !c.missing.empty()) << c.typed << ": " << orvo_reader_json();
  }
  // Aligned readings, in the numbering they are read in.
  const struct {
    const char *versions, *typed, *numbering;
    std::vector<std::string> missing;
  } aligned[] = {
      {"kjv,synodal", "Ps 9:19-40", nullptr, {"Psalms 9:21\u201340"}},
      // English Psalms has no chapter 151: synodal's is the book Psalm 151
      {"kjv,synodal", "Ps 23; 151", nullptr, {"Psalms 151"}},
      {"kjv,synodal", "Ps 23; Psalm 151", nullptr, {}},
      {"synodal,kjv", "Ps 22:5-40", "synodal", {"Psalms 22:7\u201340"}},
      {"ubsgreek,kjv", "Acts 19:39-41", "ubsgreek", {"Acts 19:41"}},
      {"kjv,ubsgreek", "Acts 19:39-41", "kjv", {}},
      {"kjv,lsg", "Gen 1-999999999", nullptr, {"Genesis 51\u2013999999999"}},
  };
  for (auto &c : aligned) {
    Reading r = aligned_in(c.versions, c.typed, c.numbering);
    EXPECT_EQ(r.rc, 0) << c.typed << ": " << orvo_reader_last_error();
    EXPECT_EQ(r.missing, c.missing) << c.versions << " " << c.typed;
  }
}

TEST(Citations, MissingPartsSurviveEveryAllocationFailure) {
  for (int which = 0; which < 2; which++) {
    auto call = [which] {
      return which ? orvo_reader_aligned_in("synodal,kjv", "Ps 22:5-40; 9", "synodal")
                   : orvo_reader_passage("kjv,lsg", "Rom 3:1; 23; John 3:16, 99");
    };
    ASSERT_EQ(call(), 0) << orvo_reader_last_error();
    std::string want = orvo_reader_json();
    EXPECT_GT(reader_test::fail_each_allocation(call, want, 400), 3) << which;
  }
}

// A passage read in the numbering of a version: the rows are its verses,
// each beside the verses of the others that say the same.
TEST(Citations, ReadInTheNumberingOfAVersion) {
  Reading r = aligned_in("synodal,kjv", "Пс 22:1", "synodal");
  ASSERT_EQ(r.rc, 0) << orvo_reader_last_error();
  EXPECT_EQ(r.numbering, "synodal");
  EXPECT_EQ(r.passage, "Psalms 22:1");
  ASSERT_EQ(r.rows, expand("19 22:1"));
  EXPECT_EQ(r.refs[0], "Psalms 22:1");
  EXPECT_EQ(r.own[0], (std::vector<std::string>{"Psalms 22:1", "Psalms 23:1"}));
  EXPECT_EQ(r.texts[0], (std::vector<std::string>{data_text("synodal", 19, 22, 1),
                                                  data_text("kjv", 19, 23, 1)}));
  EXPECT_NE(r.texts[0][1], "");

  // The id is compared without regard to case.
  EXPECT_EQ(aligned_in("synodal,kjv", "Пс 22:1", "SYNODAL").rows, r.rows);

  // In the English numbering: the same as orvo_reader_aligned, with
  // "numbering" only when a version is named.
  ASSERT_EQ(orvo_reader_aligned("kjv,synodal", "Ps 23"), 0);
  std::string by_english = orvo_reader_json();
  ASSERT_EQ(orvo_reader_aligned_in("kjv,synodal", "Ps 23", nullptr), 0);
  EXPECT_EQ(orvo_reader_json(), by_english);
  ASSERT_EQ(orvo_reader_aligned_in("kjv,synodal", "Ps 23", ""), 0);
  EXPECT_EQ(orvo_reader_json(), by_english);
  Reading kjv = aligned_in("kjv,synodal", "Ps 23", "kjv");
  EXPECT_EQ(kjv.numbering, "kjv");
  EXPECT_EQ(kjv.rows, expand("19 23:1-6"));
  EXPECT_EQ(kjv.own[0], (std::vector<std::string>{"Psalms 23:1", "Psalms 22:1"}));

  // A psalm synodal holds as two of the English ones: its 39 verses in order,
  // its title without an English verse, its 9:22 beside English 10:1.
  Reading ps9 = aligned_in("synodal,kjv", "Пс 9", "synodal");
  ASSERT_EQ(ps9.rc, 0);
  EXPECT_EQ(ps9.rows, expand("19 9:1-39"));
  EXPECT_EQ(ps9.own[0], (std::vector<std::string>{"Psalms 9:1", "<null>"}));
  EXPECT_EQ(ps9.own[21], (std::vector<std::string>{"Psalms 9:22", "Psalms 10:1"}));
  EXPECT_EQ(ps9.texts[21][1], data_text("kjv", 19, 10, 1));

  // The Greek numbering holds English Acts 19:40-41 in its 19:40: one row.
  Reading acts = aligned_in("ubsgreek,kjv", "Acts 19:40", "ubsgreek");
  ASSERT_EQ(acts.rc, 0);
  ASSERT_EQ(acts.rows, expand("44 19:40"));
  EXPECT_EQ(acts.own[0], (std::vector<std::string>{"Acts 19:40", "Acts 19:40 + Acts 19:41"}));
  EXPECT_EQ(acts.texts[0][1], data_text("kjv", 44, 19, 40) + " " + data_text("kjv", 44, 19, 41));

  // The Hebrew numbering counts a psalm's title as its verses 1 and 2.
  Reading ps51 = aligned_in("wlc,kjv", "Ps 51:1-3", "wlc");
  ASSERT_EQ(ps51.rc, 0);
  EXPECT_EQ(ps51.refs, (std::vector<std::string>{"Psalms 51:1\u20132", "Psalms 51:3"}));
  EXPECT_EQ(ps51.own[0], (std::vector<std::string>{"Psalms 51:1 + Psalms 51:2", "<null>"}));
  EXPECT_EQ(ps51.own[1], (std::vector<std::string>{"Psalms 51:3", "Psalms 51:1"}));

  // The Vulgate's Daniel 13 is the English Susanna.
  Reading dan = aligned_in("vulgate,kjv", "Dan 13:1-2", "vulgate");
  ASSERT_EQ(dan.rc, 0);
  EXPECT_EQ(dan.rows, expand("27 13:1-2"));
  EXPECT_EQ(dan.own[0], (std::vector<std::string>{"Daniel 13:1", "Susanna 1:1"}));

  // A book the numbering version does not hold is read by its number.
  Reading john = aligned_in("wlc,kjv", "John 3:16", "wlc");
  ASSERT_EQ(john.rc, 0);
  EXPECT_EQ(john.rows, expand("43 3:16"));
  EXPECT_EQ(john.texts[0], (std::vector<std::string>{"<null>", data_text("kjv", 43, 3, 16)}));

  EXPECT_EQ(orvo_reader_aligned_in("kjv,lsg", "John 3:16", "synodal"), -1);
  EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_BAD_ARGUMENT);
  EXPECT_STREQ(orvo_reader_last_error(),
               "orvo_reader_aligned_in: numbering \"synodal\" is not one of the versions");
}

TEST(Citations, NearestNamesOfAnUnknownBook) {
  const struct {
    const char *versions, *typed;
    int rc;
    const char *name;
    int position;
    const char *lang;
    std::vector<std::string> names;
  } cases[] = {
      {"kjv", "Jeam 3:16", 0, "Jeam", 1, "eng", {"John", "James"}},
      {"lsg", "Jeam 3:16", 0, "Jeam", 1, "fra", {"Jean", "Jacques"}},
      {"kjv", "Jhx 3:16", 0, "Jhx", 1, "eng", {"John"}},
      {"kjv", "1 Jhx 2", 0, "1 Jhx", 1, "eng", {"1 John"}},
      {"kjv", "John 3:16; Jhx 2", 0, "Jhx", 12, "eng", {"John"}},
      {"kjv", "Иоан 3:16", 0, "Иоан", 1, "rus", {"От Иоанна"}},
      {"kjv", "Genesys 1", 0, "Genesys", 1, "eng", {"Genesis"}},
      {"cuv", "約翰福 3:16", 0, "約翰福", 1, "zho", {"約翰福音"}},
      {"kjv", "Xyzzy 3", 1, "Xyzzy", 1, "", {}},
  };
  for (auto &c : cases) {
    int rc = orvo_reader_nearest_books(c.versions, c.typed);
    EXPECT_EQ(rc, c.rc) << c.typed << ": " << orvo_reader_last_error();
    yyjson_doc *doc = parse_json(orvo_reader_json());
    ASSERT_NE(doc, nullptr) << c.typed;
    yyjson_val *root = yyjson_doc_get_root(doc);
    EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(root, "name")), c.name);
    EXPECT_EQ(yyjson_get_int(yyjson_obj_get(root, "position")), c.position) << c.typed;
    EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(root, "lang")), c.lang) << c.typed;
    std::vector<std::string> names;
    size_t i, n;
    yyjson_val *b;
    yyjson_arr_foreach(yyjson_obj_get(root, "books"), i, n, b)
        names.push_back(yyjson_get_str(yyjson_obj_get(b, "name")));
    EXPECT_EQ(names, c.names) << c.typed;
    yyjson_doc_free(doc);
  }
  EXPECT_STREQ(orvo_reader_last_error(), "orvo_reader_nearest_books: no book name near \"Xyzzy\"");

  // No unknown book: nothing to say; another refusal stands as it is.
  EXPECT_EQ(orvo_reader_nearest_books("kjv", "John 3:16"), 1);
  EXPECT_STREQ(orvo_reader_json(), "{\"name\":null,\"position\":0,\"lang\":\"\",\"books\":[]}");
  EXPECT_EQ(orvo_reader_nearest_books("kjv", "John 3:"), -1);
  EXPECT_STREQ(orvo_reader_last_error(),
               "orvo_reader_nearest_books: expected a verse number at the end");
  EXPECT_EQ(orvo_reader_nearest_books("kjv", nullptr), -1);
  EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_BAD_ARGUMENT);

  // Finding names leaves the error text of the call that failed before.
  EXPECT_EQ(orvo_reader_passage("kjv", "Jeam 3:16"), -1);
  std::string refusal = orvo_reader_last_error();
  EXPECT_EQ(orvo_reader_nearest_books("kjv", "Jeam 3:16"), 0);
  EXPECT_EQ(orvo_reader_last_error(), refusal);
  EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_OK);
}

}  // namespace
