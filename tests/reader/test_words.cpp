// The words under the text: the compiled word tables against a second
// reading of the data files, orvo_reader_words (Hebrew and Greek, ketiv and
// qere, verses where text and data differ, other numberings), the
// dictionary, word study, the parsing tables and the search field terms.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "door.h"
#include "field_terms.h"
#include "morph.h"
#include "orvo_bible_reader.h"
#include "reader_context.h"
#include "reader_test_util.h"
#include "words.h"

namespace {

// One row of a data file. In the word lists, columns 0 to 2 are book, chapter and verse, 3 is the
// word's place in the verse counted from 1, and 4 is its surface. Hebrew rows go on with lemma,
// morph, Strong's number, kind and the segmented form; Greek rows have the Strong's number in 5
// and the morph in 6.
typedef std::vector<std::string> Fields;

// The lines of a .tsv.gz of the data, split at tabs.
std::vector<Fields> read_tsv(const std::string &path) {
  // A file that cannot be opened gives an empty list and no error, so the row count checks in the
  // tests are what report it.
  std::vector<Fields> out;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return out;
  std::string line;
  char buf[1 << 16];
  // gzgets stops at a newline or when buf is full, so a line longer than buf arrives in pieces.
  // They are joined in line until the newline comes, and only then is the row split.
  while (gzgets(f, buf, sizeof buf)) {
    line += buf;
    if (line.empty() || line.back() != '\n') continue;
    line.pop_back();
    Fields fs;
    size_t at = 0;
    // Empty columns are kept, so that column numbers stay fixed: "a", tab, tab, "b" gives three
    // fields with the middle one empty. A line without a tab gives one field.
    for (;;) {
      size_t t = line.find('\t', at);
      fs.push_back(line.substr(at, t == std::string::npos ? std::string::npos : t - at));
      if (t == std::string::npos) break;
      at = t + 1;
    }
    out.push_back(fs);
    line.clear();
  }
  gzclose(f);
  return out;
}

// Each file is unpacked once per process and then kept. Loading another file does not move the
// entries of a std::map, so a reference returned earlier stays valid.
const std::vector<Fields> &data(const char *file) {
  static std::map<std::string, std::vector<Fields>> cache;
  auto it = cache.find(file);
  if (it == cache.end())
    it = cache.emplace(file, read_tsv(std::string(ORVO_WORDS_DIR) + "/" + file)).first;
  return it->second;
}

// The data's words of one verse.
std::vector<Fields> verse_words(const char *file, int b, int c, int v) {
  // Goes through the whole list and keeps the file's order, which lets the tests compare word i of
  // a result with row i here. An unknown verse gives an empty list.
  std::vector<Fields> out;
  for (const Fields &f : data(file))
    if (atoi(f[0].c_str()) == b && atoi(f[1].c_str()) == c && atoi(f[2].c_str()) == v)
      out.push_back(f);
  return out;
}

// A verse's text from the library's source texts.
std::string text_of(const char *version, int b, int c, int v) {
  // Reads the source file anew on each call, with no cache as in data(). A verse that is not there
  // gives an empty string.
  for (const Fields &f : read_tsv(std::string(ORVO_TEXTS_DIR) + "/" + version + ".tsv.gz"))
    if (atoi(f[0].c_str()) == b && atoi(f[1].c_str()) == c && atoi(f[2].c_str()) == v) return f[3];
  return "";
}

// Owns the parsed document. Values taken from root() point into it, so they must not be used after
// the Json goes out of scope.
struct Json {
  yyjson_doc *doc = nullptr;
  explicit Json(const char *text) : doc(parse_json(text)) {}
  ~Json() { yyjson_doc_free(doc); }
  yyjson_val *root() const { return yyjson_doc_get_root(doc); }
};

std::string str(yyjson_val *o, const char *key) {
  yyjson_val *v = yyjson_obj_get(o, key);
  return v && yyjson_is_str(v) ? yyjson_get_str(v) : std::string("<none>");
}

// The first data group of the first verse of a words result.
yyjson_val *first_group(const Json &j) {
  yyjson_val *verses = yyjson_obj_get(j.root(), "verses");
  yyjson_val *data = yyjson_obj_get(yyjson_arr_get(verses, 0), "data");
  return yyjson_arr_get(data, 0);
}

}  // namespace

// ---- the tables against the data -------------------------------------------

