// Plain-text import: line rules, size limits, the record, what an import
// keeps, the full table and exhausted memory. Every import runs on a fresh thread so
// each case starts from an empty context.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "context.h"
#include "heap.h"
#include "record.h"
#include "reference_field.h"
#include "test_helpers.h"
#include "messages.h"

namespace {

// A temporary folder for the fixture files of this test program.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/orvo_import_XXXXXX";
    const char *d = mkdtemp(tmpl);
    if (d) path_ = d;
  }
  ~TempDir() {
    for (const std::string &f : files_) unlink(f.c_str());
    rmdir(path_.c_str());
  }
  std::string write(const std::string &name, const std::string &bytes) {
    std::string f = path_ + "/" + name;
    FILE *fp = std::fopen(f.c_str(), "wb");
    if (fp) {
      std::fwrite(bytes.data(), 1, bytes.size(), fp);
      std::fclose(fp);
    }
    files_.push_back(f);
    return f;
  }
  // A file of `size` bytes: head, then a hole that reads as NUL bytes.
  std::string sparse(const std::string &name, const std::string &head, off_t size) {
    std::string f = write(name, head);
    int fd = open(f.c_str(), O_WRONLY);
    bool ok = fd >= 0 && ftruncate(fd, size) == 0;
    if (fd >= 0) close(fd);
    return ok ? f : std::string();
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

TempDir &fixtures() {
  static TempDir dir;
  return dir;
}

std::string fixture(const std::string &bytes) {
  static int serial = 0;
  return fixtures().write("f" + std::to_string(serial++) + ".txt", bytes);
}

// The verse texts of record v, checking on the way that it has the shape of
// an imported version: one book numbered 1, one chapter of all verses, and
// offsets that end each verse with a NUL.
std::vector<std::string> record_verses(const LoadedVersion &v) {
  std::vector<std::string> out;
  EXPECT_EQ(v.active, 1);
  EXPECT_EQ(v.info, nullptr);
  EXPECT_EQ(v.book_count, 1);
  EXPECT_EQ(v.chapter_count, 1);
  if (v.book_count != 1 || v.chapter_count != 1) return out;
  EXPECT_EQ(v.book_numbers[0], 1);
  EXPECT_EQ(v.chapters_per_book[0], 1);
  EXPECT_EQ(v.chapter_first_verse[0], 0u);
  EXPECT_EQ(v.chapter_verse_count[0], (uint32_t)v.verse_count);
  EXPECT_EQ(v.verse_offsets[0], 0u);
  for (int i = 0; i < v.verse_count; i++) {
    uint32_t a = v.verse_offsets[i], b = v.verse_offsets[i + 1];
    EXPECT_LT(a, b);
    EXPECT_EQ(v.text[b - 1], '\0');
    EXPECT_EQ(std::strlen(v.text + a), (size_t)(b - a - 1));
    out.emplace_back(v.text + a);
  }
  return out;
}

struct Outcome {
  int rc = 0;
  std::string error;
  std::vector<std::string> verses;  // of the current record after a success
};

Outcome import_fresh(const std::string &path) {
  Outcome o;
  test_helpers::on_fresh_thread([&] {
    o.rc = bible_import_file(path.c_str());
    o.error = bible_last_error();
    if (o.rc == 0) {
      EXPECT_EQ(ORVO_LOADED_COUNT, 1);
      EXPECT_EQ(ORVO_LAST_VERSION, 0);
      o.verses = record_verses(ORVO_LOADED[0]);
    } else {
      EXPECT_EQ(ORVO_LOADED_COUNT, 0);
      EXPECT_EQ(ORVO_LAST_VERSION, -1);
    }
  });
  return o;
}

using Lines = std::vector<std::string>;

struct LineCase {
  const char *what;
  std::string file;
  Lines stored;
};

const std::string kLong(5000, 'x');

// One file per case; each stored line is one verse in file order.
const LineCase kLineCases[] = {
    {"three lines with an empty one and blanks around the last",
     "In the beginning\n\n  and the earth  \n",
     {"In the beginning", "and the earth"}},
    {"CR LF line ends", "one\r\ntwo \r\n\r\n", {"one", "two"}},
    {"no final line feed", "one\ntwo", {"one", "two"}},
    {"final line feed adds nothing", "one\n", {"one"}},
    {"leading tabs and trailing tabs, blanks and CRs", "\t \tword\t \r\r", {"word"}},
    {"only the first 4,095 bytes of a long line count",
     kLong + "\nnext\n",
     {std::string(4095, 'x'), "next"}},
    {"a cut line is trimmed after the cut",
     std::string(4000, 'y') + std::string(200, ' ') + "tail\nnext",
     {std::string(4000, 'y'), "next"}},
    {"short-form reference field",
     "gen 3 16\tFor God so loved the world\n",
     {"For God so loved the world"}},
    {"one- to three-digit numbers",
     "gen 1 1\ta\nps 23 6\tb\nps 119 176\tc\njob 38 7\td\n",
     {"a", "b", "c", "d"}},
    {"full names and upper case resolve",
     "Genesis 1 1\ta\nJohn 3 16\tb\nGEN 2 4\tc\n1 sa 1 1\td\n",
     {"a", "b", "c", "1 sa 1 1\td"}},
    {"blanks and tabs after the reference's tab are skipped",
     "gen 3 16\t \t For God\n",
     {"For God"}},
    {"anything after the verse number in the field is ignored",
     "gen 3 16a b\ttext\nGenesis1 1\ttext2\n",
     {"text", "text2"}},
    {"a reference without a tab is stored whole",
     "gen 3 16 For God so loved the world\n",
     {"gen 3 16 For God so loved the world"}},
    {"a field with only blanks after its tab", "gen 3 16\t  \n", {"gen 3 16"}},
    {"unrecognised fields keep the whole line",
     "note\tsecond column\nxyz 1 1\ttext\ngen 0 1\ttext\ngen 1 0\ttext\ngen 3\ttext\n"
     "1 John 3 16\ttext\n",
     {"note\tsecond column", "xyz 1 1\ttext", "gen 0 1\ttext", "gen 1 0\ttext", "gen 3\ttext",
      "1 John 3 16\ttext"}},
    {"columned lines store the text after the verse number",
     "01O\t1\t1\tIn the beginning\n01O\t1\t2 And the earth\n40O\t249\t17 \t last\n",
     {"In the beginning", "And the earth", "last"}},
    {"lines that are not columned are stored whole",
     "40N\t1\t1\tx\n01O\t250\t1\tx\n01O\t0\t1\tx\n01O\t1\t0\tx\n01O\t1\t12a x\n01O\t1\t1\n"
     "01O\t1 1 x\n01OX\t1\t1\tx\n1O\t1\t1\tx\n",
     {"40N\t1\t1\tx", "01O\t250\t1\tx", "01O\t0\t1\tx", "01O\t1\t0\tx", "01O\t1\t12a x",
      "01O\t1\t1", "01O\t1 1 x", "01OX\t1\t1\tx", "1O\t1\t1\tx"}},
    {"the text ends at the first NUL",
     std::string("first\nsec\0ond\nthird\n", 20),
     {"first", "sec"}},
    {"a line ended by a NUL before a line feed", std::string("abc\0\n", 5), {"abc"}},
    // Each stored line moves down over the bytes that earlier lines gave up.
    {"lines after dropped fields and a cut line keep their bytes",
     "gen 1 1\tab\n" + kLong + "\n\n  z  \n01O\t1\t2\tcd\n" + kLong,
     {"ab", std::string(4095, 'x'), "z", "cd", std::string(4095, 'x')}},
    {"bytes are kept as they are", "caf\xc3\xa9 \xff\x01\n", {"caf\xc3\xa9 \xff\x01"}},
};

}  // namespace

