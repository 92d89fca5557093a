// Verse and chapter retrieval: reference parsing, the order of the checks and
// their messages, chapter text, the buffer cuts, and reading every verse of
// the built-in versions.
#include <gtest/gtest.h>

#include <libdeflate.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "books.h"
#include "catalogue.h"
#include "context.h"
#include "record.h"
#include "test_helpers.h"
#include "version_fixture.h"
#include "messages.h"

namespace {

// Held as a std::string so that EXPECT_EQ against bible_last_error() compares the characters; two
// plain char pointers would be compared by address.
const std::string kNoVersion = ORVO_MSG_LOOKUP_NO_VERSION;

// ---- a hand-built version ----------------------------------------------

using version_fixture::BookSpec;
using version_fixture::build_version;

// Runs through 23 consecutive characters and starts again, so 'a' gives a to w and then a. The
// shifting pattern lets a text that is off by one byte show up as a difference, which a run of one
// letter would not.
std::string letters(size_t n, char first) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; i++) s[i] = (char)(first + (char)(i % 23));
  return s;
}

// The chapter text of a list of verse texts, written out plainly.
std::string chapter_text(const std::vector<std::string> &verses) {
  std::string s;
  // Nothing separates a verse from the next number: {"Third one.", "Third two."} gives "1\nThird
  // one.2\nThird two.", an empty verse still gets its number and line end, and a chapter without
  // verses gives "".
  for (size_t k = 0; k < verses.size(); k++) s += std::to_string(k + 1) + "\n" + verses[k];
  return s;
}

// The fixture version:
//   slot 0  Genesis  1: three verses, the second empty;  2: no verses;  3: two verses
//   slot 1  John     1: one verse of 70,000 bytes;  2: five verses of 60,000 bytes
//   slot 2  John     again, never reached
//   slot 3  Psalms   1: two verses whose second lies past the last verse index
struct Fixture {
  std::vector<std::string> gen1 = {"In the beginning.", "", "And there was light 7"};
  std::vector<std::string> gen3 = {"Third one.", "Third two."};
  // Longer than the 65,535 bytes the text buffer can show, so both the verse and its chapter are
  // cut there.
  std::vector<std::string> john1 = {letters(70000, 'a')};
  std::vector<std::string> john2;
  // Owns the arrays for the life of the fixture; the copy that install() puts in ORVO_LOADED only
  // shares them.
  LoadedVersion v;

  Fixture() {
    // Must run before build_version, which takes john2 as a chapter. Each verse starts at another
    // letter, A to E, so a verse read from the wrong place differs at its first byte.
    for (int i = 0; i < 5; i++) john2.push_back(letters(60000, (char)('A' + i)));
    v = build_version({{1, {gen1, {}, gen3}},
                       {43, {john1, john2}},
                       {43, {{"DUPLICATE SLOT"}}},
                       {19, {{"Psalm one.", "Psalm two."}}}});
    // Psalms 1 starts at the last verse: its verse 2 has an index equal to
    // verse_count, a verse without text.
    v.chapter_first_verse[v.chapter_count - 1] = (uint32_t)(v.verse_count - 1);
  }
  // Makes the fixture the thread's only, current version.
  void install() {
    // A plain struct copy: the slot and v now point at the same arrays, and only one of them may
    // be released.
    ORVO_LOADED[0] = v;
    ORVO_LOADED_COUNT = 1;
    ORVO_LAST_VERSION = 0;
  }
  ~Fixture() {
    // The slot is wiped before the release so that nothing is left pointing at freed arrays. The
    // release goes through v, which still has every pointer even when a test has changed the slot.
    memset(&ORVO_LOADED[0], 0, sizeof ORVO_LOADED[0]);
    ORVO_LOADED_COUNT = 0;
    ORVO_LAST_VERSION = -1;
    orvo_record_release(&v);
  }
};

// Equal strings; on a difference, says where, without printing long texts.
testing::AssertionResult Same(const std::string &got, const std::string &want) {
  if (got == want) return testing::AssertionSuccess();
  // When one string is a prefix of the other, i stops at the shorter length. substr at exactly
  // that position is valid and gives "", so the message shows where the shorter one ended.
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) i++;
  return testing::AssertionFailure()
         << "lengths " << got.size() << " and " << want.size() << ", first difference at byte " << i
         << ": got \"" << got.substr(i, 24) << "\", want \"" << want.substr(i, 24) << "\"";
}

// Known contents in both buffers, to see that a failing call leaves them.
void mark_buffers() {
  strcpy(ORVO_TEXT_BUF, "text before");
  strcpy(ORVO_CHAPTER_BUF, "chapter before");
}

}  // namespace

// ---- bible_lookup ----------------------------------------------------------