TEST(WordTables, HoldEveryWordOfEachList) {
  struct Case {
    const char *file;
    WordList list;
    // The counts are written out as well as compared with the tables, so a change in the data
    // files is noticed even if the tables were built again from the changed files.
    size_t words;
  } cases[] = {{"hebrew_oshb.tsv.gz", WORDS_OSHB, 306785},
               {"greek_rp2018.tsv.gz", WORDS_RP2018, 140149},
               {"greek_tr1550.tsv.gz", WORDS_TR1550, 140582},
               {"greek_tr1894.tsv.gz", WORDS_TR1894, 140658}};
  for (const Case &c : cases) {
    const std::vector<Fields> &rows = data(c.file);
    ASSERT_EQ(rows.size(), c.words) << c.file;
    const bool hebrew = c.list == WORDS_OSHB;
    // i runs through the file across all verses while vi and k walk the table. The table must
    // therefore hold its verses and words in exactly the file's order; one word too many or too
    // few shifts every comparison after it.
    size_t i = 0;
    for (uint32_t vi = 0; vi < words_verse_count(c.list); vi++) {
      const VersRef r = words_verse_ref(c.list, vi);
      for (uint32_t k = 0; k < words_in_verse(c.list, vi); k++, i++) {
        // Stops before rows[i] is read past its end, should the table hold more words than the
        // file. The check after the loops covers the opposite case, a table that ends early.
        ASSERT_LT(i, rows.size());
        const Fields &f = rows[i];
        ASSERT_EQ(r.book, atoi(f[0].c_str())) << c.file << " word " << i;
        ASSERT_EQ(r.chapter, atoi(f[1].c_str()));
        ASSERT_EQ(r.verse, atoi(f[2].c_str()));
        // k counts from 0 and the data's word column from 1.
        ASSERT_EQ((int)k + 1, atoi(f[3].c_str()));
        const WordForm *w = words_form(c.list, vi, k);
        char text[512];
        words_text(w, hebrew, 0, text, sizeof text);
        ASSERT_EQ(f[4], text) << c.file << " word " << i;
        if (hebrew) {
          // With the fourth argument... the same word is now asked for in its segmented form,
          // which is column 9; the call before it gave the plain surface of column 4.
          words_text(w, 1, 1, text, sizeof text);
          ASSERT_EQ(f[9], text);
          ASSERT_EQ(f[5], words_string(w->lemma));
          ASSERT_EQ(f[6], words_string(w->morph));
          ASSERT_EQ(f[8][0], (char)w->kind);
          // A dash in the data stands for a word without a number, which the table holds as 0.
          // Otherwise the letter is skipped: "H430" is read from its second character and gives
          // 430.
          ASSERT_EQ(f[7] == "-" ? 0 : atoi(f[7].c_str() + 1), w->strongs);
        } else {
          // In the Greek lists column 5 is the Strong's number as text, and the table keeps that
          // text in the lemma string.
          ASSERT_EQ(f[5], words_string(w->lemma));
          ASSERT_EQ(f[6], words_string(w->morph));
        }
      }
    }
    EXPECT_EQ(i, rows.size()) << c.file;
  }
}

TEST(WordTables, DictionaryHoldsEveryEntry) {
  const std::vector<Fields> &rows = data("strongs.tsv.gz");
  ASSERT_EQ(rows.size(), 14197u);
  ASSERT_EQ(words_entry_count(), rows.size());
  for (const Fields &f : rows) {
    // The key column is a letter and a number, so "H430" asks for Hebrew entry 430 and "G25" for
    // Greek entry 25. The two languages number separately, which is why the flag is needed.
    const WordEntry *e = words_entry(f[0][0] == 'H', atoi(f[0].c_str() + 1));
    ASSERT_NE(e, nullptr) << f[0];
    // Column 0 is the key, so entry field k sits in column k + 1. The file's columns and the order
    // of the field constants have to stay in step.
    for (int k = 0; k < WORDS_ENTRY_FIELDS; k++)
      ASSERT_EQ(f[(size_t)k + 1], words_entry_field(e, k)) << f[0];
  }
  EXPECT_EQ(words_entry(0, 2717), nullptr);  // a number Strong left unused
  EXPECT_EQ(words_entry(1, 8675), nullptr);
}

// ---- the words of a passage -------------------------------------------------

TEST(ReaderWords, Genesis1_1WordByWordAsTheDataGivesIt) {
  ASSERT_EQ(orvo_reader_words("wlc", "Gen 1:1"), 0) << orvo_reader_last_error();
  Json j(orvo_reader_json());
  yyjson_val *g = first_group(j);
  EXPECT_EQ(str(g, "edition"), "OSHB");
  EXPECT_EQ(str(g, "agreement"), "same");
  const std::vector<Fields> want = verse_words("hebrew_oshb.tsv.gz", 1, 1, 1);
  yyjson_val *words = yyjson_obj_get(g, "words");
  ASSERT_EQ(yyjson_arr_size(words), want.size());
  // The plain parsing of each word, from the codes' documentation.
  const char *parsing[] = {
      "preposition + noun, common, feminine singular absolute",
      "verb, qal, perfect, 3rd person masculine singular",
      "noun, common, masculine plural absolute",
      "particle, direct object marker",
      "particle, definite article + noun, common, masculine plural absolute",
      "conjunction + particle, direct object marker",
      "particle, definite article + noun, common, both genders singular absolute"};
  // The loop below indexes parsing[] by the data's word count, so both must have the same length
  // before it starts.
  ASSERT_EQ(want.size(), sizeof parsing / sizeof parsing[0]);
  for (size_t i = 0; i < want.size(); i++) {
    yyjson_val *w = yyjson_arr_get(words, i);
    EXPECT_EQ(str(w, "surface"), want[i][4]) << i;
    EXPECT_EQ(str(w, "segmented"), want[i][9]) << i;
    EXPECT_EQ(str(w, "morph"), want[i][6]) << i;
    EXPECT_EQ(str(w, "oshb_lemma"), want[i][5]) << i;
    EXPECT_EQ(str(w, "parsing"), parsing[i]) << i;
    EXPECT_EQ(str(yyjson_obj_get(w, "strongs"), "x"), "<none>");
    EXPECT_EQ(yyjson_get_str(yyjson_arr_get(yyjson_obj_get(w, "strongs"), 0)), want[i][7]) << i;
    // The lemma and gloss are not in the word list. They are looked up in the dictionary by the
    // number in column 7, and the result has to show the same entry.
    const WordEntry *e = words_entry(1, atoi(want[i][7].c_str() + 1));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(str(w, "lemma"), words_entry_field(e, WORDS_F_LEMMA));
    EXPECT_EQ(str(w, "gloss"), words_entry_field(e, WORDS_F_GLOSS));
    EXPECT_EQ(str(w, "kind"), "word");
  }
  EXPECT_EQ(str(yyjson_arr_get(words, 2), "transliteration"), "ʼĕlôhîym");
  // the verse's own text beside them
  yyjson_val *v0 = yyjson_arr_get(yyjson_obj_get(j.root(), "verses"), 0);
  EXPECT_EQ(str(v0, "text"), text_of("wlc", 1, 1, 1));
}