TEST(Import, LineRules) {
  for (const LineCase &c : kLineCases) {
    SCOPED_TRACE(c.what);
    Outcome o = import_fresh(fixture(c.file));
    ASSERT_EQ(o.rc, 0) << o.error;
    EXPECT_EQ(o.verses, c.stored);
  }
}

// A named pipe in the fixture folder that nobody writes to.
static std::string fifo_fixture() {
  std::string path = fixtures().path() + "/pipe";
  unlink(path.c_str());
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
  return path;
}

TEST(Import, Failures) {
  struct Case {
    const char *what;
    std::string path;
    const char *error;
  } cases[] = {
      {"missing file", fixtures().path() + "/missing.txt", ORVO_MSG_IMPORT_OPEN},
      {"empty file", fixture(""), ORVO_MSG_IMPORT_SIZE},
      {"64 MiB and one byte", fixtures().sparse("big1.txt", "gen 1 1\ttext\n", (off_t)67108864 + 1),
       ORVO_MSG_IMPORT_SIZE},
      {"blanks and empty lines only", fixture("  \n\t\n\r\n\n   "), ORVO_MSG_IMPORT_EMPTY},
      {"a NUL first", fixture(std::string("\0text\n", 6)), ORVO_MSG_IMPORT_EMPTY},
      // Only regular files are read; nothing else may block or be read
      // without end.
      {"a directory", fixtures().path(), ORVO_MSG_IMPORT_SIZE},
      {"a FIFO without a writer", fifo_fixture(), ORVO_MSG_IMPORT_SIZE},
      {"a character device", "/dev/zero", ORVO_MSG_IMPORT_SIZE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = import_fresh(c.path);
    EXPECT_EQ(o.rc, -1);
    EXPECT_EQ(o.error, c.error);
  }
  test_helpers::on_fresh_thread([] {
    EXPECT_EQ(bible_import_file(nullptr), -1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_IMPORT_NULL);
  });
}

TEST(Import, FileOf64MiBPassesTheSizeTest) {
  std::string path = fixtures().sparse("big0.txt", "gen 1 1\tIn the beginning\nsecond\n", 67108864);
  ASSERT_FALSE(path.empty());
  Outcome o = import_fresh(path);
  ASSERT_EQ(o.rc, 0) << o.error;
  EXPECT_EQ(o.verses, (Lines{"In the beginning", "second"}));
  unlink(path.c_str());
}

// No failure touches the table or the current version, nor does a success
// clear the error text.
TEST(Import, FailedImportsKeepTableAndCurrentVersion) {
  std::string good = fixture("alpha\nbeta\n");
  std::string blanks = fixture("   \n\n");
  test_helpers::on_fresh_thread([&] {
    ASSERT_EQ(bible_import_file(good.c_str()), 0);
    EXPECT_EQ(bible_import_file((fixtures().path() + "/missing").c_str()), -1);
    EXPECT_EQ(bible_import_file(nullptr), -1);
    EXPECT_EQ(bible_import_file(blanks.c_str()), -1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_IMPORT_EMPTY);
    EXPECT_EQ(ORVO_LOADED_COUNT, 1);
    EXPECT_EQ(ORVO_LAST_VERSION, 0);
    EXPECT_EQ(record_verses(ORVO_LOADED[0]), (Lines{"alpha", "beta"}));

    ASSERT_EQ(bible_import_file(good.c_str()), 0);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_IMPORT_EMPTY);
  });
}

