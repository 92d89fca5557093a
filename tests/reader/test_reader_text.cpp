// Chapter splitting, UTF-8 cleaning, quoting and the JSON writer.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "reader_context.h"
#include "json_out.h"
#include "orvo_utf8.h"
#include "orvo_bible_reader.h"
#include "door.h"

namespace {

// Turns the spans that reader_split_chapter reports, each a start and a length within the chapter,
// into strings. The return code goes out through rc, and callers look at it before they use the
// verses.
std::vector<std::string> split(const std::string &chapter, int *rc) {
  ReaderSpanList list = {nullptr, 0, 0};
  *rc = reader_split_chapter(chapter.data(), chapter.size(), &list);
  std::vector<std::string> out;
  for (size_t i = 0; i < list.count; i++)
    out.push_back(chapter.substr(list.items[i].start, list.items[i].length));
  // The reader allocated the array, so its own function frees it, whether the split succeeded or
  // not. The strings in out are copies and stay valid.
  reader_free(list.items);
  return out;
}

// A verse starts where the next expected number is followed by a newline; digits before that
// number stay text. In "1\nin the year 122\nthe next" the split looks for "2\n", so verse 1 keeps
// "in the year 12". In "1\na3\nb" no "2\n" turns up, and the chapter is refused.
TEST(ReaderChapterText, EachVerseNumberIsTheOneExpectedNext) {
  struct {
    std::string chapter;
    int rc;
    std::vector<std::string> verses;
  } cases[] = {
      {"", 0, {}},
      {"1\nIn the beginning.", 0, {"In the beginning."}},
      // texts ending in digits: "in the year 12" then verse 2, "3" then 3
      {"1\nin the year 122\nthe next", 0, {"in the year 12", "the next"}},
      {"1\n32\n33\n", 0, {"3", "3", ""}},
      // empty positions between texts, at the start and at the end
      {"1\n2\nsecond3\n", 0, {"", "second", ""}},
      {"1\nA2\nB3\nC4\nD5\nE6\nF7\nG8\nH9\nI10\nJ11\nK",
       0,
       {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"}},
      {"1\nΚαὶ εἶπεν2\nבְּרֵאשִׁית", 0, {"Καὶ εἶπεν", "בְּרֵאשִׁית"}},
      // not the format: no opening number, a wrong number
      {"2\ntext", -1, {}},
      {"1\na3\nb", -1, {}},
      {"\n", -1, {}},
  };
  for (auto &c : cases) {
    int rc = 0;
    std::vector<std::string> got = split(c.chapter, &rc);
    EXPECT_EQ(rc, c.rc) << c.chapter;
    if (rc == 0) {
      EXPECT_EQ(got, c.verses) << c.chapter;
    }
  }
}

// In the worst case each input byte is bad and becomes the three bytes of U+FFFD, hence three
// times the size. The string is then cut to the length that orvo_utf8_clean returns.
std::string clean(const std::string &s) {
  std::string out(3 * s.size() + 1, '\0');
  out.resize(orvo_utf8_clean(s.data(), s.size(), out.data()));
  return out;
}

// The replacement is per byte, not per broken sequence: the three bytes of an encoded surrogate
// give three characters. In "\xE2\x80X" the two bytes of the broken start are replaced and the X
// survives.
TEST(ReaderUtf8, EachBadByteBecomesOneReplacementCharacter) {
  const std::string R = "\xEF\xBF\xBD";
  struct {
    std::string in, out;
  } cases[] = {
      {"plain ASCII text, long enough for the eight-byte path",
       "plain ASCII text, long enough for the eight-byte path"},
      {"Ἐν ἀρχῇ ἦν ὁ λόγος", "Ἐν ἀρχῇ ἦν ὁ λόγος"},
      {"בְּרֵאשִׁית В начале 太初有道 café", "בְּרֵאשִׁית В начале 太初有道 café"},
      {"caf\xE9 au lait", "caf" + R + " au lait"},  // Latin-1
      {"\xFF\xFE", R + R},
      {"\xE2\x80", R + R},                  // cut short at the end
      {"\xE2\x80X", R + R + "X"},           // cut short inside
      {"\xC0\xAF", R + R},                  // overlong
      {"\xED\xA0\x80", R + R + R},          // a surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
      {"\x80"
       "abc",
       R + "abc"},  // a lone continuation byte
  };
  for (auto &c : cases) {
    EXPECT_EQ(clean(c.in), c.out) << c.in;
    // Ties the two functions together: a text is valid exactly when cleaning leaves it unchanged.
    EXPECT_EQ(orvo_utf8_valid(c.in.data(), c.in.size()), c.in == c.out) << c.in;
  }
}

// Forty bytes is an upper limit, not a fixed length. With 39 letters x before it, the two-byte "λ"
// would fill bytes 40 and 41, so it is dropped whole. The dots that mark a cut stand outside the
// closing quote.
TEST(ReaderQuote, CutsAtFortyBytesOnACharacterBoundaryAndEscapes) {
  char buf[READER_QUOTE_SIZE];
  struct {
    std::string in, out;
  } cases[] = {
      {"Jhx 3:16", "\"Jhx 3:16\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"tab\there\n", "\"tab\\x09here\\x0a\""},
      {std::string(45, 'x'), "\"" + std::string(40, 'x') + "\"..."},
      // 39 ASCII bytes then a two-byte letter: the letter would end at byte 41
      {std::string(39, 'x') + "λόγος", "\"" + std::string(39, 'x') + "\"..."},
      {"Слово \xFF", "\"Слово \\xff\""},
  };
  for (auto &c : cases) EXPECT_EQ(reader_quote(c.in.data(), c.in.size(), buf), c.out) << c.in;
}

TEST(ReaderJsonWriter, AllocationFailureAtEveryStep) {
  // A document of a few values; each allocation in turn fails.
  bool succeeded = false;
  // The allowance grows by one each round, moving the failure one allocation further until a round
  // gets through. The bound of 64 ends the loop if none does.
  for (long after = 0; after < 64 && !succeeded; after++) {
    reader_alloc_fail_after(after);
    yyjson_mut_doc *doc = reader_doc_new();
    yyjson_mut_val *root = doc ? yyjson_mut_arr(doc) : nullptr;
    if (root) yyjson_mut_doc_set_root(doc, root);
    yyjson_mut_val *s = root ? reader_json_str(doc, "caf\xE9 Слово", strlen("caf\xE9 Слово"))
                             : nullptr;
    if (s) yyjson_mut_arr_append(root, s);
    // When a value could not be made, the half-built document is freed here and a null one is
    // passed on, which reader_json_finish must report as out of memory.
    if (!s && doc) {
      yyjson_mut_doc_free(doc);
      doc = nullptr;
    }
    int rc = reader_json_finish("orvo_reader_test", doc);
    // Switched off before the checks, so that they do not run with a failure still pending.
    reader_alloc_fail_after(-1);
    if (rc == 0) {
      // The stray Latin-1 byte also shows that reader_json_str cleans its input.
      EXPECT_STREQ(orvo_reader_json(), "[\"caf\xEF\xBF\xBD Слово\"]");
      succeeded = true;
    } else {
      EXPECT_EQ(rc, -1);
      EXPECT_STREQ(orvo_reader_last_error(), "orvo_reader_test: out of memory");
      EXPECT_STREQ(orvo_reader_json(), "");
    }
  }
  EXPECT_TRUE(succeeded);
}

TEST(ReaderJsonWriter, BooksListingUnderAllocationFailure) {
  bool succeeded = false;
  for (long after = 0; after < 400 && !succeeded; after++) {
    reader_alloc_fail_after(after);
    int rc = orvo_reader_books("web");
    reader_alloc_fail_after(-1);
    if (rc == 0) {
      succeeded = true;
    } else {
      // Fatal, so the loop stops at the first return code that is neither success nor a reported
      // failure.
      ASSERT_EQ(rc, -1);
      EXPECT_STREQ(orvo_reader_last_error(), "orvo_reader_books: out of memory") << after;
    }
  }
  EXPECT_TRUE(succeeded);
  // The buffer still holds the answer of the round that succeeded, the last call made.
  EXPECT_EQ(std::string(orvo_reader_json()).rfind("{\"version\":\"web\",\"books\":[{", 0), 0u);
}

}  // namespace
