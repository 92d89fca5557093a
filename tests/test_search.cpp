// Full-text search: refusals and the hit table's lifetime, ASCII-only case
// folding, one hit per verse, references, excerpts, the hit limit, field
// access, allocation failures, and the vectorised scanner compared with a
// plain search over hand-made and built-in versions.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "catalogue.h"
#include "context.h"
#include "heap.h"
#include "record.h"
#include "search.h"
#include "version_fixture.h"
#include "scan.h"
#include "search_reference.h"
#include "test_helpers.h"
#include "messages.h"

namespace {

const char kLimit[] = ORVO_MSG_SEARCH_HIT_LIMIT;
const char kSentinel[] = "message before";

// ---- hand-built versions -------------------------------------------------

using version_fixture::BookSpec;
using version_fixture::build_version;

// One book (Genesis), one chapter holding these verses.
LoadedVersion one_chapter(const std::vector<std::string> &verses,
                          const VersionInfo *info = nullptr) {
  return build_version({{1, {verses}}}, info);
}

using test_helpers::install_record;
using test_helpers::on_fresh_thread;

const VersionInfo *row(const char *id) { return orvo_catalogue_find(id); }

std::string field(int i, const char *name) { return bible_search_field(i, name); }

// The refs of the hits of the last search.
std::vector<std::string> refs() {
  std::vector<std::string> r;
  for (int i = 0; i < bible_search_count(); i++) r.push_back(field(i, "ref"));
  return r;
}

// Compares the library's search with the plain one on the current table:
// status, error message, and every field of every hit.
void expect_same_as_reference(const std::string &query, const char *what) {
  SCOPED_TRACE(std::string(what) + " query \"" + query.substr(0, 60) + "\" (" +
               std::to_string(query.size()) + " bytes)");
  search_reference::Result want = search_reference::search(query.c_str());
  orvo_set_error(kSentinel);
  int rc = bible_search(query.c_str());
  ASSERT_EQ(rc, want.rc);
  EXPECT_STREQ(bible_last_error(), want.error.empty() ? kSentinel : want.error.c_str());
  ASSERT_EQ((size_t)bible_search_count(), want.rc < 0 ? 0 : want.hits.size());
  for (int i = 0; i < bible_search_count(); i++) {
    const search_reference::Hit &h = want.hits[(size_t)i];
    ASSERT_EQ(field(i, "ref"), h.ref) << "hit " << i;
    ASSERT_EQ(field(i, "version"), h.version) << "hit " << i;
    ASSERT_EQ(field(i, "text"), h.text) << "hit " << i;
    ASSERT_EQ(field(i, "snippet"), h.snippet) << "hit " << i;
  }
}

}  // namespace

// ---- refusals and the life of the hit table -------------------------------

TEST(Search, RefusalKeepsHitsAndShortQueryEmptiesThem) {
  on_fresh_thread([] {
    install_record(one_chapter({"the first", "the second", "no match"}, row("kjv")));
    ASSERT_EQ(bible_search("THE"), 0);
    ASSERT_EQ(bible_search_count(), 2);
    const char *text1 = bible_search_field(1, "text");

    // Other calls leave the hits alone.
    EXPECT_EQ(bible_lookup("Genesis 1:3"), 0);
    EXPECT_EQ(bible_load("nosuch"), -1);

    for (const char *q : {(const char *)nullptr, ""}) {
      orvo_set_error(kSentinel);
      EXPECT_EQ(bible_search(q), -1);
      EXPECT_STREQ(bible_last_error(), ORVO_MSG_SEARCH_EMPTY);
      EXPECT_EQ(bible_search_count(), 2);
      EXPECT_EQ(bible_search_field(1, "text"), text1);
      EXPECT_STREQ(text1, "the second");
      EXPECT_EQ(field(0, "ref"), "Genesis 1:1");
    }

    EXPECT_EQ(bible_search("t"), -1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_SEARCH_SHORT);
    EXPECT_EQ(bible_search_count(), 0);

    // A search that finds nothing also empties the table and writes nothing.
    ASSERT_EQ(bible_search("the"), 0);
    orvo_set_error(kSentinel);
    EXPECT_EQ(bible_search("absent"), 1);
    EXPECT_EQ(bible_search_count(), 0);
    EXPECT_STREQ(bible_last_error(), kSentinel);
  });
}

