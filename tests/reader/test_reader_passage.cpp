// Passages: the grammar, refusals, several versions, imports, threads.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "reader_context.h"
#include "orvo_bible.h"
#include "orvo_bible_reader.h"
#include "reader_test_util.h"

namespace {

using reader_test::expand;
using reader_test::Row;

// Holds one answer of orvo_reader_passage, parsed. The vectors rows, texts and refs run in
// parallel: index i is the same verse in all three, and texts[i][j] is what versions[j] has there.
// After a refusal rc is set and the rest stays empty.
struct Result {
  int rc;
  std::string passage;
  std::vector<std::string> versions;
  std::vector<Row> rows;
  std::vector<std::vector<std::string>> texts;  // "<null>" for null
  std::vector<std::string> refs;
};

// Calls the reader and copies its JSON answer into a Result. Because the strings are copied, two
// results can be held side by side, as CanonicalFormReadsBackTheSame does, although both calls
// answer through orvo_reader_json.
Result read(const char *versions, const char *passage) {
  Result r;
  r.rc = orvo_reader_passage(versions, passage);
  // A refusal leaves the JSON empty, so there is nothing to parse. A return of 1 goes on: an
  // answer without verses still carries its passage and versions.
  if (r.rc < 0) return r;
  yyjson_doc *doc = parse_json(orvo_reader_json());
  // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot stand in a
  // function that returns a Result. The null check after it does the stopping.
  EXPECT_NE(doc, nullptr) << orvo_reader_json();
  if (!doc) return r;
  yyjson_val *root = yyjson_doc_get_root(doc);
  r.passage = yyjson_get_str(yyjson_obj_get(root, "passage"));
  size_t i, n;
  yyjson_val *v;
  yyjson_arr_foreach(yyjson_obj_get(root, "versions"), i, n, v)
      r.versions.push_back(yyjson_get_str(v));
  yyjson_arr_foreach(yyjson_obj_get(root, "verses"), i, n, v) {
    r.rows.push_back(Row{(int)yyjson_get_int(yyjson_obj_get(v, "book_number")),
                         (int)yyjson_get_int(yyjson_obj_get(v, "chapter")),
                         (int)yyjson_get_int(yyjson_obj_get(v, "verse"))});
    r.refs.push_back(yyjson_get_str(yyjson_obj_get(v, "ref")));
    // One entry per requested version. yyjson_get_str gives NULL for a JSON null, and a
    // std::string must not be built from NULL, so null becomes the marker "<null>". That keeps it
    // apart from "", a verse that is there but has no text.
    std::vector<std::string> t;
    size_t j, m;
    yyjson_val *x;
    yyjson_arr_foreach(yyjson_obj_get(v, "texts"), j, m, x)
        t.push_back(yyjson_is_null(x) ? "<null>" : yyjson_get_str(x));
    r.texts.push_back(t);
  }
  // The strings yyjson returned belong to the document, so it is freed after the last copy.
  yyjson_doc_free(doc);
  return r;
}

// The rows field is a short notation that expand turns into a list of verses: book number, then
// chapter:verse or a verse range, with groups parted by "|". "1 1:1-3 | 1 1:5" stands for Genesis
// 1:1, 1:2, 1:3 and 1:5. An empty string means that the passage is understood but kjv has none of
// it.
struct GrammarCase {
  const char *input;
  const char *canonical;
  const char *rows;
};

// Every form of the grammar, read in kjv (whose chapter lengths the whole
// chapters below come from).
const GrammarCase GRAMMAR[] = {
    {"John 3:16", "John 3:16", "43 3:16"},
    {"john 3:16-18", "John 3:16\u201318", "43 3:16-18"},
    {"John 3:16\u201318", "John 3:16\u201318", "43 3:16-18"},
    {"John 3:16\u201418", "John 3:16\u201318", "43 3:16-18"},
    {"  John   3 : 16 - 18  ", "John 3:16\u201318", "43 3:16-18"},
    {"Gen 1:1,3", "Genesis 1:1, 3", "1 1:1 | 1 1:3"},
    {"Gen 1:1, 2:3", "Genesis 1:1, 2:3", "1 1:1 | 1 2:3"},
    {"Gen 1:1-3,5", "Genesis 1:1\u20133, 5", "1 1:1-3 | 1 1:5"},
    {"Gen 1:30-2:2", "Genesis 1:30\u20132:2", "1 1:30-31 | 1 2:1-2"},
    {"Gen 1-2", "Genesis 1\u20132", "1 1:1-31 | 1 2:1-25"},
    {"Gen 1-2:3", "Genesis 1:1\u20132:3", "1 1:1-31 | 1 2:1-3"},
    {"Gen 1, 3", "Genesis 1, 3", "1 1:1-31 | 1 3:1-24"},
    {"John 3:16; 4:2", "John 3:16; 4:2", "43 3:16 | 43 4:2"},
    {"John 3:36; 5", "John 3:36; 5", "43 3:36 | 43 5:1-47"},
    {"John 3:16; Rom 5:8", "John 3:16; Romans 5:8", "43 3:16 | 45 5:8"},
    {"John 3:16, Rom 5:8", "John 3:16, Romans 5:8", "43 3:16 | 45 5:8"},
    {"Gen 1:1, Gen 3", "Genesis 1:1, Genesis 3", "1 1:1 | 1 3:1-24"},
    {"Ps 23", "Psalms 23", "19 23:1-6"},
    {"Psalm 19:1", "Psalms 19:1", "19 19:1"},
    {"Psalm 151:1", "Psalms 151:1", ""},
    {"Jude 5", "Jude 1:5", "65 1:5"},
    {"Jude 5-7", "Jude 1:5\u20137", "65 1:5-7"},
    {"Jude 1", "Jude 1", "65 1:1-25"},
    {"Jude", "Jude", "65 1:1-25"},
    {"Jude 1:5", "Jude 1:5", "65 1:5"},
    {"Obad 3", "Obadiah 1:3", "31 1:3"},
    {"Phlm 6", "Philemon 1:6", "57 1:6"},
    {"2 John 12; 3 John 14", "2 John 1:12; 3 John 1:14", "63 1:12 | 64 1:14"},
    {"jud 5", "Jude 1:5", "65 1:5"},
    {"jon 1:1", "Jonah 1:1", "32 1:1"},
    {"Mt 5:3", "Matthew 5:3", "40 5:3"},
    {"1 Cor 13:4", "1 Corinthians 13:4", "46 13:4"},
    {"1Co 13:4", "1 Corinthians 13:4", "46 13:4"},
    {"I Cor 13:4", "1 Corinthians 13:4", "46 13:4"},
    {"First Corinthians 13:4", "1 Corinthians 13:4", "46 13:4"},
    {"Gen. 1:1", "Genesis 1:1", "1 1:1"},
    {"GENESIS 1:1", "Genesis 1:1", "1 1:1"},
    {"Song of Songs 2:1", "Song of Solomon 2:1", "22 2:1"},
    {"Revelations 22:21", "Revelation 22:21", "66 22:21"},
    {"Tob 1:1", "Tobit 1:1", "67 1:1"},
    {"John 21:24-99", "John 21:24\u201399", "43 21:24-25"},
    // the rest of the header's examples
    {"Jhn 3:16", "John 3:16", "43 3:16"},
    {"Gen 1-3", "Genesis 1\u20133", "1 1:1-31 | 1 2:1-25 | 1 3:1-24"},
    {"John 3; 5", "John 3; 5", "43 3:1-36 | 43 5:1-47"},
    {"Psalm 151 1:1", "Psalm 151 1:1", ""},  // the book Psalm 151: not in kjv
    {"Mt 5:3-12", "Matthew 5:3\u201312", "40 5:3-12"},
    {"Mk 1:1", "Mark 1:1", "41 1:1"},
    {"Lk 2:1", "Luke 2:1", "42 2:1"},
    {"Ro 8:28", "Romans 8:28", "45 8:28"},
    {"Phil 4:13", "Philippians 4:13", "50 4:13"},
    {"Phlm 1:6", "Philemon 1:6", "57 1:6"},
    {"Deut 6:4", "Deuteronomy 6:4", "5 6:4"},
    {"Song 2:1", "Song of Solomon 2:1", "22 2:1"},
    {"Qoh 1:2", "Ecclesiastes 1:2", "21 1:2"},
    {"1st Cor 13:4", "1 Corinthians 13:4", "46 13:4"},
    {"1 Cor. 13:4", "1 Corinthians 13:4", "46 13:4"},
    {"Gen 1:1; John 30; Jude 25", "Genesis 1:1; John 30; Jude 1:25", "1 1:1 | 65 1:25"},
};

// Checks return code, canonical spelling and rows together, since a form can be spelled right and
// still select wrong verses. "Gen 1-2:3" shows why: its end names a verse, so its start becomes
// 1:1 and the rows are 1:1-31 and 2:1-3. In a book of one chapter a bare number is a verse, so
// "Jude 5" is Jude 1:5, but "Jude 1" is the whole chapter.
TEST(ReaderPassageGrammar, TableOfForms) {
  for (const GrammarCase &c : GRAMMAR) {
    Result r = read("kjv", c.input);
    std::vector<Row> want = expand(c.rows);
    // One verse found is enough for 0. "Gen 1:1; John 30; Jude 25" returns 0 although John 30
    // gives no row, while "Psalm 151:1" has no rows and returns 1.
    EXPECT_EQ(r.rc, want.empty() ? 1 : 0) << c.input << ": " << orvo_reader_last_error();
    EXPECT_EQ(r.passage, c.canonical) << c.input;
    EXPECT_EQ(r.rows, want) << c.input;
  }
}

// The canonical form must be valid input and a fixed point. "Jude 5" becomes "Jude 1:5", which
// must come back unchanged with the same row. This also means that the en dash and the ", "
// written on output have to be accepted on input.
TEST(ReaderPassageGrammar, CanonicalFormReadsBackTheSame) {
  for (const GrammarCase &c : GRAMMAR) {
    Result first = read("kjv", c.input);
    // A refused input has no canonical form to read back; TableOfForms already reports it.
    // Passages that return 1 are still compared.
    if (first.rc < 0) continue;
    Result again = read("kjv", first.passage.c_str());
    EXPECT_EQ(again.passage, first.passage) << c.input;
    EXPECT_EQ(again.rows, first.rows) << c.input;
  }
}

TEST(ReaderPassage, RowsCarryRefsAndTexts) {
  Result r = read("kjv", "John 3:16");
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.versions, std::vector<std::string>{"kjv"});
  ASSERT_EQ(r.refs.size(), 1u);
  EXPECT_EQ(r.refs[0], "John 3:16");
  // Searching backwards from position 0 can match at index 0 and nowhere else, so this is a test
  // for a prefix.
  EXPECT_EQ(r.texts[0][0].rfind("For God so loved the world", 0), 0u);
  // Compares the rest of the buffer from "verses" to its end. That fixes the order of the keys
  // within a verse, and it also shows that no "missing" key follows when the whole passage was
  // found. The verse text is pasted in as it is, so this works for a text that needs no JSON
  // escaping.
  EXPECT_STREQ(strstr(orvo_reader_json(), "\"verses\""),
               ("\"verses\":[{\"ref\":\"John 3:16\",\"book\":\"John\",\"book_number\":43,"
                "\"chapter\":3,\"verse\":16,\"texts\":[\"" +
                r.texts[0][0] + "\"],\"local_refs\":[\"John 3:16\"]}]}")
                   .c_str());
}