TEST(Retrieval, LookupChecksInOrderOnFixture) {
  test_helpers::on_fresh_thread([] {
    Fixture f;
    f.install();
    // Five verses of 60,000 bytes, each with a two-byte number line, make 300,010 bytes. Four of
    // them take 240,008, so the cut falls 22,133 bytes into the text of the fifth.
    const std::string cut262 = chapter_text(f.john2).substr(0, 262143);
    const std::string john1 = chapter_text(f.john1);
    // Reference of 256 bytes whose last byte is cut: the verse reads 0.
    const std::string long_verse = "Genesis 3:" + std::string(245, '0') + "2";
    // Reference whose colon lies beyond byte 255: read as chapter 3.
    const std::string long_chapter = "Genesis " + std::string(246, '0') + "3:2";
    // The two lengths are what make these rows work. "Genesis 3:" is 10 bytes, plus 245 zeros and
    // the 2, so the 2 is byte 256 and is lost. In the other, 8 + 246 bytes put the 3 at byte 255
    // and the colon just behind it.
    ASSERT_EQ(long_verse.size(), 256u);
    ASSERT_EQ(long_chapter.size(), 257u);

    // The rows fix which check answers first when several would fail. The name ends at the last
    // blank before the colon, so "Genesis  1:1" looks up a name with a trailing blank and
    // "Genesis:1 1" has no blank to split at. Numbers stop at the first other character, so
    // "3:1-2" reads verse 1, and they wrap at 32 bits: 4294967296 becomes chapter 0, and
    // 4294967299 becomes chapter 3.
    const struct {
      std::string ref;
      int rc;
      std::string result;   // message when rc != 0, else the text buffer
      // "-" and "" differ: "-" means the chapter buffer must still hold its mark, while "" on a
      // successful row means it was overwritten with an empty chapter, as for "Genesis 2". Failing
      // rows do not use this field.
      std::string chapter;  // chapter mode: the chapter buffer ("-" verse mode)
    } cases[] = {
        // step 3: no blank before the chapter
        {"Genesis", -1, ORVO_MSG_LOOKUP_SYNTAX, ""},
        {"1:1", -1, ORVO_MSG_LOOKUP_SYNTAX, ""},
        {"Genesis1:1", -1, ORVO_MSG_LOOKUP_SYNTAX, ""},
        {"", -1, ORVO_MSG_LOOKUP_SYNTAX, ""},
        {"Genesis:1 1", -1, ORVO_MSG_LOOKUP_SYNTAX, ""},
        // step 4: the name is resolved before any number is tested
        {"Psalm 1", -1, ORVO_MSG_LOOKUP_UNKNOWN_BOOK, ""},
        {"Foo 0", -1, ORVO_MSG_LOOKUP_UNKNOWN_BOOK, ""},
        {" Genesis 1:1", -1, ORVO_MSG_LOOKUP_UNKNOWN_BOOK, ""},
        {"Genesis  1:1", -1, ORVO_MSG_LOOKUP_UNKNOWN_BOOK, ""},
        // step 5
        {"Tobit 1:1", 1, ORVO_MSG_LOOKUP_NO_BOOK, ""},
        {"Tobit 99", 1, ORVO_MSG_LOOKUP_NO_BOOK, ""},
        // step 6: also in verse mode, before the verse
        {"Genesis 0", 1, ORVO_MSG_LOOKUP_NO_CHAPTER, ""},
        {"Genesis x", 1, ORVO_MSG_LOOKUP_NO_CHAPTER, ""},
        {"Genesis 4", 1, ORVO_MSG_LOOKUP_NO_CHAPTER, ""},
        {"Genesis -1", 1, ORVO_MSG_LOOKUP_NO_CHAPTER, ""},
        {"Genesis 0:1", 1, ORVO_MSG_LOOKUP_NO_CHAPTER, ""},
        {"Genesis 99:1", 1, ORVO_MSG_LOOKUP_NO_CHAPTER, ""},
        {"Genesis 4294967296", 1, ORVO_MSG_LOOKUP_NO_CHAPTER, ""},
        // step 7
        {"Genesis 1:0", 1, ORVO_MSG_LOOKUP_NO_VERSE, ""},
        {"Genesis 1:", 1, ORVO_MSG_LOOKUP_NO_VERSE, ""},
        {"Genesis 1:4", 1, ORVO_MSG_LOOKUP_NO_VERSE, ""},
        {"Genesis 1:-1", 1, ORVO_MSG_LOOKUP_NO_VERSE, ""},
        {"Genesis 2:1", 1, ORVO_MSG_LOOKUP_NO_VERSE, ""},
        {long_verse, 1, ORVO_MSG_LOOKUP_NO_VERSE, ""},
        // step 8: a verse index past the last verse
        {"Psalms 1:2", 1, ORVO_MSG_LOOKUP_NO_TEXT, ""},
        // verse mode
        {"Genesis 1:1", 0, "In the beginning.", "-"},
        {"gen 1:3", 0, "And there was light 7", "-"},
        {"GENESIS 1:3", 0, "And there was light 7", "-"},
        {"Genesis 1:2", 0, "", "-"},
        {"Genesis 3:1-2", 0, "Third one.", "-"},
        {"Genesis 3:1:2", 0, "Third one.", "-"},
        {"Genesis 3: +2", 0, "Third two.", "-"},
        {"Genesis 3:02x", 0, "Third two.", "-"},
        {"Genesis 4294967299:1", 0, "Third one.", "-"},  // low 32 bits: chapter 3
        {"Psalms 1:1", 0, "Psalm two.", "-"},
        {"John 1:1", 0, f.john1[0].substr(0, 65535), "-"},  // the lowest slot
        {"John 2:5", 0, f.john2[4].substr(0, 60000), "-"},
        // chapter mode: both buffers
        {"Genesis 1", 0, chapter_text(f.gen1), chapter_text(f.gen1)},
        {"gen 3", 0, "1\nThird one.2\nThird two.", "1\nThird one.2\nThird two."},
        {"Genesis 2", 0, "", ""},
        {"Psalms 1", 0, "1\nPsalm two.2\n", "1\nPsalm two.2\n"},
        {long_chapter, 0, chapter_text(f.gen3), chapter_text(f.gen3)},
        // over 65,535 bytes: cut in the text buffer, whole in the chapter buffer
        {"John 1", 0, john1.substr(0, 65535), john1},
        // over 262,143 bytes: cut in both
        {"John 2", 0, cut262.substr(0, 65535), cut262},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(test_helpers::quoted(c.ref));
      // Marked again for each row, because a successful row before it has replaced the contents.
      mark_buffers();
      strcpy(ORVO_ERR_BUF, "no message");
      int rc = bible_lookup(c.ref.c_str());
      EXPECT_EQ(rc, c.rc);
      // A failed lookup, whether -1 or 1, must set its message and leave both buffers as they
      // were.
      if (c.rc != 0) {
        EXPECT_EQ(bible_last_error(), c.result);
        EXPECT_STREQ(orvo_text_last(), "text before");
        EXPECT_STREQ(bible_chapter_text(), "chapter before");
        continue;
      }
      EXPECT_STREQ(bible_last_error(), "no message");  // success leaves it
      // Same rather than EXPECT_STREQ, since a mismatch here could otherwise print texts of up to
      // 262,143 bytes.
      EXPECT_TRUE(Same(orvo_text_last(), c.result));
      if (c.chapter == "-")
        EXPECT_STREQ(bible_chapter_text(), "chapter before");
      else
        EXPECT_TRUE(Same(bible_chapter_text(), c.chapter));
    }
  });
}