TEST(ReaderWords, John3_16LovedIsG25AoristActiveIndicative) {
  struct Case {
    const char *version, *passage, *edition, *agreement;
    const char *file;
  } cases[] = {
      {"kjv", "John 3:16", "TR1894", "beside", "greek_tr1894.tsv.gz"},
      {"byz", "John 3:16", "RP2018", "same", "greek_rp2018.tsv.gz"},
      {"synodal", "Ин 3:16", "TR1894", "beside", "greek_tr1894.tsv.gz"},  // Cyrillic text
      {"luther", "Joh 3,16", "TR1894", "beside", "greek_tr1894.tsv.gz"},
  };
  // byz is compared with the Greek edition it is a text of and reports "same". The translations
  // have no Greek words of their own, so TR1894 is set "beside" them.
  for (const Case &c : cases) {
    ASSERT_EQ(orvo_reader_words(c.version, c.passage), 0) << c.version << orvo_reader_last_error();
    Json j(orvo_reader_json());
    ASSERT_TRUE(j.doc);
    yyjson_val *g = first_group(j);
    EXPECT_EQ(str(g, "edition"), c.edition) << c.version;
    EXPECT_EQ(str(g, "agreement"), c.agreement) << c.version;
    // The reference of the data group is in English whatever language the passage was asked in, as
    // the Russian and German cases show.
    EXPECT_EQ(str(g, "ref"), "John 3:16");
    const std::vector<Fields> want = verse_words(c.file, 43, 3, 16);
    yyjson_val *words = yyjson_obj_get(g, "words");
    ASSERT_EQ(yyjson_arr_size(words), want.size()) << c.version;
    // Index 2 is the third word of the verse. It is checked against fixed values as well as
    // against the data row, so an error shared by the data and the result would still be seen.
    yyjson_val *w = yyjson_arr_get(words, 2);
    EXPECT_EQ(str(w, "surface"), "ηγαπησεν");
    EXPECT_EQ(str(w, "surface"), want[2][4]);
    EXPECT_EQ(yyjson_get_str(yyjson_arr_get(yyjson_obj_get(w, "strongs"), 0)), std::string("G25"));
    EXPECT_EQ(str(w, "morph"), "V-AAI-3S");
    EXPECT_EQ(str(w, "parsing"), "verb, aorist active indicative, 3rd person singular");
    EXPECT_EQ(str(w, "lemma"), words_entry_field(words_entry(0, 25), WORDS_F_LEMMA));
    EXPECT_EQ(str(w, "gloss"), "I love");
    yyjson_val *v0 = yyjson_arr_get(yyjson_obj_get(j.root(), "verses"), 0);
    EXPECT_EQ(str(v0, "text"), text_of(c.version, 43, 3, 16)) << c.version;
    EXPECT_TRUE(yyjson_is_obj(yyjson_obj_get(j.root(), "source")));
    // The attribution names the Hebrew source too, even though these passages are answered with
    // Greek words only.
    EXPECT_NE(
        str(yyjson_obj_get(j.root(), "source"), "attribution").find("Open Scriptures Hebrew Bible"),
        std::string::npos);
  }
}

TEST(ReaderWords, KetivAndQereComeInTheirOrder) {
  // The first verse of the data with a ketiv.
  int b = 0, c = 0, v = 0;
  // The verse is taken from the data rather than written into the test. If no row has the kind
  // "k", b stays 0 and the assertion below stops the test.
  for (const Fields &f : data("hebrew_oshb.tsv.gz"))
    if (f[8] == "k") {
      b = atoi(f[0].c_str());
      c = atoi(f[1].c_str());
      v = atoi(f[2].c_str());
      break;
    }
  ASSERT_GT(b, 0);
  const std::vector<Fields> want = verse_words("hebrew_oshb.tsv.gz", b, c, v);
  char passage[64];
  // The passage is built from the library's own book name, so it also has to be a name that
  // orvo_reader_words can read back.
  snprintf(passage, sizeof passage, "%s %d:%d", reader_book_name(b), c, v);
  ASSERT_EQ(orvo_reader_words("wlc", passage), 0) << orvo_reader_last_error();
  Json j(orvo_reader_json());
  yyjson_val *words = yyjson_obj_get(first_group(j), "words");
  ASSERT_EQ(yyjson_arr_size(words), want.size());
  bool after_ketiv = false;
  for (size_t i = 0; i < want.size(); i++) {
    yyjson_val *w = yyjson_arr_get(words, i);
    const std::string kind = str(w, "kind");
    EXPECT_EQ(kind, want[i][8] == "k" ? "ketiv" : want[i][8] == "q" ? "qere" : "word") << i;
    if (kind == "qere") {
      EXPECT_TRUE(after_ketiv) << "a qere follows its ketiv";
    }
    // Set by a ketiv, kept through any run of qere words, and cleared by an ordinary word. For
    // ketiv, qere, qere, word the values are true, true, true, false, so a second qere passes
    // while one straight after an ordinary word fails.
    after_ketiv = kind == "ketiv" || (after_ketiv && kind == "qere");
    EXPECT_EQ(str(w, "surface"), want[i][4]);
  }
}