// An input that must return -1, with the complete error message. Positions count from 1 and in
// bytes, not characters: in "Κατά Ιωάννην Α 3:16" the two words take 8 and 14 bytes and the blanks
// one each, so the "Α" stands at position 25.
struct Refusal {
  const char *input;
  const char *message;
};

// For a bad range the position is where the range starts, not where the fault shows: "John
// 3:18-16" reports 6, the place of the "3". Control bytes in quoted input appear as hex escapes,
// so a line break cannot split the message.
const Refusal REFUSALS[] = {
    {"", "orvo_reader_passage: empty passage"},
    {"   ", "orvo_reader_passage: empty passage"},
    {"Jhx 3:16", "orvo_reader_passage: unknown book \"Jhx\" at position 1"},
    {"John 3:16; Jhx 2", "orvo_reader_passage: unknown book \"Jhx\" at position 12"},
    {"1 Jhx 2", "orvo_reader_passage: unknown book \"1 Jhx\" at position 1"},
    {"Jo 1",
     "orvo_reader_passage: ambiguous book \"Jo\" at position 1: John, Jonah, Job, Joshua or Joel"},
    {"Κατά Ιωάννην Α 3:16",
     "orvo_reader_passage: expected a chapter number at position 25: \"Α 3:16\""},
    {"Ιωάννηςς 3:16", "orvo_reader_passage: unknown book \"Ιωάννηςς\" at position 1"},
    {"3:16", "orvo_reader_passage: expected a book name at position 1: \"3:16\""},
    {"Ps 119:175-",
     "orvo_reader_passage: open range \"119:175-\" at position 4: give its last verse"},
    {"Ps 119-", "orvo_reader_passage: open range \"119-\" at position 4: give its last chapter"},
    {"John 3:18-16", "orvo_reader_passage: reversed range \"3:18-16\" at position 6"},
    {"Gen 3-1", "orvo_reader_passage: reversed range \"3-1\" at position 5"},
    {"Gen 2:3-1:1", "orvo_reader_passage: reversed range \"2:3-1:1\" at position 5"},
    {"John 3:", "orvo_reader_passage: expected a verse number at the end"},
    {"John :16", "orvo_reader_passage: expected a chapter number at position 6: \":16\""},
    {"John 0:1", "orvo_reader_passage: no chapter 0 at position 6: \"0:1\""},
    {"John 3:0", "orvo_reader_passage: no verse 0 at position 8: \"0\""},
    {"John 1234567890", "orvo_reader_passage: number too large at position 6: \"1234567890\""},
    {"John 3:16 and 17", "orvo_reader_passage: unexpected text at position 11: \"and 17\""},
    {"John 3:16a", "orvo_reader_passage: unexpected text at position 10: \"a\""},
    {"John 3:16;", "orvo_reader_passage: nothing after \";\" at position 10: \";\""},
    {"John 3:16,,17",
     "orvo_reader_passage: expected a book name or a number at position 11: \",17\""},
    {"John 3:16\n17", "orvo_reader_passage: unexpected text at position 10: \"\\x0a17\""},
};