TEST(Retrieval, ChapterCutsAreExact) {
  test_helpers::on_fresh_thread([] {
    Fixture f;
    f.install();
    // An ASSERT inside the lambda returns from the lambda only, and the fixture's destructor still
    // runs on the way out.
    ASSERT_EQ(bible_chapter("John", 2), 0);
    EXPECT_EQ(strlen(bible_chapter_text()), 262143u);
    // The terminator takes the byte after the 262,143 of text, so the buffer needs at least
    // 262,144 bytes; the text buffer below likewise needs 65,536.
    EXPECT_EQ(ORVO_CHAPTER_BUF[262143], '\0');
    ASSERT_EQ(bible_lookup("John 1"), 0);
    EXPECT_EQ(strlen(orvo_text_last()), 65535u);
    EXPECT_EQ(ORVO_TEXT_BUF[65535], '\0');
    // 70,000 bytes of verse and the two of "1\n". The longer John 2 was in this buffer before, so
    // the length also shows that the shorter text was terminated at its own end.
    EXPECT_EQ(strlen(bible_chapter_text()), 70002u);
    ASSERT_EQ(bible_lookup("John 1:1"), 0);
    EXPECT_EQ(strlen(orvo_text_last()), 65535u);
    EXPECT_STREQ(bible_text("John", 1, 1), orvo_text_last());
    EXPECT_EQ(strlen(bible_text("John", 1, 1)), 65535u);
  });
}