TEST(ReaderWords, SaysWhereTextAndDataDiffer) {
  struct Case {
    const char *version, *passage, *agreement;
  } cases[] = {
      {"wlc", "Gen 14:17", "differs"},  // one word in the text, two in the data
      {"wlc", "Ps 106:1", "differs"},   // הללו יה
      {"wlc", "Gen 14:16", "same"},    {"byz", "John 18:11", "differs"},  // RP2005 -> RP2018
      {"byz", "John 18:10", "same"},   {"kjv", "Gen 14:17", "beside"},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(orvo_reader_words(c.version, c.passage), 0) << c.passage << orvo_reader_last_error();
    Json j(orvo_reader_json());
    yyjson_val *g = first_group(j);
    EXPECT_EQ(str(g, "agreement"), c.agreement) << c.version << " " << c.passage;
    // The note must be there exactly when the agreement is "differs", so a note beside "same" or
    // "beside" fails just as a missing one does.
    EXPECT_EQ(yyjson_obj_get(g, "note") != nullptr, std::string(c.agreement) == "differs")
        << c.passage;
  }
}

TEST(ReaderWords, OtherNumberingsFindTheDataVerse) {
  struct Case {
    const char *version, *passage, *data_ref;
  } cases[] = {
      {"kjv", "Mal 4:1", "Malachi 3:19"},  // the Hebrew numbering
      {"kjv", "Ps 51:1", "Psalms 51:3"},   // its title is two verses in Hebrew
      {"synodal", "Пс 22:1", "Psalms 23:1"},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(orvo_reader_words(c.version, c.passage), 0) << c.passage << orvo_reader_last_error();
    Json j(orvo_reader_json());
    // The group's ref names the verse in the data's numbering and not the one asked for: Psalm
    // 51:1 in kjv has to lead to Psalms 51:3.
    EXPECT_EQ(str(first_group(j), "ref"), c.data_ref) << c.version << " " << c.passage;
  }
}

// A return of -1 means the request itself could not be read or served, and 1 that it was
// understood but the version has no such verse. John ends at chapter 21, so John 22:1 gives 1.
TEST(ReaderWords, Refusals) {
  struct Case {
    const char *version, *passage;
    int rc, code;
  } cases[] = {
      {"kjv,lsg", "John 3:16", -1, ORVO_READER_E_BAD_ARGUMENT},
      {"nosuch", "John 3:16", -1, ORVO_READER_E_UNKNOWN_VERSION},
      {"kjv", "Jhx 3:16", -1, ORVO_READER_E_UNKNOWN_BOOK},
      {"kjv", "John 22:1", 1, ORVO_READER_E_NOT_IN_VERSION},
      {"kjv", nullptr, -1, ORVO_READER_E_BAD_ARGUMENT},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(orvo_reader_words(c.version, c.passage), c.rc) << (c.passage ? c.passage : "NULL");
    EXPECT_EQ(orvo_reader_last_error_code(), c.code) << orvo_reader_last_error();
  }
}

// ---- the dictionary ------------------------------------------------------------

TEST(ReaderStrongs, EntryByNumberOrLemmaWithCounts) {
  // The number's letter may be small and its digits may have leading zeros. A lemma is found with
  // or without its accents, and a Hebrew one without its vowel points.
  struct Case {
    const char *key, *number;
  } cases[] = {{"G25", "G25"},    {"g0025", "G25"}, {"ἀγαπάω", "G25"},
               {"αγαπαω", "G25"}, {"H430", "H430"}, {"אלהים", "H430"}};
  for (const Case &c : cases) {
    ASSERT_EQ(orvo_reader_strongs(c.key), 0) << c.key << orvo_reader_last_error();
    Json j(orvo_reader_json());
    yyjson_val *e = yyjson_arr_get(yyjson_obj_get(j.root(), "entries"), 0);
    EXPECT_EQ(str(e, "number"), c.number) << c.key;
  }
  // Counts against the data file: words carrying G25 in TR1894.
  size_t want = 0;
  // A plus sign is put on both sides so that only whole numbers match: "G25" becomes "+G25+" and
  // is found, while "G256" becomes "+G256+" and is not. The last test takes G25 as the first of
  // several alternatives separated by a bar. A word counts once however it matches.
  for (const Fields &f : data("greek_tr1894.tsv.gz"))
    if (std::string("+").append(f[5]).append("+").find("+G25+") != std::string::npos ||
        f[5] == "G25" || f[5].rfind("G25|", 0) == 0)
      want++;
  ASSERT_EQ(orvo_reader_strongs("G25"), 0);
  Json j(orvo_reader_json());
  yyjson_val *e = yyjson_arr_get(yyjson_obj_get(j.root(), "entries"), 0);
  EXPECT_EQ(yyjson_get_uint(yyjson_obj_get(yyjson_obj_get(e, "occurrences"), "TR1894")), want);
  // A Greek number has no words in the Hebrew list. yyjson_get_uint gives 0 for a missing key too,
  // so the edition may be left out or given as 0.
  EXPECT_EQ(yyjson_get_uint(yyjson_obj_get(yyjson_obj_get(e, "occurrences"), "OSHB")), 0u);
  EXPECT_EQ(str(e, "gloss"), "I love");
  EXPECT_EQ(str(e, "language"), "greek");

  // A well formed number without an entry returns 1, while a key of blanks returns -1 as a bad
  // argument.
  EXPECT_EQ(orvo_reader_strongs("H9999"), 1);
  EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_NOT_FOUND);
  EXPECT_EQ(orvo_reader_strongs("G2717"), 1);  // unused by Strong
  EXPECT_EQ(orvo_reader_strongs("  "), -1);
  EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_BAD_ARGUMENT);
}