TEST(Search, NoVersionLoaded) {
  on_fresh_thread([] {
    orvo_set_error(kSentinel);
    EXPECT_EQ(bible_search("God"), 1);
    EXPECT_EQ(bible_search_count(), 0);
    EXPECT_STREQ(bible_last_error(), kSentinel);
  });
}

// ---- matching ---------------------------------------------------------------

TEST(Search, FoldsAsciiLettersOnly) {
  on_fresh_thread([] {
    // Padding makes the block long enough for the vector loops.
    const std::string pad(70, '~');
    const std::vector<std::string> verses = {
        pad + "Light and DARKNESS",  // 1
        pad + "light@home",          // 2
        pad + "light`home",          // 3
        pad + "at [home] now",       // 4
        pad + "at {home} now",       // 5
        pad + "caf\xC3\xA9",         // 6
        pad + "CAF\xC3\x89",         // 7
        pad + "x^y x~y",             // 8: '^' | 0x20 is '~'
    };
    install_record(one_chapter(verses));
    const struct {
      const char *query;
      std::vector<std::string> refs;
    } cases[] = {
        {"darkness", {"Genesis 1:1"}},
        {"DARKNESS", {"Genesis 1:1"}},
        {"dArKnEsS", {"Genesis 1:1"}},
        {"LIGHT", {"Genesis 1:1", "Genesis 1:2", "Genesis 1:3"}},
        {"t@h", {"Genesis 1:2"}},
        {"T`H", {"Genesis 1:3"}},
        {"[home]", {"Genesis 1:4"}},
        {"{HOME}", {"Genesis 1:5"}},
        {"caf\xC3\xA9", {"Genesis 1:6"}},  // é is not folded to or from É
        {"CAF\xC3\xA9", {"Genesis 1:6"}},
        {"caf\xC3\x89", {"Genesis 1:7"}},
        {"caf", {"Genesis 1:6", "Genesis 1:7"}},
        {"x^", {"Genesis 1:8"}},
        {"~y", {"Genesis 1:8"}},
        {"^Y", {"Genesis 1:8"}},
        {"~~x~", {}},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(c.query);
      EXPECT_EQ(bible_search(c.query), c.refs.empty() ? 1 : 0);
      EXPECT_EQ(refs(), c.refs);
      expect_same_as_reference(c.query, "folding");
    }
  });
}

TEST(Search, OneHitPerVerseAtItsFirstMatch) {
  on_fresh_thread([] {
    install_record(one_chapter({
        "amen amen AMEN",  // three matches, one hit
        "ame",             // shorter than the query
        "say amen",        // the match ends on the verse's last byte
        "amen",            // the whole verse
        "AMEN",
        "am",  // verse ends, "en" starts the next: no match across
        "en",
    }));
    ASSERT_EQ(bible_search("amen"), 0);
    EXPECT_EQ(refs(), (std::vector<std::string>{"Genesis 1:1", "Genesis 1:3", "Genesis 1:4",
                                                "Genesis 1:5"}));
    EXPECT_EQ(field(0, "snippet"), "amen amen AMEN");
    EXPECT_EQ(field(1, "snippet"), "say amen");
    EXPECT_EQ(field(3, "text"), "AMEN");
    EXPECT_EQ(bible_search("am\x01"
                           "en"),
              1);
  });
}

TEST(Search, ExcerptAroundTheFirstMatch) {
  on_fresh_thread([] {
    // 100-byte verses of distinct filler with "wxyz" at a chosen byte.
    std::string filler;
    for (int i = 0; i < 100; i++) filler += (char)('0' + i % 10);
    auto at = [&](size_t p, size_t len = 100) {
      std::string s = filler.substr(0, len);
      s.replace(p, 4, "wxyz");
      return s;
    };
    const struct {
      std::string verse;
      std::string snippet;
    } cases[] = {
        // 30: start 6, end 74: stop, bytes 6..73, stop (70 bytes)
        {at(30), "." + at(30).substr(6, 68) + "."},
        {at(24), at(24).substr(0, 68) + "."},         // no leading stop
        {at(25), "." + at(25).substr(1, 68) + "."},   // starts at byte 1
        {at(56), "." + at(56).substr(32)},            // 56 + 4 + 40 = L: no trailing stop
        {at(55), "." + at(55).substr(31, 68) + "."},  // one byte short of the end
        {at(96), "." + at(96).substr(72)},
        {at(0, 10), at(0, 10)},
    };
    for (const auto &c : cases) {
      LoadedVersion v = one_chapter({c.verse});
      install_record(v);
      ASSERT_EQ(bible_search("WXYZ"), 0);
      EXPECT_EQ(field(0, "snippet"), c.snippet) << c.verse;
      EXPECT_EQ(field(0, "text"), c.verse);
      orvo_record_release(&ORVO_LOADED[--ORVO_LOADED_COUNT]);
    }
    EXPECT_EQ(cases[0].snippet.size(), 70u);
  });
}