// Chapter texts around the 262,143-byte cut.
TEST(Retrieval, ChapterCutAtTheBoundary) {
  test_helpers::on_fresh_thread([] {
    // Lengths of two verses: the chapter text ends one byte short of the
    // cut, at it, one past it, and with the cut inside the second number.
    const size_t sizes[][2] = {{200000, 62138}, {200000, 62139}, {200000, 62140},
                               {262139, 0},     {262140, 1},     {262141, 1}};
    // A chapter of two verses is 4 bytes longer than their texts. The first three pairs give
    // 262,142, 262,143 and 262,144 bytes. {262139, 0} reaches the cut exactly with an empty second
    // verse, {262140, 1} keeps the "2" but loses its line end, and {262141, 1} is cut just before
    // the "2".
    for (const auto &sz : sizes) {
      std::string a(sz[0], 'a'), b(sz[1], 'b');
      std::string whole = chapter_text({a, b});
      LoadedVersion v = build_version({{43, {{a, b}}}});
      // Installed by hand, as Fixture::install does: the slot shares the arrays of v, so it is
      // wiped below before v is released and the next pair is built.
      ORVO_LOADED[0] = v;
      ORVO_LOADED_COUNT = 1;
      ORVO_LAST_VERSION = 0;
      ASSERT_EQ(bible_chapter("John", 1), 0);
      EXPECT_TRUE(Same(bible_chapter_text(), whole.substr(0, 262143))) << whole.size();
      memset(&ORVO_LOADED[0], 0, sizeof ORVO_LOADED[0]);
      ORVO_LOADED_COUNT = 0;
      ORVO_LAST_VERSION = -1;
      orvo_record_release(&v);
    }
  });
}

TEST(Retrieval, VersionWithoutTextGivesNoTextButNumbers) {
  test_helpers::on_fresh_thread([] {
    Fixture f;
    f.install();
    // Only the slot loses its pointer. f.v keeps it, so the destructor still frees the text.
    ORVO_LOADED[0].text = nullptr;
    mark_buffers();
    // The verse number is valid, so the lookup gets as far as the text check. bible_text has no
    // message of its own for this case and reports the verse as missing.
    EXPECT_EQ(bible_lookup("Genesis 1:1"), 1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_LOOKUP_NO_TEXT);
    EXPECT_EQ(bible_text("Genesis", 1, 1), ORVO_EMPTY);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_TEXT_NO_VERSE);
    EXPECT_STREQ(orvo_text_last(), "text before");
    // A chapter does not need the text: the three verses of Genesis 1 come out as bare numbers and
    // the call succeeds.
    EXPECT_EQ(bible_lookup("Genesis 1"), 0);
    EXPECT_STREQ(orvo_text_last(), "1\n2\n3\n");
    EXPECT_STREQ(bible_chapter_text(), "1\n2\n3\n");
  });
}

TEST(Retrieval, NoVersionLoaded) {
  test_helpers::on_fresh_thread([] {
    mark_buffers();
    // The null check comes before the version check in bible_lookup. bible_text below has it the
    // other way round: with no version, a null book gives the no-version message.
    EXPECT_EQ(bible_lookup(nullptr), -1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_LOOKUP_NULL);
    // Malformed references get the same answer as a good one, since the version is checked before
    // the reference is parsed.
    for (const char *ref : {"John 3:16", "", "nonsense"}) {
      EXPECT_EQ(bible_lookup(ref), -1);
      EXPECT_EQ(bible_last_error(), kNoVersion);
    }
    EXPECT_EQ(bible_text("John", 3, 16), ORVO_EMPTY);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_TEXT_NO_VERSION);
    EXPECT_EQ(bible_text(nullptr, 3, 16), ORVO_EMPTY);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_TEXT_NO_VERSION);
    EXPECT_EQ(bible_chapter("John", 3), -1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_CHAPTER_NO_VERSION);
    EXPECT_STREQ(orvo_text_last(), "text before");
    EXPECT_STREQ(bible_chapter_text(), "chapter before");
    // A current index that is out of the filled range is no current version.
    ORVO_LAST_VERSION = 0;
    // Index 0 with a loaded count of 0 must be treated like -1, or the lookup would read an
    // unfilled slot.
    EXPECT_EQ(bible_lookup("John 3:16"), -1);
    EXPECT_EQ(bible_last_error(), kNoVersion);
    // Back to -1, the value the tests use for no current version.
    ORVO_LAST_VERSION = -1;
  });
}

TEST(Retrieval, NullReferenceIsReportedFirst) {
  test_helpers::on_fresh_thread([] {
    Fixture f;
    f.install();
    EXPECT_EQ(bible_lookup(nullptr), -1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_LOOKUP_NULL);
  });
}