// ---- word study ---------------------------------------------------------------------

TEST(ReaderWordStudy, CountsAgreeWithTheDataFile) {
  struct Case {
    const char *key, *edition, *file;
    const char *number;
    // The column that holds the numbers: 5 in the Greek lists, 7 in the Hebrew one, where 5 is the
    // OSHB lemma.
    int strongs_field;
  } cases[] = {{"G2316", nullptr, "greek_tr1894.tsv.gz", "G2316", 5},
               {"G2316", "RP2018", "greek_rp2018.tsv.gz", "G2316", 5},
               {"H430", nullptr, "hebrew_oshb.tsv.gz", "H430", 7}};
  for (const Case &c : cases) {
    std::set<std::string> verses;
    size_t words = 0;
    std::map<int, size_t> per_book;
    for (const Fields &f : data(c.file)) {
      const std::string &s = f[(size_t)c.strongs_field];
      bool has = false;
      size_t at = 0;
      // For "G1+G2316" the first pass compares "G1" and moves past the plus sign, the second
      // compares "G2316" and ends. Whole pieces are compared, so G231 would not match, and a word
      // counts once even if the number stood in it twice.
      for (;;) {  // numbers separated by + or |
        size_t e = s.find_first_of("+|", at);
        has = has || s.substr(at, e == std::string::npos ? std::string::npos : e - at) == c.number;
        if (e == std::string::npos) break;
        at = e + 1;
      }
      if (!has) continue;
      words++;
      // insert() reports true only for a verse not seen before, so per_book counts verses and not
      // words. Two matching words in one verse add 2 to words but 1 to the book.
      if (verses.insert(f[0] + " " + f[1] + ":" + f[2]).second) per_book[atoi(f[0].c_str())]++;
    }
    ASSERT_GT(verses.size(), 1000u) << c.key;
    // The limit of 5 shortens only the list of verses. The totals and the books must still cover
    // every match, and the check for more than 1000 verses above makes sure the limit really cuts.
    // Without an edition, the language of the key decides between TR1894 and OSHB.
    ASSERT_EQ(orvo_reader_word_study(c.key, c.edition, nullptr, 5), 0) << orvo_reader_last_error();
    Json j(orvo_reader_json());
    EXPECT_EQ(yyjson_get_uint(yyjson_obj_get(j.root(), "verse_count")), verses.size()) << c.key;
    EXPECT_EQ(yyjson_get_uint(yyjson_obj_get(j.root(), "occurrences")), words) << c.key;
    EXPECT_EQ(yyjson_arr_size(yyjson_obj_get(j.root(), "verses")), 5u);
    yyjson_val *books = yyjson_obj_get(j.root(), "books");
    EXPECT_EQ(yyjson_arr_size(books), per_book.size());
    size_t idx, max;
    yyjson_val *b;
    // The number of books is already known to agree, so comparing each one finds any difference. A
    // book the data does not have is created in the map with 0 and fails.
    yyjson_arr_foreach(books, idx, max, b) {
      EXPECT_EQ(yyjson_get_uint(yyjson_obj_get(b, "verses")),
                per_book[(int)yyjson_get_int(yyjson_obj_get(b, "book_number"))]);
    }
  }
}

TEST(ReaderWordStudy, ShowsTheVersesInTheVersionsAskedFor) {
  ASSERT_EQ(orvo_reader_word_study("ἀγαπάω", nullptr, "kjv,luther,synodal", 0), 0)
      << orvo_reader_last_error();
  Json j(orvo_reader_json());
  yyjson_val *verses = yyjson_obj_get(j.root(), "verses");
  // Without this flag the test would pass if the verse were missing from the list, since the
  // checks inside the loop would not run.
  bool seen = false;
  size_t idx, max;
  yyjson_val *v;
  yyjson_arr_foreach(verses, idx, max, v) {
    if (str(v, "ref") != "John 3:16") continue;
    seen = true;
    yyjson_val *texts = yyjson_obj_get(v, "texts");
    // The texts come in the order in which the versions were asked for.
    EXPECT_EQ(yyjson_get_str(yyjson_arr_get(texts, 0)), text_of("kjv", 43, 3, 16));
    EXPECT_EQ(yyjson_get_str(yyjson_arr_get(texts, 1)), text_of("luther", 43, 3, 16));
    EXPECT_EQ(yyjson_get_str(yyjson_arr_get(texts, 2)), text_of("synodal", 43, 3, 16));
    // The words listed for a verse are those that match the key, so the first one here is the
    // verb, although it is the third word of the verse.
    yyjson_val *w = yyjson_arr_get(yyjson_obj_get(v, "words"), 0);
    EXPECT_EQ(str(w, "surface"), "ηγαπησεν");
  }
  EXPECT_TRUE(seen);
  // A Hebrew verse in a version numbered otherwise: Malachi 3:19 is kjv's 4:1.
  ASSERT_EQ(orvo_reader_word_study("H3588", nullptr, "kjv", 0), 0);
  Json h(orvo_reader_json());
  bool mal = false;
  yyjson_arr_foreach(yyjson_obj_get(h.root(), "verses"), idx, max, v) {
    if (str(v, "ref") != "Malachi 3:19") continue;
    mal = true;
    // ref keeps the data's numbering, while refs gives the place in each version asked for, in the
    // same order as texts.
    EXPECT_EQ(yyjson_get_str(yyjson_arr_get(yyjson_obj_get(v, "refs"), 0)),
              std::string("Malachi 4:1"));
    EXPECT_EQ(yyjson_get_str(yyjson_arr_get(yyjson_obj_get(v, "texts"), 0)),
              text_of("kjv", 39, 4, 1));
  }
  EXPECT_TRUE(mal);
}