TEST(ReaderPassage, RefusalsNameWhatWasNotUnderstood) {
  for (const Refusal &c : REFUSALS) {
    EXPECT_EQ(orvo_reader_passage("kjv", c.input), -1) << c.input;
    EXPECT_STREQ(orvo_reader_last_error(), c.message) << c.input;
    EXPECT_STREQ(orvo_reader_json(), "");
  }
  // A null pointer gets a message of its own, distinct from the one for an empty string.
  EXPECT_EQ(orvo_reader_passage("kjv", nullptr), -1);
  EXPECT_STREQ(orvo_reader_last_error(), "orvo_reader_passage: NULL passage");
}

TEST(ReaderPassage, NothingFoundSaysWhichPart) {
  // This is 1 and not -1 because the text was understood and John is a known book; kjv just has no
  // chapter 30. The part without verses is listed under "missing".
  EXPECT_EQ(orvo_reader_passage("kjv", "John 30"), 1);
  EXPECT_STREQ(orvo_reader_last_error(), "orvo_reader_passage: \"John 30\" is not in kjv");
  EXPECT_STREQ(
      orvo_reader_json(),
      "{\"passage\":\"John 30\",\"versions\":[\"kjv\"],\"verses\":[],\"missing\":[\"John 30\"]}");
  // Odes is in no version of these two
  EXPECT_EQ(orvo_reader_passage("kjv,web", "Odes 1:1"), 1);
  // The wording depends on how many versions were asked: "is not in" for one, "is in none of" for
  // several.
  EXPECT_STREQ(orvo_reader_last_error(),
               "orvo_reader_passage: \"Odes 1:1\" is in none of kjv, web");
}