TEST(Retrieval, TextChecksInOrderOnFixture) {
  test_helpers::on_fresh_thread([] {
    Fixture f;
    f.install();
    // The checks run book, chapter, verse, but a bad chapter and a bad verse share one message. A
    // short form may carry a tail that is ignored: "gen:1" with chapter 3, verse 2 reads Genesis
    // 3:2. The full name may not, so "Genesis 1" is unknown.
    const struct {
      const char *book;
      int chapter, verse;
      const char *message;  // null: success
      std::string text;
    } cases[] = {
        {nullptr, 1, 1, ORVO_MSG_TEXT_UNKNOWN_BOOK, ""},
        {"Foo", 1, 1, ORVO_MSG_TEXT_UNKNOWN_BOOK, ""},
        {"Genesis 1", 1, 1, ORVO_MSG_TEXT_UNKNOWN_BOOK, ""},
        {"Tobit", 1, 1, ORVO_MSG_TEXT_NO_BOOK, ""},
        {"Genesis", 0, 1, ORVO_MSG_TEXT_NO_VERSE, ""},
        {"Genesis", 99, 1, ORVO_MSG_TEXT_NO_VERSE, ""},
        {"Genesis", 1, 0, ORVO_MSG_TEXT_NO_VERSE, ""},
        {"Genesis", 1, 4, ORVO_MSG_TEXT_NO_VERSE, ""},
        {"Genesis", 2, 1, ORVO_MSG_TEXT_NO_VERSE, ""},
        {"Psalms", 1, 2, ORVO_MSG_TEXT_NO_VERSE, ""},
        {"Genesis", 1, 1, nullptr, "In the beginning."},
        {"gen 1", 1, 3, nullptr, "And there was light 7"},
        {"gen:1", 3, 2, nullptr, "Third two."},
        {"Genesis", 1, 2, nullptr, ""},
        {"jn", 2, 1, nullptr, f.john2[0]},
        {"John", 1, 1, nullptr, f.john1[0].substr(0, 65535)},
    };
    for (const auto &c : cases) {
      // A std::string must not be built from a null pointer, so the null row gets a printable
      // name.
      SCOPED_TRACE(std::string(c.book ? c.book : "(null)") + " " + std::to_string(c.chapter) + ":" +
                   std::to_string(c.verse));
      mark_buffers();
      const char *r = bible_text(c.book, c.chapter, c.verse);
      if (c.message) {
        // Compares addresses: a failing call returns ORVO_EMPTY itself, not a pointer to the text
        // buffer, which still holds the earlier text.
        EXPECT_EQ(r, ORVO_EMPTY);
        EXPECT_STREQ(bible_last_error(), c.message);
        EXPECT_STREQ(orvo_text_last(), "text before");
      } else {
        // On success the result is the text buffer itself, so the next successful read overwrites
        // it; a caller that wants to keep the text has to copy it.
        EXPECT_EQ(r, orvo_text_last());
        EXPECT_TRUE(Same(r, c.text));
      }
      EXPECT_STREQ(bible_chapter_text(), "chapter before");
    }
  });
}

TEST(Retrieval, ChapterChecksInOrderOnFixture) {
  test_helpers::on_fresh_thread([] {
    Fixture f;
    f.install();
    // John 3 fails although the slots for John hold three chapters between them: slot 1 has two,
    // and the search does not go on to slot 2. A chapter without verses, Genesis 2, is a success
    // with empty text.
    const struct {
      const char *book;
      int chapter;
      const char *message;  // null: success
      std::string text;
    } cases[] = {
        {nullptr, 1, ORVO_MSG_CHAPTER_UNKNOWN_BOOK, ""},
        {"Psalm", 1, ORVO_MSG_CHAPTER_UNKNOWN_BOOK, ""},
        {"Tobit", 1, ORVO_MSG_CHAPTER_NO_BOOK, ""},
        {"Genesis", 0, ORVO_MSG_CHAPTER_NO_CHAPTER, ""},
        {"Genesis", -5, ORVO_MSG_CHAPTER_NO_CHAPTER, ""},
        {"Genesis", 4, ORVO_MSG_CHAPTER_NO_CHAPTER, ""},
        {"John", 3, ORVO_MSG_CHAPTER_NO_CHAPTER, ""},  // slot 2 is never reached
        {"Genesis", 1, nullptr, chapter_text(f.gen1)},
        {"gen 2", 2, nullptr, ""},
        {"Genesis", 3, nullptr, "1\nThird one.2\nThird two."},
        {"Psalms", 1, nullptr, "1\nPsalm two.2\n"},
        {"John", 1, nullptr, chapter_text(f.john1)},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.book ? c.book : "(null)") + " " + std::to_string(c.chapter));
      mark_buffers();
      int rc = bible_chapter(c.book, c.chapter);
      // Every failure here is -1. bible_lookup returns 1 instead when the book is known but the
      // book, chapter or verse is not in the version.
      EXPECT_EQ(rc, c.message ? -1 : 0);
      if (c.message) {
        EXPECT_STREQ(bible_last_error(), c.message);
        EXPECT_STREQ(bible_chapter_text(), "chapter before");
      } else {
        EXPECT_TRUE(Same(bible_chapter_text(), c.text));
      }
      // The accessor gives the buffer's own address after failures as well as successes.
      EXPECT_EQ(bible_chapter_text(), (const char *)ORVO_CHAPTER_BUF);
      // Unlike a chapter read through bible_lookup, which fills both buffers, bible_chapter writes
      // only the chapter buffer.
      EXPECT_STREQ(orvo_text_last(), "text before");
    }
  });
}