// G25 with OSHB is refused with -1 because the number and the edition are of different languages.
// A number that has no words to study gives 1 instead.
TEST(ReaderWordStudy, Refusals) {
  struct Case {
    const char *key, *edition, *versions;
    int rc, code;
  } cases[] = {
      {"", nullptr, nullptr, -1, ORVO_READER_E_BAD_ARGUMENT},
      {"G25", "TR1600", nullptr, -1, ORVO_READER_E_BAD_ARGUMENT},
      {"G25", "OSHB", nullptr, -1, ORVO_READER_E_BAD_ARGUMENT},
      {"G25", nullptr, "nosuch", -1, ORVO_READER_E_UNKNOWN_VERSION},
      {"H9999", nullptr, nullptr, 1, ORVO_READER_E_NOT_FOUND},
      {"G3203", nullptr, nullptr, 1, ORVO_READER_E_NOT_FOUND},  // "Not Used"
  };
  for (const Case &c : cases) {
    EXPECT_EQ(orvo_reader_word_study(c.key, c.edition, c.versions, 0), c.rc) << c.key;
    EXPECT_EQ(orvo_reader_last_error_code(), c.code) << orvo_reader_last_error();
  }
}

// ---- parsing codes ---------------------------------------------------------------------

TEST(MorphSpell, CodesInPlainWords) {
  // A Hebrew code starts with its language letter, then has one part for each morpheme, split by a
  // slash. "HC/Vqw3ms" is read as C, a conjunction, and Vqw3ms, the verb, joined by a plus sign.
  // Aramaic is named once at the end. In Greek codes a bar separates alternatives, spelled with ";
  // or". Letters that are not known stay visible in square brackets, but an x is left out.
  struct Case {
    const char *code;
    int hebrew;
    const char *plain;
  } cases[] = {
      {"HVqp3ms", 1, "verb, qal, perfect, 3rd person masculine singular"},
      {"HNcfsa", 1, "noun, common, feminine singular absolute"},
      {"HC/Vqw3ms", 1,
       "conjunction + verb, qal, sequential imperfect, 3rd person masculine singular"},
      {"HVqrmsa", 1, "verb, qal, participle active, masculine singular absolute"},
      {"HVhc", 1, "verb, hiphil, infinitive construct"},
      {"HR/Sp3ms", 1, "preposition + suffix, pronominal, 3rd person masculine singular"},
      {"HNpm", 1, "noun, proper name of a man"},
      {"AVqp3ms", 1, "verb, peal, perfect, 3rd person masculine singular (Aramaic)"},
      {"ANcmsd", 1, "noun, common, masculine singular determined (Aramaic)"},
      {"V-AAI-3S", 0, "verb, aorist active indicative, 3rd person singular"},
      {"V-2AAM-2P", 0, "verb, second aorist active imperative, 2nd person plural"},
      {"V-PAP-NSM", 0, "verb, present active participle, nominative singular masculine"},
      {"V-PAN", 0, "verb, present active infinitive"},
      {"N-NSM", 0, "noun, nominative singular masculine"},
      {"N-PRI", 0, "noun, proper name, indeclinable"},
      {"P-1GS", 0, "personal pronoun, 1st person genitive singular"},
      {"T-NSM", 0, "definite article, nominative singular masculine"},
      {"A-NSM-C", 0, "adjective, nominative singular masculine, comparative"},
      {"PREP", 0, "preposition"},
      {"ADV-I", 0, "adverb, interrogative"},
      {"N-NSF|N-VSF", 0, "noun, nominative singular feminine; or noun, vocative singular feminine"},
      {"V-ZZZ-9Z", 0, "verb, [Z] [Z] [Z], [9][Z]"},
      {"AC/Nxxxa", 1, "conjunction + noun, absolute (Aramaic)"},
  };
  for (const Case &c : cases) {
    char out[512];
    morph_spell(c.code, c.hebrew, out, sizeof out);
    EXPECT_STREQ(out, c.plain) << c.code;
  }
  char small[8];
  // The return value is the length written, without the ending zero: 8 bytes hold the 7 characters
  // "verb, a" and the terminator.
  EXPECT_EQ(morph_spell("V-AAI-3S", 0, small, sizeof small), 7u);  // cut, ended
  EXPECT_STREQ(small, "verb, a");
}