// Each import's record is its own: later imports leave the earlier records
// intact, and the same file twice gives two equal records.
TEST(Import, EachImportKeepsItsOwnRecord) {
  std::string a = fixture("first file\n");
  std::string b = fixture("second file\nline two\n");
  test_helpers::on_fresh_thread([&] {
    ASSERT_EQ(bible_import_file(a.c_str()), 0);
    ASSERT_EQ(bible_import_file(b.c_str()), 0);
    ASSERT_EQ(bible_import_file(a.c_str()), 0);
    EXPECT_EQ(ORVO_LOADED_COUNT, 3);
    EXPECT_EQ(ORVO_LAST_VERSION, 2);
    EXPECT_EQ(record_verses(ORVO_LOADED[0]), (Lines{"first file"}));
    EXPECT_EQ(record_verses(ORVO_LOADED[1]), (Lines{"second file", "line two"}));
    EXPECT_EQ(record_verses(ORVO_LOADED[2]), (Lines{"first file"}));
  });
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Heap bytes in use in the whole process, from the C library's own count.
static size_t heap_in_use() {
  struct mallinfo2 mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
}

// An import holds its record and nothing else once it returns, and a failed
// one holds nothing, also for a file of one-letter lines, where each line
// once cost a copy and two table entries of its own. Sanitizers and
// valgrind bring allocators of their own, which this count does not see.
TEST(Import, KeepsNothingButTheRecord) {
  const char *preload = std::getenv("LD_PRELOAD");
  if (preload && std::strstr(preload, "vgpreload")) GTEST_SKIP() << "under valgrind";
  std::string letters, blanks;
  for (int i = 0; i < 1 << 20; i++) letters += "a\n";
  for (int i = 0; i < 1 << 19; i++) blanks += " \t\n";
  const std::string a = fixture(letters), b = fixture(blanks);
  const size_t slack = 64 * 1024;
  test_helpers::on_fresh_thread([&] {
    ASSERT_EQ(bible_import_file(a.c_str()), 0);  // the thread's heap arena exists from here on
    const size_t start = heap_in_use();
    ASSERT_EQ(bible_import_file(a.c_str()), 0);
    const size_t record = 3 * letters.size() + 4 + 12;  // text, offsets, one-entry arrays
    const size_t one = heap_in_use();
    EXPECT_LE(one, start + record + slack);
    EXPECT_GE(one, start + record);
    EXPECT_EQ(bible_import_file(b.c_str()), -1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_IMPORT_EMPTY);
    EXPECT_LE(heap_in_use(), one + slack);
  });
}
#endif

TEST(Import, FullTableReportsAndKeepsState) {
  std::string path = fixture("verse\n");
  test_helpers::on_fresh_thread([&] {
    for (int i = 0; i < ORVO_MAX_LOADED; i++) ASSERT_EQ(bible_import_file(path.c_str()), 0);
    EXPECT_EQ(ORVO_LOADED_COUNT, 64);
    ORVO_LAST_VERSION = 10;  // some earlier record is current
    EXPECT_EQ(bible_import_file(path.c_str()), -1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_IMPORT_FULL);
    EXPECT_EQ(ORVO_LOADED_COUNT, 64);
    EXPECT_EQ(ORVO_LAST_VERSION, 10);
  });
}

// Every allocation of an import fails in turn. Each failure reports out of
// memory and keeps the table and the current version. LeakSanitizer checks
// that nothing stays behind.
TEST(Import, OutOfMemoryAtEveryAllocation) {
  std::string before = fixture("old\n");
  std::string path = fixture("gen 1 1\tone\n\ntwo\n01O\t1\t3\tthree\n");
  test_helpers::on_fresh_thread([&] {
    ASSERT_EQ(bible_import_file(before.c_str()), 0);
    long n = 0;
    for (;; n++) {
      ASSERT_LT(n, 100);
      orvo_alloc_fail_after(n);
      int rc = bible_import_file(path.c_str());
      orvo_alloc_fail_after(-1);
      if (rc == 0) break;
      SCOPED_TRACE(n);
      EXPECT_EQ(rc, -1);
      EXPECT_STREQ(bible_last_error(), ORVO_MSG_IMPORT_OOM);
      EXPECT_EQ(ORVO_LOADED_COUNT, 1);
      EXPECT_EQ(ORVO_LAST_VERSION, 0);
    }
    // the text block (read into), the offset table, four one-entry arrays
    EXPECT_EQ(n, 6);
    EXPECT_EQ(ORVO_LOADED_COUNT, 2);
    EXPECT_EQ(ORVO_LAST_VERSION, 1);
    EXPECT_EQ(record_verses(ORVO_LOADED[1]), (Lines{"one", "two", "three"}));
  });
}

// A reference field is read as sscanf(field, "%63[^0-9]%d %d") reads it:
// the same count of items, name and numbers, for hand-picked edges (names
// of 63 and 64 bytes, signs, every kind of white space, numbers beyond an
// int and beyond a long) and for random fields over the bytes that matter.
TEST(ImportField, ReadsAsScanfDoes) {
  std::vector<std::string> fields = {
      "",
      "gen",
      "gen ",
      "gen 3",
      "gen 3 ",
      "gen 3 16",
      "gen 3 16 ",
      "gen 3 16a",
      "gen3 16",
      "3 16",
      "gen x 16",
      "gen 3 x",
      "gen -3 16",
      "gen +3 +16",
      "gen - 3 16",
      "gen 3 -",
      "gen \v3\f\r\n16",
      "gen 4294967297 1",
      "gen 2147483648 1",
      "gen 99999999999999999999 1",
      "gen 9223372036854775807 1",
      "gen 9223372036854775808 1",
      "gen -9223372036854775808 1",
      "gen -9223372036854775809 1",
      "gen 1 -99999999999999999999",
      "gen 0 0",
      "gen 00012 007",
      std::string(63, 'a') + "1 1",
      std::string(63, 'a') + " 1 1",
      std::string(64, 'a') + "1 1",
      std::string(62, 'a') + " 1 1",
      std::string(63, 'a') + "-1 1",
      "\xce\xbb\xcf\x8c\xce\xb3 1 1",
      "Иоанна 3 16",
      "約翰福音 3 16",
  };
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  static const char kBytes[] = "a G 09+-\v\r\n\f";
  for (int i = 0; i < 20000; i++) {
    std::string f;
    const int len = (int)(next() % 80);
    for (int k = 0; k < len; k++) {
      const uint32_t r = next() % 16;
      f += r < sizeof kBytes - 1 ? kBytes[r] : (char)('0' + next() % 10);
    }
    fields.push_back(f);
  }
  for (const std::string &f : fields) {
    SCOPED_TRACE("field \"" + f + "\"");
    char name_a[64] = "", name_b[64] = "";
    int ch_a = -7, v_a = -7, ch_b = -7, v_b = -7;
    const int a = orvo_read_reference_field(f.c_str(), name_a, &ch_a, &v_a);
    const int b = std::sscanf(f.c_str(), "%63[^0-9]%d %d", name_b, &ch_b, &v_b);
    ASSERT_EQ(a, b);
    if (b >= 1) {
      ASSERT_STREQ(name_a, name_b);
    }
    if (b >= 2) {
      ASSERT_EQ(ch_a, ch_b);
    }
    if (b >= 3) {
      ASSERT_EQ(v_a, v_b);
    }
  }
}

TEST(ImportThread, ImportsBelongToTheirThread) {
  std::string a = fixture("thread a\n");
  std::string b = fixture("thread b\n");
  std::vector<std::string> got_a, got_b;
  const int main_count = ORVO_LOADED_COUNT;
  std::thread ta([&] {
    for (int i = 0; i < 20; i++) ASSERT_EQ(bible_import_file(a.c_str()), 0);
    EXPECT_EQ(ORVO_LOADED_COUNT, 20);
    got_a = record_verses(ORVO_LOADED[19]);
  });
  std::thread tb([&] {
    for (int i = 0; i < 20; i++) ASSERT_EQ(bible_import_file(b.c_str()), 0);
    EXPECT_EQ(ORVO_LOADED_COUNT, 20);
    got_b = record_verses(ORVO_LOADED[19]);
  });
  ta.join();
  tb.join();
  EXPECT_EQ(got_a, (Lines{"thread a"}));
  EXPECT_EQ(got_b, (Lines{"thread b"}));
  EXPECT_EQ(ORVO_LOADED_COUNT, main_count);
}

// Retrieval and search read an imported version as Genesis chapter 1.
TEST(Import, RetrievalReadsTheUserVersion) {
  std::string path = fixture("In the beginning\n\n  and the earth  \n");
  test_helpers::on_fresh_thread([&] {
    std::string listing = bible_versions_json();
    ASSERT_EQ(bible_import_file(path.c_str()), 0);
    EXPECT_EQ(bible_lookup("Genesis 1:1"), 0) << bible_last_error();
    EXPECT_STREQ(orvo_text_last(), "In the beginning");
    EXPECT_EQ(bible_lookup("gen 1:2"), 0) << bible_last_error();
    EXPECT_STREQ(orvo_text_last(), "and the earth");
    EXPECT_EQ(bible_lookup("Exodus 1:1"), 1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_LOOKUP_NO_BOOK);
    EXPECT_EQ(bible_versions_json(), listing);
  });
}

TEST(Import, SearchFindsBothUserVersions) {
  std::string a = fixture("the first Needle here\nnothing\n");
  std::string b = fixture("gen 1 1\tplain\nps 23 1\tanother needle\n");
  test_helpers::on_fresh_thread([&] {
    ASSERT_EQ(bible_import_file(a.c_str()), 0);
    ASSERT_EQ(bible_import_file(b.c_str()), 0);
    ASSERT_EQ(bible_search("needle"), 0) << bible_last_error();
    ASSERT_EQ(bible_search_count(), 2);
    std::vector<std::string> refs, texts;
    for (int i = 0; i < 2; i++) {
      EXPECT_STREQ(bible_search_field(i, "version"), "user");
      refs.emplace_back(bible_search_field(i, "ref"));
      texts.emplace_back(bible_search_field(i, "text"));
    }
    EXPECT_EQ(refs, (Lines{"Genesis 1:1", "Genesis 1:2"}));
    EXPECT_EQ(texts, (Lines{"the first Needle here", "another needle"}));
  });
}
