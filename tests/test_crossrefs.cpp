// The cross-reference table and bible_crossrefs.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include <yyjson.h>

#include "context.h"
#include "crossrefs.h"
#include "test_helpers.h"
#include "messages.h"

namespace {

// One row of the expected table, held at the same index as its counterpart in ORVO_BIBLE_XREFS. A
// change to the order of either table has to be made in both, and in the row numbers used by the
// tests below.
struct Expected {
  const char *key;
  // Counts the whole JSON text with brackets, quotes and commas. For Genesis 1:3 the references
  // take 11 + 17 + 11 = 39 characters, six quotes, two commas and two brackets make it 49.
  size_t length;
  // Order and repeats count: the row for Isaiah 53:5 names John 1:29 twice, and both must be
  // there.
  std::vector<std::string> refs;
};

// Each row's key, the length of its list text and its references in order.
// clang-format off
const Expected kRows[] = {
    {"John 3:16", 156,
     {"Isaiah 53:5", "Isaiah 53:6", "Romans 5:8", "Romans 10:9", "Romans 10:13", "Romans 10:14", "Romans 10:17", "1 John 4:9", "1 John 4:10", "1 John 5:11", "1 John 5:13"}},
    {"John 1:1", 148,
     {"Genesis 1:1", "Psalm 33:6", "Isaiah 40:3", "John 1:14", "John 8:58", "Colossians 1:15", "Colossians 1:16", "Colossians 1:17", "Hebrews 1:2", "Hebrews 1:3"}},
    {"John 1:14", 125,
     {"Isaiah 40:3", "Isaiah 40:10", "Matthew 1:23", "Luke 1:31", "Luke 1:32", "Luke 2:11", "Luke 24:39", "1 Timothy 3:16", "Hebrews 1:1"}},
    {"John 14:6", 146,
     {"Psalm 27:4", "Psalm 86:12", "John 8:12", "John 10:7", "John 10:9", "John 17:3", "Acts 4:12", "Romans 10:9", "1 Timothy 2:5", "Titus 2:13", "Hebrews 7:25"}},
    {"Isaiah 53:5", 145,
     {"Leviticus 5:11", "Isaiah 1:6", "Isaiah 53:10", "Jeremiah 31:34", "Ezekiel 18:20", "John 1:29", "John 1:29", "Romans 4:25", "Romans 5:9", "1 Peter 2:24"}},
    {"Isaiah 53:6", 166,
     {"Deuteronomy 21:1", "Psalm 80:6", "Isaiah 1:4", "Isaiah 63:7", "Jeremiah 2:2", "Jeremiah 2:32", "Jeremiah 50:6", "Jeremiah 50:17", "Jeremiah 51:7", "Hosea 10:12", "Micah 7:6"}},
    {"Genesis 1:1", 167,
     {"Deuteronomy 33:4", "2 Samuel 22:14", "Psalm 19:1", "Psalm 33:6", "Psalm 102:25", "Psalm 147:15", "Psalm 148:5", "Proverbs 8:22", "Isaiah 40:13", "Jeremiah 10:12", "Micah 1:3"}},
    {"Genesis 1:3", 49,
     {"Isaiah 45:7", "2 Corinthians 4:6", "1 Peter 3:5"}},
    {"Psalms 23:1", 218,
     {"Psalm 65:11", "Psalm 100:3", "Psalm 132:8", "Proverbs 10:22", "Isaiah 40:10", "Isaiah 40:11", "Isaiah 65:10", "Jeremiah 31:10", "Matthew 2:6", "John 10:11", "John 10:14", "John 16:33", "John 21:15", "Romans 8:32", "Hebrews 13:20"}},
    {"Psalms 23:4", 234,
     {"Psalm 73:23", "Psalm 119:10", "Proverbs 3:26", "Isaiah 43:2", "Isaiah 43:5", "Isaiah 44:3", "Isaiah 46:4", "Jeremiah 15:15", "Jeremiah 17:14", "Hosea 13:5", "Micah 7:8", "Matthew 6:26", "Matthew 10:29", "Romans 8:35", "Romans 8:38", "Romans 8:39"}},
    {"Psalms 119:105", 162,
     {"Psalm 119:11", "Proverbs 6:23", "Proverbs 13:2", "Isaiah 51:5", "Matthew 5:14", "Matthew 5:16", "2 Corinthians 6:15", "Philippians 1:9", "Colossians 4:6", "Hebrews 6:5"}},
    {"Matthew 6:9", 213,
     {"Deuteronomy 6:4", "Deuteronomy 6:5", "Deuteronomy 6:13", "Psalm 24:3", "Psalm 113:16", "Isaiah 37:23", "Isaiah 44:6", "Mark 12:29", "John 17:3", "John 17:5", "John 20:17", "Acts 2:22", "Acts 2:39", "Acts 5:29", "1 John 5:20"}},
    {"Matthew 28:19", 136,
     {"Deuteronomy 6:4", "Mark 1:9", "John 10:34", "John 17:11", "John 20:21", "John 20:22", "Acts 2:38", "Acts 19:5", "Romans 6:3", "Galatians 3:27"}},
    {"Romans 8:28", 198,
     {"Genesis 50:20", "Exodus 12:12", "Jeremiah 29:11", "Proverbs 19:21", "Proverbs 21:30", "Isaiah 46:10", "Isaiah 54:7", "Isaiah 64:4", "Matthew 13:44", "Matthew 13:45", "Matthew 25:29", "John 5:47", "John 7:17"}},
    {"Philippians 4:13", 216,
     {"2 Kings 19:19", "Psalm 18:32", "Psalm 18:33", "Isaiah 40:31", "Isaiah 41:10", "Isaiah 41:13", "Isaiah 46:4", "Jeremiah 32:17", "Nehemiah 9:16", "Matthew 26:41", "Matthew 26:41", "2 Timothy 4:17", "Hebrews 12:1", "Hebrews 12:2"}},
    {"Jeremiah 29:11", 96,
     {"Genesis 50:20", "Exodus 12:12", "Isaiah 46:10", "Isaiah 55:11", "Proverbs 19:21", "Proverbs 21:30"}},
    {"1 Corinthians 13:4", 156,
     {"Proverbs 15:1", "Proverbs 15:1", "Ecclesiastes 7:8", "Isaiah 32:2", "Matthew 11:29", "Matthew 18:27", "Matthew 18:33", "Luke 6:36", "John 13:34", "Galatians 5:22"}},
    {"John 8:12", 206,
     {"Psalm 27:1", "Psalm 119:105", "Isaiah 60:1", "Matthew 5:14", "Matthew 5:16", "Matthew 23:14", "Luke 11:35", "John 1:9", "John 9:5", "John 12:35", "John 12:46", "Revelation 1:18", "Revelation 21:23", "Revelation 22:5"}},
    {"Revelation 21:4", 173,
     {"Isaiah 25:8", "Isaiah 49:10", "Isaiah 65:17", "Isaiah 65:19", "Isaiah 65:20", "Isaiah 65:23", "Isaiah 65:25", "Isaiah 66:22", "John 11:25", "John 14:3", "Romans 8:18", "Romans 8:23"}},
    {"Exodus 3:14", 197,
     {"Exodus 6:3", "Exodus 33:19", "Exodus 34:6", "Exodus 34:7", "Leviticus 25:16", "Psalm 8:4", "Psalm 9:10", "Psalm 31:15", "Psalm 73:26", "Psalm 80:1", "Psalm 80:2", "Psalm 90:2", "Psalm 104:24", "Isaiah 40:25"}},
    {"John 10:10", 79,
     {"John 8:36", "John 11:25", "John 14:6", "John 15:11", "Acts 4:12", "2 Timothy 1:1"}},
    {"Proverbs 3:5", 133,
     {"Psalm 37:5", "Proverbs 1:15", "Proverbs 3:38", "Proverbs 19:21", "Isaiah 26:3", "Isaiah 37:37", "Matthew 6:33", "Luke 12:22", "Acts 16:31"}},
    {"2 Timothy 3:16", 152,
     {"Psalm 19:7", "Psalm 119:2", "Psalm 119:3", "Psalm 119:6", "Psalm 119:9", "Psalm 119:11", "Isaiah 8:20", "Micah 6:8", "John 10:35", "John 17:17", "Hebrews 4:12"}},
    {"Hebrews 11:1", 150,
     {"Genesis 15:6", "Job 36:16", "Psalm 32:2", "Isaiah 7:9", "Matthew 21:21", "Mark 9:24", "John 11:22", "2 Corinthians 4:18", "2 Corinthians 5:7", "Romans 8:24"}},
    {"Ephesians 2:8", 98,
     {"Romans 3:23", "Romans 4:5", "Romans 5:1", "Galatians 2:16", "Galatians 3:2", "Titus 3:5", "Titus 3:7"}},
    {"Romans 10:9", 77,
     {"John 3:16", "John 6:47", "Acts 2:38", "Acts 16:31", "1 John 5:1", "1 John 5:13"}},
    {"Isaiah 9:6", 101,
     {"Genesis 49:10", "Psalm 72:11", "Isaiah 11:10", "Isaiah 25:9", "Isaiah 42:1", "Isaiah 45:22", "Micah 5:2"}},
};
// clang-format on

std::vector<std::string> parse_list(const char *json) {
  std::vector<std::string> out;
  yyjson_doc *doc = yyjson_read(json, strlen(json), 0);
  yyjson_val *root = yyjson_doc_get_root(doc);
  if (!yyjson_is_arr(root)) {
    yyjson_doc_free(doc);
    return {"<not an array>"};
  }
  size_t i, n;
  yyjson_val *item;
  yyjson_arr_foreach(root, i, n, item)
      out.push_back(yyjson_is_str(item) ? yyjson_get_str(item) : "<?>");
  yyjson_doc_free(doc);
  return out;
}

}  // namespace