TEST(ReaderPassage, VersionListRefusals) {
  // Positions count from 1 within the whole list. In "kjv, " the blank after the comma is skipped,
  // so the missing id is reported at 6, one past the last of its five bytes.
  struct {
    const char *versions;
    const char *message;
  } cases[] = {
      {"xyz", "orvo_reader_passage: unknown version \"xyz\""},
      {"kjv,,lsg", "orvo_reader_passage: empty version id at position 5 of \"kjv,,lsg\""},
      {"kjv, ", "orvo_reader_passage: empty version id at position 6 of \"kjv, \""},
  };
  for (auto &c : cases) {
    EXPECT_EQ(orvo_reader_passage(c.versions, "John 3:16"), -1) << c.versions;
    EXPECT_STREQ(orvo_reader_last_error(), c.message);
  }
}

TEST(ReaderPassage, TooManyRowsIsRefused) {
  // Genesis and Psalms are 3,994 verses: 25 times is under the cap, 26 over
  std::string all = "Genesis; Psalms";
  // Starts at 1 because the string already holds one pair, so 24 more make 25: 25 x 3,994 = 99,850
  // rows. The pair added after the first call makes 26 x 3,994 = 103,844. Repeated books are not
  // merged, or the cap would never be reached this way.
  for (int i = 1; i < 25; i++) all += "; Genesis; Psalms";
  ASSERT_EQ(orvo_reader_passage("asv", all.c_str()), 0) << orvo_reader_last_error();
  all += "; Genesis; Psalms";
  EXPECT_EQ(orvo_reader_passage("asv", all.c_str()), -1);
  EXPECT_STREQ(orvo_reader_last_error(),
               "orvo_reader_passage: passage too long (over 100,000 verses)");
}

