// The packing step's reading of source texts: file order, gaps that become
// empty verses, the faults that stop the build naming file and line, and
// the container IVs.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "catalogue.h"
#include "container.h"
#include "pack.h"

using orvo_pack::PackError;
using orvo_pack::parse_tsv;

namespace {

// An empty result means the text was accepted, so the prefix checks below also fail when an
// expected fault is not raised.
std::string error_of(const std::string &tsv) {
  try {
    parse_tsv(tsv, "t.tsv");
  } catch (const PackError &e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(Pack, BooksInFileOrderAndGapsBecomeEmptyVerses) {
  auto st = parse_tsv(
      "40\t1\t1\tMatthew one\n"
      "40\t1\t3\tMatthew three\n"
      "40\t3\t2\tchapter three\n"
      "1\t1\t1\tIn the beginning\n",
      "t.tsv");
  // Fatal, because the lines below index both books. Matthew stays first although its number is
  // higher.
  ASSERT_EQ(st.books.size(), 2u);
  EXPECT_EQ(st.books[0].number, 40);
  EXPECT_EQ(st.books[1].number, 1);
  const auto &mt = st.books[0].chapters;
  ASSERT_EQ(mt.size(), 3u);
  // Verse n lands at index n - 1, so the missing verse 2 becomes an empty string at index 1.
  EXPECT_EQ(mt[0], (std::vector<std::string>{"Matthew one", "", "Matthew three"}));
  EXPECT_TRUE(mt[1].empty());  // a chapter the source skips has no verses
  EXPECT_EQ(mt[2], (std::vector<std::string>{"", "chapter three"}));
  // A last line without its newline is still read.
  EXPECT_EQ(parse_tsv("1\t1\t2\tx", "t.tsv").books[0].chapters[0].size(), 2u);
}

TEST(Pack, FaultsNameFileAndLine) {
  struct Case {
    const char *tsv;
    // The line number counts from 1. The last row, an empty text, has no line to name, so its
    // prefix holds the file alone.
    const char *where;  // expected prefix of the message
  } cases[] = {
      {"1\t1\t1\ta\n\n", "t.tsv:2: "},
      {"1\t1\ta\n", "t.tsv:1: "},
      {"1\t1\t1\ta\nx\t1\t1\tb\n", "t.tsv:2: "},
      {"0\t1\t1\ta\n", "t.tsv:1: "},
      {"87\t1\t1\ta\n", "t.tsv:1: "},
      {"1\t0\t1\ta\n", "t.tsv:1: "},
      {"1\t1\t0\ta\n", "t.tsv:1: "},
      {"1\t1\t-1\ta\n", "t.tsv:1: "},
      {"1\t1\t200001\ta\n", "t.tsv:1: "},
      {"1\t1\t1\t\n", "t.tsv:1: "},
      {"1\t1\t1\ta\tb\n", "t.tsv:1: "},
      {"1\t1\t1\ta\r\n", "t.tsv:1: "},
      {"1\t1\t2\ta\n1\t1\t1\tb\n", "t.tsv:2: "},
      {"1\t1\t1\ta\n1\t1\t1\tb\n", "t.tsv:2: "},
      {"1\t2\t1\ta\n1\t1\t5\tb\n", "t.tsv:2: "},
      {"1\t1\t1\ta\n2\t1\t1\tb\n1\t2\t1\tc\n", "t.tsv:3: "},
      {"", "t.tsv: "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tsv);
    std::string e = error_of(c.tsv);
    // Searching backwards from position 0 can match there only, which makes this a test for a
    // prefix.
    EXPECT_EQ(e.rfind(c.where, 0), 0u) << e;
  }
  // The explicit length of 10 keeps the NUL and what follows it; as a plain C string in the table
  // above, the input would end after "a".
  EXPECT_EQ(error_of(std::string("1\t1\t1\ta\0b\n", 10)).rfind("t.tsv:1: ", 0), 0u);
}

// The verse limit is met by positions, not lines: 150000 + 50001 is 200001, one too many, from
// just two lines.
TEST(Pack, AtMost82BooksAndBoundedVerseCount) {
  std::string tsv;
  for (int b = 1; b <= 82; b++) tsv += std::to_string(b) + "\t1\t1\tv\n";
  EXPECT_EQ(parse_tsv(tsv, "t.tsv").books.size(), 82u);
  EXPECT_EQ(error_of(tsv + "83\t1\t1\tv\n"), "t.tsv:83: more than 82 books");
  // Verse positions add up over the whole text, gaps included.
  EXPECT_EQ(error_of("1\t1\t150000\ta\n2\t1\t50001\tb\n"), "t.tsv:2: more than 200000 verses");
}

TEST(Pack, MissingFileIsNamed) {
  std::string path = std::string(ORVO_TEXTS_DIR) + "/no_such_version.tsv.gz";
  try {
    orvo_pack::read_file(path);
    // Reached when nothing was thrown; without it a silent success would pass the test.
    FAIL() << "read a missing file";
  } catch (const PackError &e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  try {
    orvo_pack::gunzip("not a gzip file, just text", "x.tsv.gz");
    FAIL() << "inflated text";
  } catch (const PackError &e) {
    EXPECT_EQ(std::string(e.what()).rfind("x.tsv.gz: ", 0), 0u) << e.what();
  }
}

TEST(Pack, IvsAreDeterministicAndDistinct) {
  std::set<std::string> seen;
  // The key and payload stay the same, so the row number alone must make the IVs differ, while two
  // calls for one row must agree.
  for (int row = 0; row < ORVO_BIBLE_VERSION_COUNT; row++) {
    uint8_t a[16], b[16];
    orvo_pack::derive_iv(ORVO_BIBLE_AES_KEY, row, "same payload", a);
    orvo_pack::derive_iv(ORVO_BIBLE_AES_KEY, row, "same payload", b);
    EXPECT_EQ(memcmp(a, b, 16), 0);
    // The length is given because an IV may contain zero bytes.
    seen.insert(std::string((const char *)a, 16));
  }
  EXPECT_EQ(seen.size(), (size_t)ORVO_BIBLE_VERSION_COUNT);
  // The built-in containers carry distinct IVs too.
  std::set<std::string> ivs;
  for (int i = 0; i < ORVO_BIBLE_VERSION_COUNT; i++)
    ivs.insert(std::string((const char *)ORVO_BIBLE_VERSIONS[i].blob, 16));
  // A set drops duplicates, so its size matches the row count only if no two containers start with
  // the same 16 bytes.
  EXPECT_EQ(ivs.size(), (size_t)ORVO_BIBLE_VERSION_COUNT);
}
