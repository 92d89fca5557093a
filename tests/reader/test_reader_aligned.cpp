// Aligned readings through the public call: the places where numberings
// differ, side by side with their texts; refusals; whole books.
#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "aligned.h"
#include "book_match.h"
#include "reader_context.h"
#include "orvo_bible_reader.h"
#include "reader_test_util.h"

namespace {

using reader_test::NUL;
using reader_test::own_refs;
using reader_test::str_or_null;

// One entry of the JSON "verses" array. The two lists run parallel to the versions asked for:
// texts[k] and refs[k] belong to version k, so both keep a place for a version that has nothing in
// this row.
struct Row {
  std::string ref;
  // Starts at -1 because 0 is a real value: the row of a psalm's title carries verse 0.
  int book = 0, chapter = 0, verse = -1;
  std::vector<std::string> texts;              // NUL for null
  std::vector<std::vector<std::string>> refs;  // empty for null
};

// What one aligned call gave, copied out of the JSON. After a negative rc the other members stay
// empty.
struct Aligned {
  int rc = -1;
  std::string passage;
  std::vector<std::string> versions;
  std::vector<Row> rows;
};

// Makes the call, parses its JSON and copies each value into strings of its own, so the result
// outlives both the parsed document and the next call.
Aligned read(const char *versions, const char *passage) {
  Aligned a;
  a.rc = orvo_reader_aligned(versions, passage);
  // Negative codes alone end here. A result of 1, the code for a passage the versions do not hold,
  // would go on to be parsed.
  if (a.rc < 0) return a;
  yyjson_doc *doc = parse_json(orvo_reader_json());
  EXPECT_NE(doc, nullptr) << orvo_reader_json();
  // The function returns a value, so a fatal gtest assertion cannot be used in it; the expectation
  // above records the failure and this line keeps the null document from being read.
  if (!doc) return a;
  yyjson_val *root = yyjson_doc_get_root(doc);
  a.passage = str_or_null(yyjson_obj_get(root, "passage"));
  size_t i, n;
  yyjson_val *v;
  yyjson_arr_foreach(yyjson_obj_get(root, "versions"), i, n, v)
      a.versions.push_back(yyjson_get_str(v));
  yyjson_val *row;
  // The rows need counters of their own: the loops over texts and refs inside reuse i, n and v,
  // and sharing them would upset the outer loop.
  size_t ri, rn;
  yyjson_arr_foreach(yyjson_obj_get(root, "verses"), ri, rn, row) {
    Row r;
    r.ref = str_or_null(yyjson_obj_get(row, "ref"));
    r.book = (int)yyjson_get_int(yyjson_obj_get(row, "book_number"));
    r.chapter = (int)yyjson_get_int(yyjson_obj_get(row, "chapter"));
    r.verse = (int)yyjson_get_int(yyjson_obj_get(row, "verse"));
    yyjson_arr_foreach(yyjson_obj_get(row, "texts"), i, n, v) r.texts.push_back(str_or_null(v));
    yyjson_arr_foreach(yyjson_obj_get(row, "refs"), i, n, v) r.refs.push_back(own_refs(v));
    // The tests pick a version's column by its index, so a row with fewer columns than versions is
    // reported here first.
    EXPECT_EQ(r.texts.size(), a.versions.size());
    EXPECT_EQ(r.refs.size(), a.versions.size());
    a.rows.push_back(r);
  }
  // Everything taken from the document has been copied by now; the yyjson values point into it and
  // end with it.
  yyjson_doc_free(doc);
  return a;
}

// Searching backwards from position 0 can match at the very start and nowhere else, so a long text
// is not scanned. An empty prefix matches every text.
bool starts(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// Each place: the English verse asked for, and what the other version shows
// there (its own reference or references, the start of its text).
TEST(ReaderAligned, PlacesSideBySide) {
  struct Place {
    const char *versions;
    const char *passage;
    const char *row_ref;
    const char *english_text;  // the first version's, "" where it has none
    const char *own_refs;      // the second version's, "|" between several
    const char *own_text;
  } places[] = {
      {"kjv,synodal", "Ps 23:1", "Psalms 23:1", "The LORD is my shepherd", "Psalms 22:1",
       "Господь - Пастырь мой"},
      {"kjv,vulgate", "Ps 10:1", "Psalms 10:1", "Why standest thou afar off", "Psalms 9:22",
       "Ut quid, Domine"},
      {"kjv,wlc", "Mal 4:1", "Malachi 4:1", "For, behold, the day cometh", "Malachi 3:19",
       "כִּֽי־הִנֵּ֤ה"},
      {"kjv,wlc", "Joel 2:28", "Joel 2:28", "And it shall come to pass afterward", "Joel 3:1",
       "וְהָיָ֣ה"},
      {"kjv,wlc", "Ps 3:1", "Psalms 3:1", "LORD, how are they increased", "Psalms 3:2", "יְ֭הוָה"},
      {"kjv,synodal", "Rom 16:25", "Romans 16:25", "Now to him that is of power", "Romans 14:24",
       "Могущему же"},
      {"kjv,bhs", "Ps 51:1", "Psalms 51:1", "Have mercy upon me, O God", "Psalms 51:3", "חָנֵּ֣נִי"},
      {"web,synodal", "Psalm 151 1:1", "Psalm 151 1:1", "I was small among my brothers",
       "Psalms 151:1", "Я был меньший"},
      {"kjv,ubsgreek", "Acts 19:41", "Acts 19:41", "And when he had thus spoken", "Acts 19:40",
       "καὶ γὰρ κινδυνεύομεν"},
      {"kjv,vulgate", "Bel 1:2", "Bel and the Dragon 1:2", "And Daniel conversed with the king",
       "Daniel 14:1", "Erat autem Daniel conviva regis"},
      {"kjv,martin", "Job 38:39", "Job 38:39", "Wilt thou hunt the prey", "Job 39:1",
       "Chasses-tu pour le lion"},
      {"kjv,martin", "Ps 69:2", "Psalms 69:2", "I sink in deep mire", "Psalms 69:2",
       "Délivre-moi, ô Dieu"},
      {"kjv,cuv", "Rev 13:1", "Revelation 13:1", "And I stood upon the sand",
       "Revelation 12:18|Revelation 13:1", "那時龍就站在海邊的沙上。 我又看見一個獸從海中上來"},
      {"kjv,synodal", "Josh 24:33", "Joshua 24:33", "And Eleazar the son of Aaron died",
       "Joshua 24:33|Joshua 24:34|Joshua 24:35|Joshua 24:36", "[После сего] умер и Елеазар"},
  };
  for (const Place &p : places) {
    SCOPED_TRACE(std::string(p.versions) + " " + p.passage);
    Aligned a = read(p.versions, p.passage);
    ASSERT_EQ(a.rc, 0) << orvo_reader_last_error();
    // One English verse gives one row, however many verses the other version has there: Joshua
    // 24:33 stays a single row although synodal fills it with its verses 33 to 36.
    ASSERT_EQ(a.rows.size(), 1u);
    const Row &r = a.rows[0];
    EXPECT_EQ(r.ref, p.row_ref);
    if (*p.english_text) {
      EXPECT_TRUE(starts(r.texts[0], p.english_text)) << r.texts[0];
      // Must be fatal, as the next line reads element 0.
      ASSERT_EQ(r.refs[0].size(), 1u);
      EXPECT_EQ(r.refs[0][0], p.row_ref);
    }
    // Joining the references compares their number, order and spelling in one step. For cuv at
    // Revelation 13:1 the two entries become "Revelation 12:18|Revelation 13:1".
    std::string joined;
    for (const std::string &s : r.refs[1]) joined += (joined.empty() ? "" : "|") + s;
    EXPECT_EQ(joined, p.own_refs);
    EXPECT_TRUE(starts(r.texts[1], p.own_text)) << r.texts[1];
  }
}

// A whole psalm in three numberings: the title row first, shown only by the
// versions that number it; one psalm in every column.
TEST(ReaderAligned, TitlesAndOnePsalmInThreeLanguages) {
  Aligned a = read("kjv,synodal,wlc", "Ps 3");
  ASSERT_EQ(a.rc, 0) << orvo_reader_last_error();
  // The title row and the eight English verses.
  ASSERT_EQ(a.rows.size(), 9u);
  EXPECT_EQ(a.passage, "Psalms 3");
  const Row &title = a.rows[0];
  EXPECT_EQ(title.verse, 0);
  EXPECT_EQ(title.ref, "Psalms 3:0");
  // A version that does not number the title has null here and no references, which differs from
  // the empty string of a verse that has its number but no words.
  EXPECT_EQ(title.texts[0], NUL);
  EXPECT_TRUE(title.refs[0].empty());
  EXPECT_EQ(title.refs[1], std::vector<std::string>{"Psalms 3:1"});
  EXPECT_TRUE(starts(title.texts[1], "Псалом Давида, когда он бежал"));
  EXPECT_EQ(title.refs[2], std::vector<std::string>{"Psalms 3:1"});
  // With the title at index 0, the index of a row equals its English verse. The Hebrew counts the
  // title as verse 1 and runs one ahead: row 1 reads Psalms 3:2, row 8 reads Psalms 3:9.
  for (size_t r = 1; r < a.rows.size(); r++) {
    EXPECT_EQ(a.rows[r].verse, (int)r);
    EXPECT_EQ(a.rows[r].refs[2], std::vector<std::string>{"Psalms 3:" + std::to_string(r + 1)});
  }

  // Psalm 23: no title row; synodal reads its Psalm 22.
  a = read("kjv,synodal,wlc", "Ps 23");
  ASSERT_EQ(a.rc, 0);
  ASSERT_EQ(a.rows.size(), 6u);
  EXPECT_EQ(a.rows[0].verse, 1);
  for (const Row &r : a.rows) {
    EXPECT_EQ(r.refs[1][0], "Psalms 22:" + std::to_string(r.verse));
    EXPECT_EQ(r.refs[2][0], "Psalms 23:" + std::to_string(r.verse));
  }
  // Without a title row the index is one less than the verse, so row 3 holds verse 4.
  EXPECT_TRUE(starts(a.rows[3].texts[0], "Yea, though I walk through the valley"));
  EXPECT_TRUE(starts(a.rows[3].texts[1], "Если я пойду и долиною смертной тени"));

  // By number, as orvo_reader_passage reads, Psalm 23 of synodal is another psalm.
  ASSERT_EQ(orvo_reader_passage("kjv,synodal", "Ps 23:1"), 0);
  EXPECT_EQ(strstr(orvo_reader_json(), "Господь - Пастырь мой"), nullptr);
}

// Several ranges keep passage order; a verse one version splits is shown
// once per English verse it holds.
TEST(ReaderAligned, RangesAndSplits) {
  Aligned a = read("kjv,wlc", "Mal 4:1-2; Joel 2:28");
  ASSERT_EQ(a.rc, 0);
  ASSERT_EQ(a.rows.size(), 3u);
  // The passage comes back normalised: full book names, and an en dash where the request had a
  // hyphen.
  EXPECT_EQ(a.passage, "Malachi 4:1\u20132; Joel 2:28");
  EXPECT_EQ(a.rows[0].refs[1][0], "Malachi 3:19");
  EXPECT_EQ(a.rows[1].refs[1][0], "Malachi 3:20");
  EXPECT_EQ(a.rows[2].refs[1][0], "Joel 3:1");

  a = read("kjv,ubsgreek", "Acts 19:40-41");
  ASSERT_EQ(a.rows.size(), 2u);
  EXPECT_EQ(a.rows[0].refs[1], std::vector<std::string>{"Acts 19:40"});
  EXPECT_EQ(a.rows[1].refs[1], std::vector<std::string>{"Acts 19:40"});
  // The Greek verse is not cut at the English verse boundary; both rows repeat its whole text.
  EXPECT_EQ(a.rows[0].texts[1], a.rows[1].texts[1]);

  // An empty position reads "" with its reference, as by number.
  a = read("asv,kjv", "Matt 17:21");
  ASSERT_EQ(a.rows.size(), 1u);
  EXPECT_EQ(a.rows[0].texts[0], "");
  EXPECT_EQ(a.rows[0].refs[0], std::vector<std::string>{"Matthew 17:21"});
  EXPECT_TRUE(starts(a.rows[0].texts[1], "Howbeit this kind"));

  // The English reference of a version's own verse, as search hits carry it.
  struct {
    const char *version;
    // Book, chapter and verse in the version's own numbering; book 19 is Psalms in these cases, 44
    // Acts.
    int b, c, v;
    // Empty where the verse has no English counterpart, as Joshua 24:34 of synodal, even though an
    // aligned reading shows that verse in the row of 24:33. A verse covering two English ones
    // gives a range, and a null version takes the numbers as English already.
    const char *english;
  } refs[] = {
      {"synodal", 19, 22, 1, "Psalms 23:1"},    {"ubsgreek", 44, 19, 40, "Acts 19:40\u201341"},
      {"wlc", 19, 3, 1, "Psalms 3:0"},          {"synodal", 6, 24, 34, ""},
      {"kjv", 43, 3, 16, "John 3:16"},          {nullptr, 1, 1, 3, "Genesis 1:3"},
      {"synodal", 19, 151, 1, "Psalm 151 1:1"},
  };
  for (const auto &r : refs) {
    char out[96];
    size_t n = reader_english_ref(r.version, r.b, r.c, r.v, out, sizeof out);
    // Needs a terminated string in the buffer for the empty answer too, since the array is not
    // initialised.
    EXPECT_EQ(std::string(out), r.english);
    // The returned length leaves out the terminator.
    EXPECT_EQ(n, strlen(r.english));
  }
}

TEST(ReaderAligned, Refusals) {
  struct {
    const char *versions, *passage;
    // 1 when the passage is well formed but no version asked for holds it, -1 when the request
    // itself cannot be read.
    int rc;
    const char *error;
  } cases[] = {
      {"kjv", "John 30", 1, "orvo_reader_aligned: \"John 30\" is not in kjv"},
      {"wlc,bhs", "Matt 1:1", 1, "orvo_reader_aligned: \"Matthew 1:1\" is in none of wlc, bhs"},
      {"kjv,nosuch", "John 3:16", -1, "orvo_reader_aligned: unknown version"},
      {"kjv", "Jhx 3:16", -1, "orvo_reader_aligned: unknown book"},
      {"kjv", nullptr, -1, "orvo_reader_aligned: NULL passage"},
      {"kjv", "John 3:18-16", -1, "orvo_reader_aligned: reversed range"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.passage ? c.passage : "NULL");
    EXPECT_EQ(orvo_reader_aligned(c.versions, c.passage), c.rc);
    // Compares the beginning, so a message may go on with more detail. The passage is quoted in
    // its normalised form: "Matt 1:1" is reported as "Matthew 1:1".
    EXPECT_TRUE(starts(orvo_reader_last_error(), c.error)) << orvo_reader_last_error();
  }
}

// Whole books read aligned lose no verse of the versions numbered otherwise:
// every verse with text of the book read in its own numbering comes back
// in the aligned readings of the English books that draw on it.
TEST(ReaderAligned, WholeBooksKeepEveryVerse) {
  struct {
    const char *version;
    const char *own_books;      // read by number
    // Can name more books than the own list, because English keeps apart what the version joins:
    // Daniel of synodal is looked for in Daniel, Prayer of Azariah, Susanna and Bel and the
    // Dragon.
    const char *english_books;  // read aligned
  } cases[] = {
      {"synodal", "Psalms|Daniel|Romans|Joshua|Proverbs",
       "Psalms|Psalm 151|Daniel|Prayer of Azariah|Susanna|Bel and the Dragon|Romans|Joshua|Proverbs"},
      {"vulgate", "Esther|Daniel|Psalms",
       "Esther|Esther (Greek)|Daniel|Prayer of Azariah|Susanna|Bel and the Dragon|Psalms"},
      {"wlc", "Malachi|Joel|Psalms", "Malachi|Joel|Psalms"},
      {"martin", "Job|Psalms|Mark|Revelation", "Job|Psalms|Mark|Revelation"},
      {"cuv", "3 John|Revelation", "3 John|Revelation"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.version);
    // A set, since one verse may come back in several rows, as a split verse does.
    std::set<std::string> shown;
    std::string eng = c.english_books;
    for (size_t at = 0; at <= eng.size();) {
      size_t bar = eng.find('|', at);
      // The last name has no bar after it; the length is then npos, which takes the rest, and the
      // loop leaves at the break below.
      std::string book = eng.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
      // kjv goes first, so the version under test is always column 1.
      Aligned a = read((std::string("kjv,") + c.version).c_str(), book.c_str());
      EXPECT_EQ(a.rc, 0) << book << ": " << orvo_reader_last_error();
      for (const Row &r : a.rows)
        for (const std::string &own : r.refs[1]) shown.insert(own);
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
    std::string own = c.own_books;
    int lost = 0;
    for (size_t at = 0; at <= own.size();) {
      size_t bar = own.find('|', at);
      std::string book = own.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
      ASSERT_EQ(orvo_reader_passage(c.version, book.c_str()), 0) << book;
      yyjson_doc *doc = parse_json(orvo_reader_json());
      yyjson_val *row;
      size_t i, n;
      yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(doc), "verses"), i, n, row) {
        yyjson_val *text = yyjson_arr_get_first(yyjson_obj_get(row, "texts"));
        // A position with null or empty text has no words to lose and is not looked for.
        if (!yyjson_is_str(text) || !*yyjson_get_str(text)) continue;
        std::string ref = yyjson_get_str(yyjson_obj_get(row, "ref"));
        // The count rises for missing verses alone and stops the output after five per version:
        // with seven lost, five are named.
        if (!shown.count(ref) && lost++ < 5) ADD_FAILURE() << ref << " is lost";
      }
      yyjson_doc_free(doc);
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
  }
}

TEST(ReaderAligned, AllocationFailureAtEveryStep) {
  const char *versions = "kjv,synodal,wlc", *passage = "Ps 3:1-2; Joel 2:28; Josh 24:33";
  ASSERT_EQ(orvo_reader_aligned(versions, passage), 0);
  // Kept as a copy, so that later runs of the call are compared with an answer made while no
  // allocation failed.
  std::string want = orvo_reader_json();
  auto call = [=] { return orvo_reader_aligned(versions, passage); };
  EXPECT_GE(reader_test::fail_each_allocation(call, want, 300, "orvo_reader_aligned"), 0);
}

// Each thread its own alignment: versions loaded, shapes learnt and results
// kept per thread.
TEST(ReaderAligned, Threads) {
  struct Job {
    // A piece of the raw JSON, with the references in the order of the versions: "wlc,kjv" puts
    // Malachi 3:19 before 4:1. The passage is in English numbering even where kjv is not in the
    // list, so Job 38:39 finds 39:1 in martin.
    const char *versions, *passage, *own;
  } jobs[] = {
      {"kjv,synodal", "Ps 23:1", "\"refs\":[\"Psalms 23:1\",\"Psalms 22:1\"]"},
      {"kjv,vulgate", "Ps 10:1", "\"refs\":[\"Psalms 10:1\",\"Psalms 9:22\"]"},
      {"wlc,kjv", "Mal 4:1", "\"refs\":[\"Malachi 3:19\",\"Malachi 4:1\"]"},
      {"martin,lsg", "Job 38:39", "\"refs\":[\"Job 39:1\",\"Job 38:39\"]"},
  };
  const int n = sizeof jobs / sizeof jobs[0];
  // Sized before any thread starts: each thread writes its own element, and the vector never moves
  // while they run, so no lock is needed.
  std::vector<std::string> json(n);
  std::vector<std::thread> threads;
  for (int i = 0; i < n; i++)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 20; k++) {
        if (orvo_reader_aligned(jobs[i].versions, jobs[i].passage) != 0) return;
        // Fetched on the thread that made the call, because results are kept per thread.
        json[i] = orvo_reader_json();
      }
    });
  for (auto &t : threads) t.join();
  for (int i = 0; i < n; i++) EXPECT_NE(json[i].find(jobs[i].own), std::string::npos) << json[i];
}