TEST(ReaderPassage, SynodalPsalmBesideKjv) {
  // Psalm 9 is 20 verses in kjv and 39 in synodal (it holds kjv's 9 and 10):
  // rows run to 39; kjv has null from verse 21.
  // What the thread's own core state answers before (whatever an earlier
  // test of this process left current) it answers after.
  const int before = bible_lookup("Ps 9:20");
  // The return code decides which buffer holds the answer: the text after 0, the error message
  // otherwise. It is copied here so that it can be compared with the second lookup at the end.
  const std::string before_text = before == 0 ? orvo_text_last() : bible_last_error();
  // The blank and the capitals in the list are deliberate: the answer must name the version as
  // "synodal".
  Result r = read("kjv, SYNODAL", "Ps 9:19-22");
  ASSERT_EQ(r.rc, 0) << orvo_reader_last_error();
  EXPECT_EQ(r.versions, (std::vector<std::string>{"kjv", "synodal"}));
  EXPECT_EQ(r.rows, expand("19 9:19-22"));
  ASSERT_EQ(r.texts.size(), 4u);
  // Index 1 is Psalm 9:20, the last verse kjv has there; indexes 2 and 3 are 9:21 and 9:22, which
  // synodal alone fills.
  EXPECT_NE(r.texts[1][0], "<null>");
  EXPECT_EQ(r.texts[2][0], "<null>");
  EXPECT_EQ(r.texts[3][0], "<null>");
  for (auto &t : r.texts) EXPECT_NE(t[1], "<null>");
  EXPECT_EQ(r.texts[0][1].rfind("Ибо не навсегда забыт", 0), 0u) << r.texts[0][1];
  EXPECT_NE(r.texts[1][1].find("Господи"), std::string::npos) << r.texts[1][1];
  // the versions are read from the process's corpus: the thread's core
  // state is left as it was
  ASSERT_EQ(bible_lookup("Ps 9:20"), before);
  EXPECT_EQ(before == 0 ? orvo_text_last() : bible_last_error(), before_text);

  // the long psalm: 176 verses in kjv's 119 and synodal's 118; 7 in synodal's 119
  Result p = read("synodal,kjv", "Ps 119");
  ASSERT_EQ(p.rc, 0);
  // The number of rows follows the longest version, 176 against 7, whatever the order of the list.
  // Index 6 is verse 7, the last one in synodal's column, and index 7 is its first null. Verses
  // are paired by number, not by content.
  ASSERT_EQ(p.rows.size(), 176u);
  EXPECT_NE(p.texts[6][0], "<null>");
  EXPECT_EQ(p.texts[7][0], "<null>");
  EXPECT_NE(p.texts[175][1], "<null>");
}