// The list is checked by length, by parsed content and by exact text. The parsed comparison shows
// which reference differs; the exact one catches blanks that a JSON parser would accept.
TEST(CrossRefs, TableIsByteExact) {
  ASSERT_EQ(ORVO_BIBLE_XREF_COUNT, 27);
  // Both counts are asserted before the loop, because one index runs through both tables and a
  // missing row in kRows would be read past its end.
  ASSERT_EQ(sizeof kRows / sizeof kRows[0], 27u);
  for (int i = 0; i < ORVO_BIBLE_XREF_COUNT; i++) {
    const CrossRefEntry &e = ORVO_BIBLE_XREFS[i];
    SCOPED_TRACE(kRows[i].key);
    EXPECT_STREQ(e.key, kRows[i].key);
    EXPECT_EQ(strlen(e.list), kRows[i].length);
    EXPECT_EQ(parse_list(e.list), kRows[i].refs);
    // Quoted references separated by single commas, no blanks between.
    std::string plain = "[";
    for (size_t k = 0; k < kRows[i].refs.size(); k++)
      plain += (k ? ",\"" : "\"") + kRows[i].refs[k] + "\"";
    plain += "]";
    EXPECT_EQ(std::string(e.list), plain);
  }
}

// Keys must use a name that book lookup knows, hence "Psalms 23:1"; the lists themselves say
// "Psalm", which is refused as a book name. Comparing the list as well would show a row hidden
// behind another with the same key.
TEST(CrossRefs, EveryKeyIsFoundThroughItsOwnReference) {
  test_helpers::on_fresh_thread([] {
    for (int i = 0; i < ORVO_BIBLE_XREF_COUNT; i++) {
      ASSERT_EQ(bible_crossrefs(ORVO_BIBLE_XREFS[i].key), 0) << ORVO_BIBLE_XREFS[i].key;
      EXPECT_STREQ(orvo_crossrefs_json(), ORVO_BIBLE_XREFS[i].list);
    }
  });
}