TEST(MorphSpell, EveryCodeOfTheDataReadsWithoutUnknownLetters) {
  // The set leaves one copy of each code, so a code is spelled once and not for every word that
  // has it. The number beside it is the hebrew argument for morph_spell.
  std::set<std::pair<std::string, int>> codes;
  for (const Fields &f : data("hebrew_oshb.tsv.gz")) codes.insert({f[6], 1});
  for (const Fields &f : data("greek_tr1894.tsv.gz")) codes.insert({f[6], 0});
  for (const Fields &f : data("greek_rp2018.tsv.gz")) codes.insert({f[6], 0});
  std::vector<std::string> unread;
  for (const auto &c : codes) {
    char out[512];
    morph_spell(c.first.c_str(), c.second, out, sizeof out);
    // A square bracket is how morph_spell marks a letter it does not know, as the V-ZZZ-9Z case
    // above shows.
    if (strchr(out, '[')) unread.push_back(c.first + " -> " + out);
  }
  EXPECT_TRUE(unread.empty()) << unread.size() << " codes, e.g. "
                              << (unread.empty() ? "" : unread[0]);
}

// ---- search field terms ------------------------------------------------------------------

namespace {

// Gives the shape of a single version, or null if it cannot be opened. The id should name one
// version, since only the first of the set is returned.
ReaderShape *open_version(const char *id) {
  ReaderVersionSet set;
  if (reader_open_versions("test", id, &set) != 0) return nullptr;
  return set.v[0];
}

// Copies the verses into a vector and releases the library's list, so the tests have nothing to
// free. The return code goes out through rc, because an empty list alone does not tell a refusal
// from a search without matches.
std::vector<uint32_t> field(const char *name, const char *value, const ReaderShape *v, int *rc) {
  U32List out{};
  *rc = reader_field_verses("test", name, strlen(name), value, strlen(value), v, &out);
  std::vector<uint32_t> r(out.items, out.items + out.count);
  reader_free(out.items);
  return r;
}

// Turns a reference into the version's running verse number, the form in which the field terms
// give their verses. book_chapters leads to the book's first chapter, and chapter_first to that
// chapter's first verse. Chapter and verse count from 1, hence the two subtractions: John 3:16 is
// two chapters after John's first and 15 verses after that chapter's first.
uint32_t ordinal(const ReaderShape *v, int b, int c, int verse) {
  return v->chapter_first[v->book_chapters[b] + (uint32_t)c - 1] + (uint32_t)verse - 1;
}

}  // namespace

TEST(FieldTerms, NamesKnown) {
  // Capital letters do not matter, but the whole name has to match: neither a shortened name nor
  // one with a letter added is known.
  EXPECT_TRUE(reader_field_known("strongs", 7));
  EXPECT_TRUE(reader_field_known("Lemma", 5));
  EXPECT_TRUE(reader_field_known("morph", 5));
  EXPECT_FALSE(reader_field_known("morp", 4));
  EXPECT_FALSE(reader_field_known("strongsx", 8));
}

TEST(FieldTerms, StrongsAndLemmaGiveTheVersesOfTheVersion) {
  ReaderShape *kjv = open_version("kjv");
  ASSERT_NE(kjv, nullptr);
  int rc;
  const std::vector<uint32_t> g25 = field("strongs", "G25", kjv, &rc);
  ASSERT_EQ(rc, 0);
  // kjv is numbered as TR1894: one verse each.
  std::set<std::string> want;
  for (const Fields &f : data("greek_tr1894.tsv.gz"))
    if (f[5] == "G25") want.insert(f[0] + " " + f[1] + ":" + f[2]);
  EXPECT_EQ(g25.size(), want.size());
  // std::binary_search and std::includes need sorted input, so the checks that follow rest on this
  // order.
  EXPECT_TRUE(std::is_sorted(g25.begin(), g25.end()));
  EXPECT_TRUE(std::binary_search(g25.begin(), g25.end(), ordinal(kjv, 43, 3, 16)));
  EXPECT_EQ(field("lemma", "ἀγαπάω", kjv, &rc), g25);
  // Hebrew through the alignment: Malachi 3:19 (H3588 in the data) is kjv's 4:1.
  const std::vector<uint32_t> h = field("strongs", "h3588", kjv, &rc);
  EXPECT_TRUE(std::binary_search(h.begin(), h.end(), ordinal(kjv, 39, 4, 1)));
  // The same number in wlc, read in its own numbering.
  ReaderShape *wlc = open_version("wlc");
  ASSERT_NE(wlc, nullptr);
  const std::vector<uint32_t> hw = field("strongs", "H3588", wlc, &rc);
  EXPECT_TRUE(std::binary_search(hw.begin(), hw.end(), ordinal(wlc, 39, 3, 19)));
  // A number has to begin with H or G. Anything else is an error with an empty list, not a search
  // that finds nothing.
  EXPECT_EQ(field("strongs", "X1", kjv, &rc).size(), 0u);
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_BAD_ARGUMENT);
}