TEST(Search, ReferencesAndVersionsInTableOrder) {
  on_fresh_thread([] {
    // Record 0 (kjv row): Genesis 1-2, John 1-3, an unknown book number.
    install_record(build_version({{1, {{"g11 mark", "g12 mark"}, {"g21 mark"}}},
                                  {43, {{"j11"}, {"j21"}, {"j31", "j32 mark"}}},
                                  {200, {{"unknown mark"}}}},
                                 row("kjv")));
    // Record 1, an imported version (no catalogue row).
    install_record(build_version({{1, {{"one", "two", "three mark"}}}}));
    // Record 2 (lsg row) with inconsistent tables: its chapter 2 lies past
    // the chapters of its slots, and its last verse lies in no chapter.
    LoadedVersion odd = build_version(
        {{19, {{"p11 mark"}}}, {20, {{"q11"}, {"q21 mark", "q22 mark"}}}}, row("lsg"));
    odd.chapters_per_book[1] = 1;    // slots cover chapters 0 and 1 only
    odd.chapter_verse_count[2] = 1;  // verse 3 ("q22") is in no chapter
    install_record(odd);
    // Record 3 (cuv row) with overlapping chapters: the first one that holds
    // a verse wins.
    LoadedVersion overlap = build_version({{1, {{"r1 mark"}, {"r2 mark", "r3 mark"}}}}, row("cuv"));
    overlap.chapter_verse_count[0] = 2;  // chapter 1: verses 0 and 1
    overlap.chapter_first_verse[1] = 0;  // chapter 2: verses 0 to 2
    overlap.chapter_verse_count[1] = 3;
    install_record(overlap);

    ASSERT_EQ(bible_search("Mark"), 0);
    std::vector<std::string> got;
    for (int i = 0; i < bible_search_count(); i++)
      got.push_back(field(i, "version") + " " + field(i, "ref"));
    EXPECT_EQ(got, (std::vector<std::string>{
                       "kjv Genesis 1:1",
                       "kjv Genesis 1:2",
                       "kjv Genesis 2:1",
                       "kjv John 3:2",
                       "kjv ? 1:1",
                       "user Genesis 1:3",
                       "lsg Psalms 1:1",
                       "lsg Proverbs 1:1",  // chapter 2 past the slots: last slot, 2 - 2 + 1
                       "lsg Psalms 1:4",    // no chapter: chapter 0, verse 3 - 0 + 1
                       "cuv Genesis 1:1",
                       "cuv Genesis 1:2",
                       "cuv Genesis 2:3",
                   }));
    expect_same_as_reference("mark", "references");
  });
}

TEST(Search, ImportedVersionIsUser) {
  on_fresh_thread([] {
    char path[] = "/tmp/orvo_search_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char body[] = "first line\nsecond line\nthe third LINE\n";
    ASSERT_EQ(write(fd, body, sizeof body - 1), (ssize_t)(sizeof body - 1));
    close(fd);
    ASSERT_EQ(bible_import_file(path), 0) << bible_last_error();
    unlink(path);
    ASSERT_EQ(bible_search("third line"), 0);
    ASSERT_EQ(bible_search_count(), 1);
    EXPECT_EQ(field(0, "ref"), "Genesis 1:3");
    EXPECT_EQ(field(0, "version"), "user");
    EXPECT_EQ(field(0, "text"), "the third LINE");
  });
}