// Search hits carry the English reference of their verse, so the same verse
// found in several versions groups under one key.
TEST(ReaderAligned, SearchHitsCarryTheEnglishReference) {
  struct {
    const char *query, *versions, *books;
    unsigned flags;
    // A range where the found verse covers two English ones. The flags column lets the Hebrew and
    // Greek queries, typed without points or accents, match texts that have them.
    const char *ref, *kjv_ref;  // kjv_ref NULL: the JSON null
  } cases[] = {
      {"The LORD is my shepherd", "kjv", "Psalms", 0, "Psalms 23:1", "Psalms 23:1"},
      {"Господь - Пастырь мой", "synodal", "Psalms", 0, "Psalms 22:1", "Psalms 23:1"},
      {"Ut quid, Domine, recessisti longe", "vulgate", "Psalms", 0, "Psalms 9:22", "Psalms 10:1"},
      {"בברחו מפני", "wlc", "Psalms", ORVO_READER_MARKS, "Psalms 3:1", "Psalms 3:0"},
      {"κινδυνευομεν εγκαλεισθαι", "ubsgreek", "Acts", ORVO_READER_MARKS, "Acts 19:40",
       "Acts 19:40\u201341"},
      {"Chasses-tu pour le lion", "martin", "Job", 0, "Job 39:1", "Job 38:39"},
      {"那時龍就站在海邊的沙上", "cuv", "Revelation", 0, "Revelation 12:18", "Revelation 13:1"},
      {"служить Астарте и Астарофу", "synodal", "Joshua", 0, "Joshua 24:36", nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.query);
    ASSERT_EQ(orvo_reader_search(c.query, c.versions, c.books, c.flags, 10), 0)
        << orvo_reader_last_error();
    yyjson_doc *doc = parse_json(orvo_reader_json());
    ASSERT_NE(doc, nullptr);
    yyjson_val *hits = yyjson_obj_get(yyjson_doc_get_root(doc), "hits");
    ASSERT_GE(yyjson_arr_size(hits), 1u) << orvo_reader_json();
    yyjson_val *hit = yyjson_arr_get_first(hits);  // the first in book order
    EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(hit, "ref")), c.ref);
    yyjson_val *kjv = yyjson_obj_get(hit, "kjv_ref");
    // A missing key gives a null pointer, while a JSON null is a value of its own; the key has to
    // be there even for a verse without an English counterpart.
    ASSERT_NE(kjv, nullptr);
    if (c.kjv_ref)
      EXPECT_STREQ(yyjson_get_str(kjv), c.kjv_ref);
    else
      EXPECT_TRUE(yyjson_is_null(kjv));
    yyjson_doc_free(doc);
  }
}