TEST(FieldTerms, MorphByCodeByPartsAndByWords) {
  ReaderShape *byz = open_version("byz");
  ASSERT_NE(byz, nullptr);
  int rc;
  const std::vector<uint32_t> aai3s = field("morph", "V-AAI-3S", byz, &rc);
  const std::vector<uint32_t> aai = field("morph", "V-AAI", byz, &rc);
  const std::vector<uint32_t> imper = field("morph", "aorist imperative", byz, &rc);
  const std::vector<uint32_t> aam = field("morph", "V-AAM", byz, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_TRUE(std::binary_search(aai3s.begin(), aai3s.end(), ordinal(byz, 43, 3, 16)));
  // A code cut short matches every code that continues it, so V-AAI takes in all persons and
  // numbers and must contain the verses of V-AAI-3S.
  EXPECT_TRUE(std::includes(aai.begin(), aai.end(), aai3s.begin(), aai3s.end()));
  EXPECT_GT(aai.size(), aai3s.size());
  EXPECT_TRUE(std::includes(imper.begin(), imper.end(), aam.begin(), aam.end()));
  EXPECT_GT(imper.size(), aam.size());  // second aorists too
  // A number first: the same word carries it ("G25 as a participle").
  const std::vector<uint32_t> g25 = field("strongs", "G25", byz, &rc);
  const std::vector<uint32_t> part = field("morph", "participle", byz, &rc);
  const std::vector<uint32_t> g25p = field("morph", "G25 participle", byz, &rc);
  ASSERT_EQ(rc, 0);
  std::set<std::string> want;  // from the data: G25 words parsed as participles
  for (const Fields &f : data("greek_rp2018.tsv.gz"))
    if (f[5] == "G25" && f[6].rfind("V-", 0) == 0) {
      // The second dash of "V-PAP-NSM" is at position 5, so 5 - 2 = 3 characters are taken from
      // position 2. A code without a second dash, such as "V-PAN", gives all that follows the
      // first one.
      const std::string tvm = f[6].substr(2, f[6].find('-', 2) - 2);  // "PAP" of V-PAP-NSM
      if (!tvm.empty() && (tvm.back() == 'P' || tvm.back() == 'R'))
        want.insert(f[0] + " " + f[1] + ":" + f[2]);
    }
  // Equal counts alone would not prove that the verses are right, so the result must also lie
  // within both the G25 verses and the participle verses. The last check shows that the second
  // term really narrows the search.
  EXPECT_EQ(g25p.size(), want.size());
  EXPECT_TRUE(std::includes(g25.begin(), g25.end(), g25p.begin(), g25p.end()));
  EXPECT_TRUE(std::includes(part.begin(), part.end(), g25p.begin(), g25p.end()));
  EXPECT_LT(g25p.size(), g25.size());
  // Hebrew: a morpheme's code, with or without its language letter.
  ReaderShape *wlc = open_version("wlc");
  const std::vector<uint32_t> qal = field("morph", "HVqp3ms", wlc, &rc);
  EXPECT_TRUE(std::binary_search(qal.begin(), qal.end(), ordinal(wlc, 1, 1, 1)));
  const std::vector<uint32_t> any = field("morph", "Vqp3ms", wlc, &rc);  // Aramaic too
  // Without the language letter the code matches Hebrew and Aramaic alike, so the result must
  // contain all the HVqp3ms verses and some more.
  EXPECT_TRUE(std::includes(any.begin(), any.end(), qal.begin(), qal.end()));
  EXPECT_GT(any.size(), qal.size());
  field("morph", "", wlc, &rc);
  EXPECT_EQ(rc, -1);
}

// ---- out of memory ------------------------------------------------------------------------

// Each call fails cleanly at every allocation (the indexes built once per
// process included: a failed build publishes nothing and the next call
// builds again), then answers as it does with memory to spare.
TEST(ReaderWords, AllocationFailureAtEveryStep) {
  struct Case {
    const char *fn;
    std::function<int()> call;
  } cases[] = {
      {"orvo_reader_word_study",
       [] { return orvo_reader_word_study("ἀγαπάω", nullptr, "kjv", 5); }},
      {"orvo_reader_words", [] { return orvo_reader_words("wlc", "Gen 1:1-3"); }},
      {"orvo_reader_strongs", [] { return orvo_reader_strongs("H430"); }},
  };
  for (const Case &c : cases) {
    bool succeeded = false;
    // The failure moves one allocation further each round until the call gets through. The bound
    // of 400 keeps the loop finite if it never does, and succeeded then reports it.
    for (long after = 0; after < 400 && !succeeded; after++) {
      reader_alloc_fail_after(after);
      const int rc = c.call();
      // Turned off before anything is checked, so that the second call below runs with memory to
      // spare.
      reader_alloc_fail_after(-1);
      if (rc == 0) {
        succeeded = true;
        // Copied into a string because the next call produces a new result, and the two are to be
        // compared.
        const std::string got = orvo_reader_json();
        ASSERT_EQ(c.call(), 0);
        EXPECT_EQ(got, orvo_reader_json()) << c.fn;
      } else {
        ASSERT_EQ(rc, -1) << c.fn << " " << after;
        EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_NO_MEMORY)
            << orvo_reader_last_error();
        // The message must begin with the name of the function called, and no JSON from an earlier
        // call may be left to be read as the answer.
        EXPECT_EQ(std::string(orvo_reader_last_error()).rfind(c.fn, 0), 0u)
            << orvo_reader_last_error();
        EXPECT_STREQ(orvo_reader_json(), "");
      }
    }
    EXPECT_TRUE(succeeded) << c.fn;
  }
}