// ---- built-in versions -------------------------------------------------------

TEST(RetrievalBuiltin, KjvReferences) {
  test_helpers::on_fresh_thread([] {
    ASSERT_EQ(bible_load("kjv"), 0) << bible_last_error();
    ASSERT_EQ(bible_lookup("John 3:16"), 0) << bible_last_error();
    // Copied because the lookups that follow reuse the buffer.
    const std::string john316 = orvo_text_last();
    // rfind with position 0 can match only at the start, so this is a prefix test that does not
    // search the rest of the text.
    EXPECT_EQ(john316.rfind("For God so loved the world", 0), 0u) << john316;
    for (const char *ref : {"Jn 3:16", "jhn 3:16", "JOHN 3:16", "John 3:16-18", "John 3:16:2"}) {
      ASSERT_EQ(bible_lookup(ref), 0) << ref;
      EXPECT_EQ(orvo_text_last(), john316) << ref;
    }
    EXPECT_EQ(std::string(bible_text("John", 3, 16)), john316);

    ASSERT_EQ(bible_lookup("John 3"), 0);
    const std::string ch = bible_chapter_text();
    // John 3 is short enough for the text buffer, so both buffers hold the whole chapter.
    EXPECT_TRUE(Same(orvo_text_last(), ch));
    EXPECT_EQ(ch.rfind("1\nThere was a man of the Pharisees", 0), 0u) << ch.substr(0, 60);
    // The number of verse 17 follows the last byte of verse 16 directly, as in chapter_text.
    EXPECT_NE(ch.find("16\n" + john316 + "17\n"), std::string::npos);
    ASSERT_EQ(bible_chapter("jn", 3), 0);
    EXPECT_TRUE(Same(bible_chapter_text(), ch));

    for (const char *ref : {"Ps 23", "Psalms 23", "psa 23"}) {
      ASSERT_EQ(bible_lookup(ref), 0) << ref;
      EXPECT_EQ(std::string(orvo_text_last()).rfind("1\nThe LORD is my shepherd", 0), 0u) << ref;
    }
    // Names that contain blanks, or start with a digit as in "1 John 1:9" below, work because only
    // the last blank before the colon ends the name.
    EXPECT_EQ(bible_lookup("Song of Solomon 2:1"), 0);
    EXPECT_EQ(std::string(orvo_text_last()).rfind("I am the rose of Sharon", 0), 0u);
    EXPECT_EQ(bible_lookup("Song of Solomon 2"), 0);
    EXPECT_EQ(bible_lookup("1 John 1:9"), 0);
    EXPECT_EQ(std::string(orvo_text_last()).rfind("If we confess our sins", 0), 0u);
    EXPECT_EQ(std::string(bible_text("gen 1", 1, 1)),
              "In the beginning God created the heaven and the earth.");

    // "Psalm" is refused although "Ps", "psa" and "Psalms" are accepted above: a name must be one
    // of the known forms, and a near miss does not count.
    const struct {
      const char *ref;
      int rc;
      const char *message;
    } failures[] = {
        {"Psalm 23", -1, ORVO_MSG_LOOKUP_UNKNOWN_BOOK},
        {"John", -1, ORVO_MSG_LOOKUP_SYNTAX},
        {"3:16", -1, ORVO_MSG_LOOKUP_SYNTAX},
        {"John3:16", -1, ORVO_MSG_LOOKUP_SYNTAX},
        {"John 0", 1, ORVO_MSG_LOOKUP_NO_CHAPTER},
        {"John x", 1, ORVO_MSG_LOOKUP_NO_CHAPTER},
        {"John 999", 1, ORVO_MSG_LOOKUP_NO_CHAPTER},
        {"Foo 0", -1, ORVO_MSG_LOOKUP_UNKNOWN_BOOK},
        {"John 3:0", 1, ORVO_MSG_LOOKUP_NO_VERSE},
        {"John 3:", 1, ORVO_MSG_LOOKUP_NO_VERSE},
        {"John 3:999", 1, ORVO_MSG_LOOKUP_NO_VERSE},
        {"John 0:1", 1, ORVO_MSG_LOOKUP_NO_CHAPTER},
        {"John 99:1", 1, ORVO_MSG_LOOKUP_NO_CHAPTER},
        {" John 3:16", -1, ORVO_MSG_LOOKUP_UNKNOWN_BOOK},
        {"John  3:16", -1, ORVO_MSG_LOOKUP_UNKNOWN_BOOK},
        {"Foo 1:1", -1, ORVO_MSG_LOOKUP_UNKNOWN_BOOK},
    };
    ASSERT_EQ(bible_lookup("John 3:16"), 0);
    // Leaves John 3 in both buffers, so the comparison with ch after the failures shows whether
    // one of them wrote anything.
    ASSERT_EQ(bible_lookup("John 3"), 0);
    for (const auto &c : failures) {
      EXPECT_EQ(bible_lookup(c.ref), c.rc) << c.ref;
      EXPECT_STREQ(bible_last_error(), c.message) << c.ref;
    }
    EXPECT_EQ(bible_text("John", 99, 1), ORVO_EMPTY);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_TEXT_NO_VERSE);
    EXPECT_EQ(bible_text(nullptr, 1, 1), ORVO_EMPTY);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_TEXT_UNKNOWN_BOOK);
    // Only successful calls write the buffers.
    EXPECT_TRUE(Same(orvo_text_last(), ch));
    EXPECT_TRUE(Same(bible_chapter_text(), ch));
  });
}

