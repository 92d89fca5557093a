// Book names and book lists.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "book_match.h"
#include "orvo_bible.h"
#include "orvo_bible_reader.h"
#include "reader_test_util.h"

namespace {

// Checks two things: that book names typed in many forms resolve to the right book number and byte
// length, and that the JSON listing of a version's books carries the right chapters and verse
// counts. Names go straight to the matcher, while the listing tests first call orvo_reader_books,
// then fetch the outcome through orvo_reader_json or orvo_reader_last_error, so each result must
// be read before the next call. chapters_of pulls one book's verse counts out of that JSON. The
// version loaded in the core is shared state, and a listing asked for without a version id depends
// on it.
struct NameCase {
  const char *input;
  int book;       // 0: no book name fits
  // Counted from the start of input. A full stop after the name is included but the blank before
  // the chapter is not, so "Gen. 1:1" takes 4. Not checked when book is 0.
  size_t length;  // bytes taken
};

// Every kind of name: full names, the core's short forms, SBL and OSIS forms,
// numbers written four ways, blanks and full stops, and the longest-fit rule.
const NameCase NAME_CASES[] = {
    {"Genesis 1:1", 1, 7},
    {"genesis", 1, 7},
    {"Gen. 1:1", 1, 4},
    {"Gen1:1", 1, 3},
    {"Exod 20", 2, 4},
    {"Deut 6:4", 5, 4},
    {"Judg 1", 7, 4},
    {"Jud 5", 65, 3},  // the core's choice: Jude
    {"Jude 5", 65, 4},
    {"Judges 5", 7, 6},
    {"1 Sam 3", 9, 5},
    {"1Sam 3", 9, 4},
    {"I Sam 3", 9, 5},
    {"First Samuel 3", 9, 12},
    {"1st Sam 3", 9, 7},
    {"2 Kgs 2", 12, 5},
    {"1 Chr 1", 13, 5},
    {"Esth 1", 17, 4},
    {"Ps 23", 19, 2},
    {"Pss 23", 19, 3},
    {"Psalm 23", 19, 5},
    {"Psalm 151:1", 19, 5},    // Psalms 151:1
    {"Psalm 151 1:1", 82, 9},  // the book Psalm 151
    {"Psalm 151", 82, 9},
    {"Psalm of Solomon 1", 83, 16},
    {"Pss Sol 1", 83, 7},
    {"PssSol 1", 83, 6},
    {"Eccl 1", 21, 4},
    {"Qoh 1", 21, 3},
    {"Qoheleth 1", 21, 8},
    {"Song of Songs 2", 22, 13},
    {"Song of Solomon 2", 22, 15},
    {"Song 2", 22, 4},
    {"Cant 2", 22, 4},
    {"Canticles 2", 22, 9},
    {"Ezek 37", 26, 4},
    {"Obad 1", 31, 4},
    {"Jon 1", 32, 3},  // the core's choice: Jonah
    {"Matt 5", 40, 4},
    {"Mt 5", 40, 2},
    {"Mk 1", 41, 2},
    {"Lk 2", 42, 2},
    {"Jn 3:16", 43, 2},
    {"Ro 5:8", 45, 2},
    {"1 Cor 13", 46, 5},
    {"1Co 13", 46, 3},
    {"1 Co 13", 46, 4},
    {"I Cor 13", 46, 5},
    {"1Cor 13", 46, 4},
    {"First Corinthians 13", 46, 17},
    {"2Thess 1", 53, 6},
    {"1 Thess 4", 52, 7},
    {"Phil 4:13", 50, 4},
    {"Phlm 1", 57, 4},
    {"Philemon 1", 57, 8},
    {"1 John 1:9", 62, 6},
    {"III John 1", 64, 8},
    {"3 Jn 1", 64, 4},
    {"Revelations 1", 66, 11},
    {"Rev. 1", 66, 4},
    {"Tob 1", 67, 3},
    {"Jdt 1", 68, 3},
    {"Add Esth 1", 81, 8},
    {"AddEsth 1", 81, 7},
    {"EsthGr 1", 81, 6},
    {"Esther (Greek) 1", 81, 14},
    {"Wis 1", 71, 3},
    {"Sir 1", 72, 3},
    {"Ecclesiasticus 1", 72, 14},
    {"Bar 1", 73, 3},
    {"1 Esd 1", 77, 5},
    {"2Esd 1", 78, 4},
    {"Pr Man 1", 85, 6},
    {"PrMan 1", 85, 5},
    {"1 Macc 1", 69, 6},
    {"4 Macc 1", 80, 6},
    {"IV Macc 1", 80, 7},
    {"Sus 1", 75, 3},
    {"Bel 1", 76, 3},
    {"Pr Azar 1", 74, 7},
    {"Ep Jer 1", 86, 6},
    {"EpJer 1", 86, 5},
    {"Odes 1", 84, 4},
    {"Genesis;", 1, 7},
    {"Ge 1", 1, 2},  // an English abbreviation of the book-name data
    // nothing fits
    {"Jhx 3:16", 0, 0},
    // ("Jo 1" is refused as ambiguous in English: see test_booknames.cpp)
    {"Genes 1", 0, 0},
    {"Isa:1", 0, 0},
    {"5 John", 0, 0},
    {"IJohn 1", 0, 0},  // a Roman numeral needs a blank
    {"", 0, 0},
    {"3:16", 0, 0},
};

TEST(ReaderBookNames, TableOfForms) {
  for (const NameCase &c : NAME_CASES) {
    // Zeroed because the EXPECT checks below carry on after a failed match and still read hit.
    BookHit hit = {};
    int found = reader_match_book(c.input, strlen(c.input), nullptr, &hit);
    if (c.book == 0) {
      EXPECT_EQ(found, 0) << c.input << " matched book " << hit.book;
    } else {
      EXPECT_EQ(found, 1) << c.input;
      EXPECT_EQ(hit.book, c.book) << c.input;
      EXPECT_EQ(hit.length, c.length) << c.input;
    }
  }
}

TEST(ReaderBookNames, EveryCanonicalNameFindsItself) {
  for (int b = 1; b <= READER_BOOK_COUNT; b++) {
    // The loop must stay within 1 to READER_BOOK_COUNT: outside it the name is null, and a
    // std::string cannot be built from null.
    std::string name = reader_book_name(b);
    BookHit hit;
    ASSERT_EQ(reader_match_book(name.data(), name.size(), nullptr, &hit), 1) << name;
    EXPECT_EQ(hit.book, b) << name;
    // The whole name must be taken. Stopping at "Psalm" in "Psalm 151" would give 5 instead of 9,
    // and the wrong book.
    EXPECT_EQ(hit.length, name.size()) << name;
    // and the core agrees on the name
    ASSERT_EQ(bible_load("kjv"), 0);
    // The return code is only printed, not checked: kjv lacks some of these books, so a lookup may
    // fail although the name is known. Only the "unknown book" error counts.
    int rc = bible_lookup((name + " 1:1").c_str());
    EXPECT_NE(std::string(bible_last_error()), "bible_lookup: unknown book") << name << " " << rc;
  }
  EXPECT_EQ(reader_book_name(0), nullptr);
  // One past the last book, so this literal has to move if the number of books changes.
  EXPECT_EQ(reader_book_name(87), nullptr);
}

// The verse counts of every chapter of a book in the books listing.
std::vector<long> chapters_of(const char *json, int book_number) {
  std::vector<long> out;
  yyjson_doc *doc = parse_json(json);
  // Unreadable JSON and a book that is not listed both give an empty vector, so callers check the
  // size before indexing.
  if (!doc) return out;
  yyjson_val *books = yyjson_obj_get(yyjson_doc_get_root(doc), "books");
  size_t i, n;
  yyjson_val *b;
  yyjson_arr_foreach(books, i, n, b) {
    // The loop does not stop at the first match, so a book listed twice would show up as extra
    // chapters.
    if (yyjson_get_int(yyjson_obj_get(b, "book_number")) != book_number) continue;
    size_t j, m;
    yyjson_val *c;
    yyjson_arr_foreach(yyjson_obj_get(b, "chapters"), j, m, c) out.push_back(yyjson_get_int(c));
  }
  yyjson_doc_free(doc);
  return out;
}

TEST(ReaderBooks, ListsWhatTheVersionHolds) {
  ASSERT_EQ(orvo_reader_books("KJV"), 0) << orvo_reader_last_error();
  std::string json = orvo_reader_json();
  // rfind with position 0 tests for a prefix. It also pins the order of the keys and the lack of
  // blanks.
  EXPECT_EQ(json.rfind("{\"version\":\"kjv\",\"books\":[{\"book\":\"Genesis\",\"book_number\":1,"
                       "\"chapters\":[31,25,24,26,32,22,24,22,29,32,32,20,18,24,21,16,27,33,38,",
                       0),
            0u)
      << json.substr(0, 200);
  std::vector<long> ps = chapters_of(json.c_str(), 19);
  ASSERT_EQ(ps.size(), 150u);
  // Chapters count from 1 and the vector from 0, so index 118 is Psalm 119.
  EXPECT_EQ(ps[118], 176);
  EXPECT_EQ(chapters_of(json.c_str(), 65), std::vector<long>{25});
  EXPECT_TRUE(chapters_of(json.c_str(), 84).empty());  // no Odes in kjv

  yyjson_doc *doc = parse_json(json.c_str());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(yyjson_arr_size(yyjson_obj_get(yyjson_doc_get_root(doc), "books")), 80u);
  yyjson_doc_free(doc);
}

TEST(ReaderBooks, SynodalPsalmsAreNumberedTheirOwnWay) {
  ASSERT_EQ(orvo_reader_books("synodal"), 0) << orvo_reader_last_error();
  std::vector<long> ps = chapters_of(orvo_reader_json(), 19);
  ASSERT_EQ(ps.size(), 151u);
  // One verse for the title, 20 for English Psalm 9 and 18 for Psalm 10 make 39. The merge puts
  // later psalms one number lower, hence the long psalm at 118.
  EXPECT_EQ(ps[8], 39);     // Psalm 9 holds the kjv's 9 and 10
  EXPECT_EQ(ps[117], 176);  // the long psalm is 118
  EXPECT_EQ(ps[150], 7);
}

TEST(ReaderBooks, CurrentVersionAndImport) {
  ASSERT_EQ(bible_load("lsg"), 0);
  // With no id given, the loaded version is listed, and is labelled "current" rather than "lsg".
  ASSERT_EQ(orvo_reader_books(nullptr), 0) << orvo_reader_last_error();
  EXPECT_EQ(std::string(orvo_reader_json()).rfind("{\"version\":\"current\",", 0), 0u);

  // Each line of the file becomes one verse of Genesis 1, whatever its script, hence the single
  // chapter count of 4 below.
  TempFile f("Ἐν ἀρχῇ ἦν ὁ λόγος\nבְּרֵאשִׁית בָּרָא\nВ начале было Слово\n太初有道\n");
  ASSERT_EQ(bible_import_file(f.path.c_str()), 0) << bible_last_error();
  ASSERT_EQ(orvo_reader_books(""), 0) << orvo_reader_last_error();
  EXPECT_STREQ(orvo_reader_json(),
               "{\"version\":\"user\",\"books\":[{\"book\":\"Genesis\",\"book_number\":1,"
               "\"chapters\":[4],\"local_name\":\"Genesis\"}]}");
}

TEST(ReaderBooks, Refusals) {
  struct {
    const char *version;
    const char *message;
  } cases[] = {
      {"xyz", "orvo_reader_books: unknown version \"xyz\""},
      {"kjv,lsg", "orvo_reader_books: one version id expected, not \"kjv,lsg\""},
      {"k\x01v", "orvo_reader_books: unknown version \"k\\x01v\""},
      {"\xCE\xB1\xFF", "orvo_reader_books: unknown version \"\xCE\xB1\\xff\""},
  };
  // Control and invalid bytes come back escaped in the message, as \x01 and \xff, while the valid
  // two-byte alpha before \xff is kept as it is.
  for (auto &c : cases) {
    EXPECT_EQ(orvo_reader_books(c.version), -1) << c.version;
    EXPECT_STREQ(orvo_reader_last_error(), c.message);
    // A refusal leaves an empty string, not the listing of an earlier call.
    EXPECT_STREQ(orvo_reader_json(), "");
  }
}

}  // namespace