TEST(ReaderPassage, EmptyPositionIsAnEmptyTextNotNull) {
  // web leaves Luke 17:36 empty: "" beside kjv's text, both through the
  // chapter path (three verses) and the single-verse path
  Result r = read("kjv,web", "Luke 17:35-37");
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.texts.size(), 3u);
  EXPECT_NE(r.texts[1][0], "");
  EXPECT_EQ(r.texts[1][1], "");
  EXPECT_NE(r.texts[2][1], "");
  // With web alone, an empty position still counts as found: the call returns 0 with one row
  // holding "".
  Result one = read("web", "Luke 17:36");
  ASSERT_EQ(one.rc, 0);
  EXPECT_EQ(one.texts, (std::vector<std::vector<std::string>>{{""}}));
}

// A book that one version lacks gives null in that version's column and keeps its row, even when
// the lacking version is listed first. The next part of the passage is filled from both again.
TEST(ReaderPassage, BooksOnlySomeVersionsHold) {
  Result r = read("asv,kjv", "Tobit 1:1; Jude 25");
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.texts[0][0], "<null>");
  EXPECT_NE(r.texts[0][1], "<null>");
  EXPECT_NE(r.texts[1][0], "<null>");
}

TEST(ReaderPassage, ImportedVersionWithBadBytes) {
  // one verse a line; a Latin-1 byte in line 5
  TempFile f(
      "Ἐν ἀρχῇ ἦν ὁ λόγος\nבְּרֵאשִׁית בָּרָא אֱלֹהִים\nВ начале было Слово\n太初有道\ncaf\xE9 cr\xC3\xA8me\n");
  // The import becomes this thread's current version, which a null or empty version list then
  // selects under the id "user". Its five lines are read as Genesis 1:1 to 1:5.
  ASSERT_EQ(bible_import_file(f.path.c_str()), 0) << bible_last_error();
  Result r = read(nullptr, "Gen 1:1-5");
  ASSERT_EQ(r.rc, 0) << orvo_reader_last_error();
  EXPECT_EQ(r.versions, std::vector<std::string>{"user"});
  ASSERT_EQ(r.texts.size(), 5u);
  EXPECT_EQ(r.texts[0][0], "Ἐν ἀρχῇ ἦν ὁ λόγος");
  EXPECT_EQ(r.texts[1][0], "בְּרֵאשִׁית בָּרָא אֱלֹהִים");
  EXPECT_EQ(r.texts[2][0], "В начале было Слово");
  EXPECT_EQ(r.texts[3][0], "太初有道");
  // The lone byte E9 is not UTF-8 and turns into U+FFFD, while the valid two-byte letter later in
  // the same line is kept.
  EXPECT_EQ(r.texts[4][0], "caf\xEF\xBF\xBD cr\xC3\xA8me");
  // a single verse takes the other path through the core
  Result one = read("", "Genesis 1:5");
  ASSERT_EQ(one.rc, 0);
  EXPECT_EQ(one.texts[0][0], "caf\xEF\xBF\xBD cr\xC3\xA8me");
  // the import is one chapter: "Genesis 3" is its verse 3
  Result three = read("", "Genesis 3");
  ASSERT_EQ(three.rc, 0);
  // Whether a bare number is a verse depends on the version read, not on the book alone: in kjv
  // "Genesis 3" is a whole chapter.
  EXPECT_EQ(three.passage, "Genesis 1:3");
  EXPECT_EQ(three.texts[0][0], "В начале было Слово");
}