TEST(RetrievalBuiltin, BookMissingFromTheVersion) {
  test_helpers::on_fresh_thread([] {
    // The first built-in version of 66 books or fewer.
    int row = -1;
    // Picked by the number of books so that the test does not depend on one version's id; the loop
    // ends as soon as row is set.
    for (int i = 0; i < ORVO_BIBLE_VERSION_COUNT && row < 0; i++)
      if (ORVO_BIBLE_VERSIONS[i].books <= 66) row = i;
    // Stops before row is used as an index, since it is still -1 if no version qualifies.
    ASSERT_GE(row, 0);
    ASSERT_EQ(bible_load(ORVO_BIBLE_VERSIONS[row].id), 0) << bible_last_error();
    // The same missing book is 1 from bible_lookup but -1 from bible_chapter.
    EXPECT_EQ(bible_lookup("Tobit 1:1"), 1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_LOOKUP_NO_BOOK);
    EXPECT_EQ(bible_chapter("Tobit", 1), -1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_CHAPTER_NO_BOOK);
    EXPECT_EQ(bible_text("tob", 1, 1), ORVO_EMPTY);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_TEXT_NO_BOOK);
  });
}

TEST(RetrievalBuiltin, FailedLoadKeepsReadingTheCurrentVersion) {
  test_helpers::on_fresh_thread([] {
    ASSERT_EQ(bible_load("kjv"), 0) << bible_last_error();
    // The failed load must leave the current version as it was, so the lookup below still reads
    // the first one.
    ASSERT_EQ(bible_load("no-such-version"), -1);
    ASSERT_EQ(bible_lookup("Genesis 1:1"), 0);
    EXPECT_STREQ(orvo_text_last(), "In the beginning God created the heaven and the earth.");
  });
}

// A thread that has loaded nothing reads nothing, whatever other threads do.
TEST(RetrievalThreads, EachThreadReadsItsOwnVersion) {
  test_helpers::on_fresh_thread([] {
    ASSERT_EQ(bible_load("kjv"), 0) << bible_last_error();
    ASSERT_EQ(bible_lookup("John 3:16"), 0);
    std::string mine = orvo_text_last();
    test_helpers::on_fresh_thread([] {
      // The outer thread has a version loaded at this moment; the inner one must see neither that
      // version nor the outer thread's text.
      EXPECT_EQ(bible_lookup("John 3:16"), -1);
      EXPECT_EQ(bible_last_error(), kNoVersion);
      EXPECT_STREQ(orvo_text_last(), "");
    });
    // Checked after the inner thread's failed lookup, which must not have touched this thread's
    // buffer.
    EXPECT_EQ(std::string(orvo_text_last()), mine);
  });
}

namespace {

// The lines of a source text, decompressed whole.
std::string read_source(const std::string &id) {
  std::string path = std::string(ORVO_TEXTS_DIR) + "/" + id + ".tsv.gz";
  FILE *fp = fopen(path.c_str(), "rb");
  if (!fp) return "";
  std::string gz;
  char buf[1 << 16];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) gz.append(buf, n);
  fclose(fp);
  // A gzip file has at least a 10-byte header and an 8-byte trailer. Anything shorter is refused,
  // which also keeps the read of the last four bytes in range.
  if (gz.size() < 18) return "";
  uint32_t isize;
  // The last four bytes of a gzip file give the uncompressed length modulo 2^32. It is needed
  // first because libdeflate decompresses in one call into a buffer that must already be large
  // enough.
  memcpy(&isize, gz.data() + gz.size() - 4, 4);  // little-endian on x86-64
  std::string out(isize, '\0');
  libdeflate_decompressor *d = libdeflate_alloc_decompressor();
  size_t got = 0;
  libdeflate_result r = libdeflate_gzip_decompress(d, gz.data(), gz.size(), out.data(), out.size(),
                                                   &got);
  // Freed before the result is looked at, so the failing path does not leak it.
  libdeflate_free_decompressor(d);
  if (r != LIBDEFLATE_SUCCESS) return "";
  out.resize(got);
  return out;
}