// Three outcomes are told apart. 0 puts the list in the JSON buffer and leaves the error text
// alone, 1 means the reference was understood but has no row and changes neither, and -1 sets a
// message but leaves the earlier list.
TEST(CrossRefs, LookupResultsAndMessages) {
  test_helpers::on_fresh_thread([] {
    const std::string long_ref = "John 3:16" + std::string(200, ' ');
    // The colon lies past byte 127 and is not seen.
    const std::string hidden_colon = "John " + std::string(122, '0') + "3:16";
    // Numbers are read as decimal despite leading zeros: in "John 03:016" the verse is 16, where
    // octal would give 14 and find no row. 4294967299 is 2^32 + 3, so its low 32 bits are 3 and
    // row 0 is found. A leading or doubled blank spoils the book name, so it is reported as an
    // unknown book and not as bad syntax.
    const struct {
      std::string ref;
      int rc;
      int row;              // rc 0: the row whose list is returned
      const char *message;  // rc -1
    } cases[] = {
        {"John 3:16", 0, 0, nullptr},
        {"john 3:16", 0, 0, nullptr},
        {"Jn 3:16", 0, 0, nullptr},
        {"Jhn 3:16", 0, 0, nullptr},
        {"JOHN 3:16", 0, 0, nullptr},
        {"John 3:16-18", 0, 0, nullptr},
        {"John 3: 16", 0, 0, nullptr},
        {"John 03:016", 0, 0, nullptr},
        {long_ref, 0, 0, nullptr},
        {"1 Corinthians 13:4", 0, 16, nullptr},
        {"1 Co 13:4", 0, 16, nullptr},
        {"2 Timothy 3:16", 0, 22, nullptr},
        {"2 tim 3:16", 0, 22, nullptr},
        {"Psalms 23:1", 0, 8, nullptr},
        {"Ps 23:1", 0, 8, nullptr},
        {"Psalms 119:105", 0, 10, nullptr},
        {"Isaiah 9:6", 0, 26, nullptr},
        {"1 John 3:16", 1, -1, nullptr},
        {"John 3", 1, -1, nullptr},
        {"John 3:17", 1, -1, nullptr},
        {"John 4294967299:16", 0, 0, nullptr},  // the chapter narrows to 3
        {hidden_colon, 1, -1, nullptr},
        {"Psalm 23:1", -1, -1, ORVO_MSG_XREF_UNKNOWN_BOOK},
        {"Foo 3:16", -1, -1, ORVO_MSG_XREF_UNKNOWN_BOOK},
        {" John 3:16", -1, -1, ORVO_MSG_XREF_UNKNOWN_BOOK},
        {"John  3:16", -1, -1, ORVO_MSG_XREF_UNKNOWN_BOOK},
        {"John", -1, -1, ORVO_MSG_XREF_SYNTAX},
        {"John:3:16", -1, -1, ORVO_MSG_XREF_SYNTAX},
        {"John3:16", -1, -1, ORVO_MSG_XREF_SYNTAX},
        {"3:16", -1, -1, ORVO_MSG_XREF_SYNTAX},
        {"", -1, -1, ORVO_MSG_XREF_SYNTAX},
    };
    // "John " and 122 zeros take bytes 0 to 126, so the 3 sits at byte 127 and the colon at 128. A
    // shorter filler would bring the colon into view and change the result.
    ASSERT_EQ(hidden_colon.size(), 131u);
    for (const auto &c : cases) {
      SCOPED_TRACE(test_helpers::quoted(c.ref));
      // Both markers are set anew for every case, so a buffer left untouched can be told from one
      // that was cleared or still holds an earlier case's result.
      strcpy(ORVO_JSON_BUF, "before");
      strcpy(ORVO_ERR_BUF, "no message");
      EXPECT_EQ(bible_crossrefs(c.ref.c_str()), c.rc);
      if (c.rc == 0) {
        EXPECT_STREQ(orvo_crossrefs_json(), ORVO_BIBLE_XREFS[c.row].list);
        EXPECT_STREQ(bible_last_error(), "no message");
      } else {
        EXPECT_STREQ(orvo_crossrefs_json(), "before");
        // A null message in the table stands for result 1, where the marker must survive.
        EXPECT_STREQ(bible_last_error(), c.message ? c.message : "no message");
      }
    }
    // Tested apart from the table, whose std::string can't be built from a null pointer.
    EXPECT_EQ(bible_crossrefs(nullptr), -1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_XREF_NULL);
  });
}