TEST(ReaderPassage, ImportLongerThanTheChapterBuffer) {
  // 6,000 lines of 60 bytes: the one chapter is cut by bible_chapter, so its
  // length and texts come verse by verse; texts end in digits on purpose
  std::string text;
  for (int i = 1; i <= 6000; i++) {
    char line[80];
    // The longest line takes 66 bytes with its newline, so 80 leaves room. In a chapter's text the
    // next verse number follows directly, so the "1" that ends verse 1 and the number 2 would read
    // as "12".
    snprintf(line, sizeof line, "line %04d of a long imported text, Ελληνικά, ends in %d\n", i, i);
    text += line;
  }
  // Guards the premise of the test: a text short enough to fit the chapter buffer would pass
  // without reaching the path that reads verse by verse.
  ASSERT_GT(text.size(), 262144u);
  TempFile f(text);
  ASSERT_EQ(bible_import_file(f.path.c_str()), 0) << bible_last_error();
  ASSERT_EQ(orvo_reader_books(nullptr), 0);
  // The chapter length must be the full 6000, not the count of verses that fit before the cut.
  EXPECT_STREQ(orvo_reader_json(),
               "{\"version\":\"user\",\"books\":[{\"book\":\"Genesis\",\"book_number\":1,"
               "\"chapters\":[6000],\"local_name\":\"Genesis\"}]}");
  Result r = read("", "Gen 1:5998-6005");
  ASSERT_EQ(r.rc, 0) << orvo_reader_last_error();
  // The range asks for verses up to 6005 and is clipped at the last one there is, as "John
  // 21:24-99" is in the grammar table.
  ASSERT_EQ(r.rows, expand("1 1:5998-6000"));
  EXPECT_EQ(r.texts[2][0], "line 6000 of a long imported text, Ελληνικά, ends in 6000");
  Result one = read("", "Genesis 4321");  // one chapter: a bare number is a verse
  ASSERT_EQ(one.rc, 0);
  EXPECT_EQ(one.texts[0][0], "line 4321 of a long imported text, Ελληνικά, ends in 4321");
}

TEST(ReaderPassage, NoVersionLoaded) {
  // a fresh thread has nothing current
  std::string msg;
  int rc = 0;
  // The test's own thread may still have a version current from an earlier test in this process.
  // The message is copied inside the thread that made the call.
  std::thread t([&] {
    rc = orvo_reader_passage(nullptr, "John 3:16");
    msg = orvo_reader_last_error();
  });
  t.join();
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(msg, "orvo_reader_passage: no version loaded");
}

TEST(ReaderPassage, AllocationFailureAtEveryStep) {
  Result want = read("kjv,lsg", "John 3:16-18; Jude 5");
  ASSERT_EQ(want.rc, 0);
  // Copied before the failing calls start, since they answer through the same buffer. The lambda
  // below has to repeat the arguments used for this answer, or the comparison means nothing.
  std::string want_json = orvo_reader_json();
  auto call = [] { return orvo_reader_passage("kjv,lsg", "John 3:16-18; Jude 5"); };
  EXPECT_GE(reader_test::fail_each_allocation(call, want_json, 200, "orvo_reader_passage"), 0);
}

}  // namespace

// The reader learns the versions' languages from the core's listing once a
// process. That listing must not land in the JSON buffer of the thread that
// first needs it, where the host's cross-references are. CTest runs each
// case in a process of its own, so here this is that first use.
TEST(ReaderPassage, LeavesTheThreadsCrossReferencesInPlace) {
  std::thread([] {
    ASSERT_EQ(bible_crossrefs("John 3:16"), 0);
    // A copy, so that the comparison after the reader's call is against the old content and not
    // against the buffer itself.
    const std::string before = orvo_crossrefs_json();
    ASSERT_EQ(before.front(), '[');
    // The French book name in the request and the Russian one expected in the answer make the call
    // depend on the versions' languages, and so on the listing.
    ASSERT_EQ(orvo_reader_passage("lsg,synodal", "Jean 3:16"), 0);
    EXPECT_NE(std::string(orvo_reader_json()).find("Иоанна"), std::string::npos);
    EXPECT_EQ(orvo_crossrefs_json(), before);
  }).join();
}