// Every accepted way of writing a book's name: the canonical name in three
// cases and each short form in lower case and capitalised.
std::vector<std::string> name_forms(int number) {
  // Book numbers start at 1, the table at 0.
  const char *name = ORVO_BOOKS[number - 1].name;
  std::string upper = name, lower = name;
  for (char &c : upper) c = (char)toupper((unsigned char)c);
  for (char &c : lower) c = (char)tolower((unsigned char)c);
  std::vector<std::string> forms = {name, upper, lower};
  for (int i = 0; i < ORVO_ABBREV_COUNT; i++) {
    // Short forms are matched to the book by its full name, so a book without any simply keeps its
    // three canonical forms.
    if (strcmp(AB[i].full_name, name) != 0) continue;
    std::string ab = AB[i].abbrev;
    forms.push_back(ab);
    // Skips a leading number, so "1jn" would become "1Jn". It relies on each short form having a
    // character other than a digit or blank.
    size_t p = ab.find_first_not_of("0123456789 ");
    ab[p] = (char)toupper((unsigned char)ab[p]);
    forms.push_back(ab);
  }
  return forms;
}

}  // namespace

// Every verse of every built-in version reads back as its source line, through
// bible_lookup with each name form of its book in turn.
TEST(RetrievalBuiltin, EveryVerseOfEveryVersionByEveryNameForm) {
  test_helpers::on_fresh_thread([] {
    // One element more than there are books, so that a book number indexes it directly; element 0
    // stays empty.
    std::vector<std::string> forms[ORVO_BOOK_COUNT + 1];
    for (int b = 1; b <= ORVO_BOOK_COUNT; b++) forms[b] = name_forms(b);
    for (int row = 0; row < ORVO_BIBLE_VERSION_COUNT; row++) {
      const char *id = ORVO_BIBLE_VERSIONS[row].id;
      SCOPED_TRACE(id);
      std::string src = read_source(id);
      // read_source returns "" for every kind of failure, so a missing or unreadable source stops
      // the test here and is not taken for a version without verses.
      ASSERT_FALSE(src.empty()) << "source text of " << id;
      ASSERT_EQ(bible_load(id), 0) << bible_last_error();
      size_t pos = 0, mismatches = 0, lines = 0;
      int book = 0, nth = 0;
      char ref[512];
      // Gives up on a version after five mismatches, so that one broken version does not flood the
      // output.
      while (pos < src.size() && mismatches < 5) {
        size_t end = src.find('\n', pos);
        // The last line may lack its line end; pos then becomes size + 1 below and the loop ends.
        if (end == std::string::npos) end = src.size();
        // book, chapter, verse, each followed by a TAB
        const char *p = src.c_str() + pos;
        char *q = nullptr;
        long b = strtol(p, &q, 10);
        // Each number is read only if a TAB ended the one before. Otherwise it becomes 0 and q
        // stays where it is, so the check below rejects the line.
        long c = (*q == '\t') ? strtol(q + 1, &q, 10) : 0;
        long v = (*q == '\t') ? strtol(q + 1, &q, 10) : 0;
        // The range check on b must come before forms[b] is used below.
        if (*q != '\t' || b < 1 || b > ORVO_BOOK_COUNT || c < 1 || v < 1) {
          ADD_FAILURE() << "bad source line at " << pos;
          break;
        }
        // Counts everything through the third TAB, so want is the verse text alone, without
        // numbers or line end.
        size_t used = (size_t)(q + 1 - p);
        std::string want = src.substr(pos + used, end - pos - used);
        pos = end + 1;
        lines++;
        if (b != book) {
          book = (int)b;
          nth = 0;
        }
        // Starts at the first form for each book and wraps round: with 7 forms, the eighth verse
        // uses the first form again. A book with fewer verses than forms does not get through them
        // all in one version.
        const std::string &form = forms[b][nth++ % forms[b].size()];
        snprintf(ref, sizeof ref, "%s %ld:%ld", form.c_str(), c, v);
        int rc = bible_lookup(ref);
        // The return code is tested first because a failed lookup leaves the previous verse in the
        // buffer, and that could equal the wanted text.
        if (rc != 0 || want != orvo_text_last()) {
          mismatches++;
          ADD_FAILURE() << ref << " gave " << rc << " " << bible_last_error();
        }
      }
      EXPECT_GT(lines, 0u);
    }
  });
}