TEST(CrossRefs, SharesTheJsonBufferWithTheVersionsListing) {
  test_helpers::on_fresh_thread([] {
    EXPECT_STREQ(orvo_crossrefs_json(), "");
    ASSERT_EQ(bible_crossrefs("Genesis 1:3"), 0);
    // Copied into a string because the returned pointer leads to the shared buffer, which the
    // listing below overwrites.
    const std::string row7 = orvo_crossrefs_json();
    EXPECT_EQ(row7, "[\"Isaiah 45:7\",\"2 Corinthians 4:6\",\"1 Peter 3:5\"]");
    // Not found and failures leave the earlier list.
    EXPECT_EQ(bible_crossrefs("Genesis 1:4"), 1);
    EXPECT_EQ(bible_crossrefs("Nowhere 1:1"), -1);
    EXPECT_EQ(orvo_crossrefs_json(), row7);

    const char *listing = bible_versions_json();
    // Two char pointers are compared by address here, not by text.
    EXPECT_EQ(listing, orvo_crossrefs_json());
    // rfind with position 0 can match just at the start, so this tests for a prefix.
    EXPECT_EQ(std::string(orvo_crossrefs_json()).rfind("[{\"id\":\"kjv\"", 0), 0u);
    ASSERT_EQ(bible_crossrefs("John 3:16"), 0);
    // The pointer was taken before the lookup, yet now reads as the cross-reference list: a held
    // result changes with the next successful call.
    EXPECT_STREQ(listing, ORVO_BIBLE_XREFS[0].list);  // same buffer
  });
}

// A lookup works from the built-in table alone. The text buffer gets a marker first, because an
// empty one couldn't show whether the call had cleared it.
TEST(CrossRefs, NeedsNoLoadedVersionAndTouchesNoOtherState) {
  test_helpers::on_fresh_thread([] {
    strcpy(ORVO_TEXT_BUF, "text");
    ASSERT_EQ(bible_crossrefs("Romans 8:28"), 0);
    EXPECT_STREQ(orvo_crossrefs_json(), ORVO_BIBLE_XREFS[13].list);
    EXPECT_EQ(ORVO_LOADED_COUNT, 0);
    EXPECT_EQ(ORVO_LAST_VERSION, -1);
    EXPECT_STREQ(orvo_text_last(), "text");
  });
}