TEST(Search, LongQueryIsCutTo255Bytes) {
  on_fresh_thread([] {
    std::string verse;
    for (int i = 0; i < 400; i++) verse += (char)('a' + (i * 7) % 26);
    install_record(one_chapter({verse}));
    std::string q = verse.substr(10, 255) + "#####";  // the 300 bytes do not occur
    q += std::string(300 - q.size(), '#');
    ASSERT_EQ(bible_search(q.c_str()), 0);
    EXPECT_EQ(field(0, "snippet"), verse.substr(0, 10 + 255 + 40) + ".");
    ASSERT_EQ(bible_search(q.substr(0, 256).c_str()), 0);
    EXPECT_EQ(bible_search(("#" + q).c_str()), 1);
  });
}

TEST(Search, HitLimit) {
  on_fresh_thread([] {
    for (int extra : {0, 1}) {
      SCOPED_TRACE(extra);
      install_record(
          one_chapter(std::vector<std::string>((size_t)(4096 + extra), "a needle here")));
      orvo_set_error(kSentinel);
      EXPECT_EQ(bible_search("needle"), 0);
      EXPECT_EQ(bible_search_count(), 4096);
      EXPECT_STREQ(bible_last_error(), extra ? kLimit : kSentinel);
      EXPECT_EQ(field(4095, "ref"), "Genesis 1:4096");
      // A second record is never reached once the limit is hit.
      install_record(one_chapter({"needle"}));
      orvo_set_error(kSentinel);
      EXPECT_EQ(bible_search("needle"), 0);
      EXPECT_STREQ(bible_last_error(), kLimit);
      EXPECT_EQ(field(4095, "ref"), "Genesis 1:4096");
      EXPECT_EQ(field(4095, "version"), "user");
      while (ORVO_LOADED_COUNT > 0) orvo_record_release(&ORVO_LOADED[--ORVO_LOADED_COUNT]);
    }
  });
}

TEST(Search, FieldAccess) {
  on_fresh_thread([] {
    install_record(one_chapter({"In the beginning"}, row("kjv")));
    ASSERT_EQ(bible_search("beginning"), 0);
    const struct {
      int index;
      const char *name;
      const char *result;
      const char *message;  // null: no message
    } cases[] = {
        {0, "ref", "Genesis 1:1", nullptr},
        {0, "version", "kjv", nullptr},
        {0, "text", "In the beginning", nullptr},
        {0, "snippet", "In the beginning", nullptr},
        {0, nullptr, "", nullptr},
        {0, "Ref", "", ORVO_MSG_FIELD_UNKNOWN},
        {0, "", "", ORVO_MSG_FIELD_UNKNOWN},
        {0, "ref ", "", ORVO_MSG_FIELD_UNKNOWN},
        {1, "ref", "", ORVO_MSG_FIELD_INDEX},
        {-1, "ref", "", ORVO_MSG_FIELD_INDEX},
        {1, nullptr, "", ORVO_MSG_FIELD_INDEX},
    };
    for (const auto &c : cases) {
      orvo_set_error(kSentinel);
      const char *r = bible_search_field(c.index, c.name);
      ASSERT_NE(r, nullptr);
      EXPECT_STREQ(r, c.result) << c.index << " " << (c.name ? c.name : "(null)");
      EXPECT_STREQ(bible_last_error(), c.message ? c.message : kSentinel);
    }
  });
}

TEST(Search, AllocationFailureLeavesFieldsEmpty) {
  on_fresh_thread([] {
    install_record(one_chapter({"alpha beta", "beta gamma"}, row("kjv")));
    // Allocations per hit: text, snippet, version.
    const struct {
      long after;
      std::vector<std::string> hit0, hit1;  // text, snippet, version
    } cases[] = {
        {0, {"", "", ""}, {"", "", ""}},
        {1, {"alpha beta", "", ""}, {"", "", ""}},
        {2, {"alpha beta", "alpha beta", ""}, {"", "", ""}},
        {4, {"alpha beta", "alpha beta", "kjv"}, {"beta gamma", "", ""}},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(c.after);
      orvo_set_error(kSentinel);
      orvo_alloc_fail_after(c.after);
      int rc = bible_search("beta");
      orvo_alloc_fail_after(-1);
      EXPECT_EQ(rc, 0);
      ASSERT_EQ(bible_search_count(), 2);
      EXPECT_STREQ(bible_last_error(), kSentinel);
      const std::vector<std::string> *want[] = {&c.hit0, &c.hit1};
      for (int i = 0; i < 2; i++) {
        EXPECT_EQ(field(i, "ref"), i ? "Genesis 1:2" : "Genesis 1:1");
        EXPECT_EQ(field(i, "text"), (*want[i])[0]);
        EXPECT_EQ(field(i, "snippet"), (*want[i])[1]);
        EXPECT_EQ(field(i, "version"), (*want[i])[2]);
      }
    }
  });
}

// ---- the scanner ------------------------------------------------------------

namespace {

size_t plain_find(const std::string &t, size_t from, size_t end, const std::string &q) {
  for (size_t p = from; p + q.size() <= end; p++) {
    size_t j = 0;
    while (j < q.size() && search_reference::fold((unsigned char)t[p + j]) == (unsigned char)q[j])
      j++;
    if (j == q.size()) return p;
  }
  return ORVO_SCAN_NONE;
}

}  // namespace

TEST(SearchScan, EveryPathMatchesPlainFind) {
  // A small alphabet with both cases, the bytes that OR 0x20 confuses, NUL
  // and high bytes gives many candidates and near misses at every offset.
  const char alphabet[] = "aAbB@`[{^~ \x80\xC3\xE0";
  std::mt19937 rng(12345);
  for (int path : {ORVO_SCAN_PORTABLE, ORVO_SCAN_SSE2, ORVO_SCAN_AVX2}) {
    if (!orvo_scan_path_available(path)) continue;
    SCOPED_TRACE(path);
    for (int round = 0; round < 3000; round++) {
      size_t len = rng() % 300;
      std::string text(len, ' ');
      for (char &c : text)
        c = round % 7 == 0 ? (char)(rng() % 256) : alphabet[rng() % (sizeof alphabet)];
      size_t n = 1 + rng() % (round % 5 == 0 ? 80 : 5);
      std::string q;
      if (len >= n && rng() % 2) {
        q = text.substr(rng() % (len - n + 1), n);
      } else {
        q.resize(n);
        for (char &c : q) c = alphabet[rng() % (sizeof alphabet - 1)];
      }
      for (char &c : q) c = (char)search_reference::fold((unsigned char)c);
      size_t from = len ? rng() % (len + 1) : 0;
      size_t end = from + (len - from ? rng() % (len - from + 1) : 0);
      if (rng() % 2) end = len;
      // A copy that ends where the scan must stop, so a read past it trips
      // the address sanitizer.
      std::vector<char> window(text.begin(), text.begin() + (long)end);
      size_t got = orvo_scan_find(path, window.data(), from, end, (const unsigned char *)q.data(),
                                  q.size());
      ASSERT_EQ(got, plain_find(text, from, end, q)) << "round " << round;
    }
  }
}

// Texts where nearly every position passes the scanner's byte filter and
// fails late: the scan changes its anchors, then falls back to Two-Way. Each
// case is checked on every path against the plain find, from several
// starting points, with a match planted or not.
TEST(SearchScan, DenseCandidatesStayExact) {
  struct Case {
    const char *what;
    std::string text, query;
  };
  auto lines = [](int count, size_t len, char c) {
    std::string s;
    for (int i = 0; i < count; i++) s.append(len, c).push_back('\0');
    return s;
  };
  auto repeat = [](const std::string &unit, size_t len) {
    std::string s;
    while (s.size() < len) s += unit;
    s.resize(len);
    return s;
  };
  const std::string adversarial = std::string(200, 'a') + "b" + std::string(54, 'a');
  std::string planted = lines(6, 4095, 'A');
  planted.replace(planted.size() - 1000, adversarial.size(), adversarial);
  std::vector<Case> cases = {
      {"lines of one letter, a 255-byte query with one other letter", lines(6, 4095, 'a'),
       adversarial},
      {"the same with the query planted near the end, upper case around it", planted, adversarial},
      // Dense for the first and last bytes and for the rarest pair too
      // (both letters are equally common): only Two-Way is left.
      {"a periodic text, a query breaking its period with both letters common", repeat("ab", 60000),
       repeat("ab", 200) + "b" + repeat("ba", 100)},
      {"the same holding the query once",
       repeat("ab", 40000) + repeat("ab", 200) + "b" + repeat("ba", 100) + repeat("ab", 5000),
       repeat("ab", 200) + "b" + repeat("ba", 100)},
      {"a periodic text and a query that breaks the period at its end", repeat("ab", 30000),
       repeat("ab", 120) + "b"},
      {"a periodic text, a query breaking the period in the middle", repeat("aab", 30000),
       repeat("aab", 20) + "b" + repeat("aab", 20)},
      {"a periodic text holding the query once, far in",
       repeat("abc", 20000) + repeat("abc", 30) + "x" + repeat("abc", 100),
       repeat("abc", 30) + "x" + repeat("abc", 10)},
  };
  // Random periodic texts with a few mutations, and queries taken from them.
  std::mt19937 rng(2027);
  for (int i = 0; i < 40; i++) {
    std::string unit;
    for (size_t k = 1 + rng() % 4; k > 0; k--) unit += "aAbB"[rng() % 4];
    std::string text = repeat(unit, 20000 + rng() % 5000);
    for (int m = 0; m < 3; m++) text[rng() % text.size()] = "abc"[rng() % 3];
    size_t n = 20 + rng() % 200;
    std::string q = text.substr(rng() % (text.size() - n), n);
    if (i % 2) q[rng() % n] = "abc"[rng() % 3];
    cases.push_back({"random periodic text", text, q});
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string q = c.query;
    for (char &ch : q) ch = (char)search_reference::fold((unsigned char)ch);
    for (int path : {ORVO_SCAN_PORTABLE, ORVO_SCAN_SSE2, ORVO_SCAN_AVX2}) {
      if (!orvo_scan_path_available(path)) continue;
      SCOPED_TRACE(path);
      const std::vector<char> window(c.text.begin(), c.text.end());  // no byte past the end
      for (size_t from : {(size_t)0, (size_t)1, c.text.size() / 3, c.text.size() - q.size()}) {
        size_t got = orvo_scan_find(path, window.data(), from, window.size(),
                                    (const unsigned char *)q.data(), q.size());
        ASSERT_EQ(got, plain_find(c.text, from, c.text.size(), q)) << "from " << from;
      }
    }
  }
}

TEST(SearchScan, PathsAgreeOnABuiltInBlock) {
  on_fresh_thread([] {
    ASSERT_EQ(bible_load("synodal"), 0) << bible_last_error();
    const LoadedVersion &v = ORVO_LOADED[0];
    const size_t end = v.verse_offsets[v.verse_count];
    for (const char *query : {"and", "\xD0\x91\xD0\xBE\xD0\xB3", "\xD0\xB8 ", "amen", ". ", "zz"}) {
      const unsigned char *q = (const unsigned char *)query;
      const size_t n = strlen(query);
      // Every match in the block, found one after another by each path.
      std::vector<size_t> want;
      for (size_t p = orvo_scan_find(ORVO_SCAN_PORTABLE, v.text, 0, end, q, n); p != ORVO_SCAN_NONE;
           p = orvo_scan_find(ORVO_SCAN_PORTABLE, v.text, p + 1, end, q, n))
        want.push_back(p);
      for (int path : {ORVO_SCAN_SSE2, ORVO_SCAN_AVX2}) {
        if (!orvo_scan_path_available(path)) continue;
        std::vector<size_t> got;
        for (size_t p = orvo_scan_find(path, v.text, 0, end, q, n); p != ORVO_SCAN_NONE;
             p = orvo_scan_find(path, v.text, p + 1, end, q, n))
          got.push_back(p);
        EXPECT_EQ(got, want) << query << " path " << path;
      }
    }
  });
}

// Each thread has its own hits: two threads search their own versions at
// the same time and never see each other's hits.
TEST(SearchThread, HitsBelongToTheirThread) {
  auto worker = [](const char *word, const char *other) {
    on_fresh_thread([&] {
      install_record(
          one_chapter({std::string("one ") + word, "two", std::string("three ") + word}));
      for (int i = 0; i < 200; i++) {
        ASSERT_EQ(bible_search(word), 0);
        ASSERT_EQ(bible_search_count(), 2);
        ASSERT_EQ(field(1, "text"), std::string("three ") + word);
        ASSERT_EQ(bible_search(other), 1);
      }
      ASSERT_EQ(bible_search(word), 0);
    });
  };
  std::thread a(worker, "alpha", "beta"), b(worker, "beta", "alpha");
  a.join();
  b.join();
  EXPECT_EQ(bible_search_count(), 0);
}

// ---- the library's search against the plain one ----------------------------

namespace {

// Queries drawn from the loaded texts: substrings in mixed case, suffixes,
// whole short verses and more, substrings that begin inside a multi-byte
// character, punctuation, 2-, 255- and 300-byte queries.
std::vector<std::pair<std::string, std::string>> make_queries(std::mt19937 &rng) {
  std::vector<std::pair<std::string, std::string>> qs;
  auto verse = [&](int rec, uint32_t k) {
    const LoadedVersion &v = ORVO_LOADED[rec];
    return std::string(v.text + v.verse_offsets[k],
                       v.verse_offsets[k + 1] - v.verse_offsets[k] - 1);
  };
  auto random_verse = [&](int rec, size_t min_len) {
    const LoadedVersion &v = ORVO_LOADED[rec];
    for (int tries = 0; tries < 100000; tries++) {
      std::string s = verse(rec, (uint32_t)(rng() % (uint32_t)v.verse_count));
      if (s.size() >= min_len) return s;
    }
    return std::string();
  };
  auto mix_case = [&](std::string s) {
    for (char &c : s)
      if (rng() % 3 == 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c ^= 0x20;
    return s;
  };
  for (int rec = 0; rec < ORVO_LOADED_COUNT; rec++) {
    for (int i = 0; i < 12; i++) {
      std::string s = random_verse(rec, 8);
      size_t n = 3 + rng() % (s.size() < 60 ? s.size() - 2 : 58);
      qs.push_back({mix_case(s.substr(rng() % (s.size() - n + 1), n)), "substring"});
    }
    for (int i = 0; i < 3; i++) {
      std::string s = random_verse(rec, 12);
      qs.push_back({mix_case(s.substr(s.size() - 3 - rng() % 9)), "suffix"});
    }
    std::string s = random_verse(rec, 2);
    qs.push_back({s, "whole verse"});
    qs.push_back({s + "!", "longer than its verse"});
    s = random_verse(rec, 40);
    size_t at = 1 + rng() % 20;
    while (at < s.size() && ((unsigned char)s[at] & 0xC0) != 0x80) at++;  // inside a character
    if (at + 12 < s.size()) qs.push_back({s.substr(at, 12), "inside a character"});
    s = random_verse(rec, 2);
    qs.push_back({mix_case(s.substr(rng() % (s.size() - 1), 2)), "two bytes"});
    s = random_verse(rec, 300);
    if (!s.empty()) {
      qs.push_back({s.substr(s.size() - 255), "255 bytes"});
      qs.push_back({mix_case(s.substr(0, 300)), "300 bytes"});
      qs.push_back({s.substr(0, 255) + "\x7f", "256 bytes, the last one cut"});
    }
  }
  for (const char *p : {", and", "; ", ": ", "?\"", "!", "LORD", "lord,", "the", "\xE7\xA5\x9E",
                        "\xD0\x91\xD0\xBE\xD0\xB3"})
    qs.push_back({p, "fixed"});
  qs.push_back({"x", "one byte"});
  qs.push_back({"zqzqzqzq", "absent"});
  return qs;
}

}  // namespace

TEST(Search, SameHitsAsPlainSearchOnBuiltInVersions) {
  on_fresh_thread([] {
    for (const char *id : {"kjv", "lsg", "cuv", "synodal"})
      ASSERT_EQ(bible_load(id), 0) << bible_last_error();
    // And a hand-made record with the awkward bytes and short verses.
    install_record(one_chapter({"[Light]", "@home `home`", "ab", "A", "THE END",
                                "caf\xC3\xA9 CAF\xC3\x89", std::string(300, 'e') + "nd"}));
    std::mt19937 rng(2024);
    for (const auto &q : make_queries(rng)) {
      expect_same_as_reference(q.first, q.second.c_str());
      if (testing::Test::HasFatalFailure()) return;
    }
  });
}
