// The reader's door to the core: built-in versions read from one corpus per
// process without touching the caller's core state, and every failure
// carrying its kind.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "reader_context.h"
#include "door.h"
#include "folded.h"
#include "orvo_bible.h"
#include "orvo_bible_reader.h"

namespace {

std::string core_verse(const char *ref) {
  return bible_lookup(ref) == 0 ? std::string(orvo_text_last()) : std::string("<none>");
}

TEST(ReaderDoor, BuiltInReadsLeaveTheCallersCoreStateAlone) {
  ASSERT_EQ(bible_load("lsg"), 0);
  const std::string before = core_verse("Genesis 1:1");
  ASSERT_EQ(bible_search("lumière"), 0);
  const int hits = bible_search_count();

  EXPECT_EQ(orvo_reader_passage("kjv, synodal", "Ps 23"), 0) << orvo_reader_last_error();
  EXPECT_EQ(orvo_reader_aligned("kjv,synodal", "Ps 23:1"), 0) << orvo_reader_last_error();
  EXPECT_EQ(orvo_reader_search("love", "kjv,web", nullptr, ORVO_READER_CASE, 5), 0);
  EXPECT_EQ(orvo_reader_books("luther"), 0);

  // lsg is still current, still the only version held, its hits still there
  EXPECT_EQ(core_verse("Genesis 1:1"), before);
  EXPECT_EQ(bible_search_count(), hits);
  ASSERT_EQ(bible_search("lumière"), 0);
  EXPECT_EQ(bible_search_count(), hits) << "a version was loaded beside lsg";
}

TEST(ReaderDoor, TheCurrentVersionIsStillReadThroughTheCore) {
  ASSERT_EQ(bible_load("web"), 0);
  const std::string web = core_verse("John 11:35");
  ASSERT_EQ(orvo_reader_passage(nullptr, "John 11:35"), 0) << orvo_reader_last_error();
  const std::string json = orvo_reader_json();
  EXPECT_NE(json.find("\"versions\":[\"current\"]"), std::string::npos) << json;
  EXPECT_NE(json.find(web), std::string::npos) << json;
  // and the same text from the corpus of web
  ASSERT_EQ(orvo_reader_passage("web", "John 11:35"), 0);
  EXPECT_NE(std::string(orvo_reader_json()).find(web), std::string::npos);
}

// Memory that runs out while a corpus is read (on the reader's own thread)
// is the caller's "out of memory", publishes nothing, and a later call
// reads the version whole.
TEST(ReaderDoor, CorpusOutOfMemoryIsReportedAndRetried) {
  bool built = false;
  for (long after = 0; !built && after < (1L << 20); after = after ? after * 2 : 1) {
    reader_alloc_fail_after(after);
    const int rc = orvo_reader_passage("darby", "John 11:35");
    reader_alloc_fail_after(-1);
    if (rc == 0) {
      built = true;
      break;
    }
    ASSERT_EQ(rc, -1);
    EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_NO_MEMORY) << after;
    EXPECT_STREQ(orvo_reader_last_error(), "orvo_reader_passage: out of memory") << after;
  }
  ASSERT_TRUE(built);
  ASSERT_EQ(orvo_reader_passage("darby", "Rev 22:21"), 0);
  EXPECT_NE(std::string(orvo_reader_json()).find("\"verse\":21"), std::string::npos);
}

struct CodeCase {
  const char *what;
  int (*call)();
  int rc;
  orvo_reader_error_code code;
};

const CodeCase CODE_CASES[] = {
    {"passage found", [] { return orvo_reader_passage("kjv", "John 3:16"); }, 0, ORVO_READER_OK},
    {"passage absent", [] { return orvo_reader_passage("kjv", "John 30"); }, 1,
     ORVO_READER_E_NOT_IN_VERSION},
    {"NULL passage", [] { return orvo_reader_passage("kjv", nullptr); }, -1,
     ORVO_READER_E_BAD_ARGUMENT},
    {"empty passage", [] { return orvo_reader_passage("kjv", "  "); }, -1,
     ORVO_READER_E_BAD_ARGUMENT},
    {"empty version id", [] { return orvo_reader_passage("kjv,,lsg", "Gen 1:1"); }, -1,
     ORVO_READER_E_BAD_ARGUMENT},
    {"unknown version", [] { return orvo_reader_passage("kjv,xyz", "Gen 1:1"); }, -1,
     ORVO_READER_E_UNKNOWN_VERSION},
    {"unknown book", [] { return orvo_reader_passage("kjv", "Jhx 3:16"); }, -1,
     ORVO_READER_E_UNKNOWN_BOOK},
    {"ambiguous book", [] { return orvo_reader_passage("kjv", "Ju 1"); }, -1,
     ORVO_READER_E_AMBIGUOUS_BOOK},
    {"unexpected text", [] { return orvo_reader_passage("kjv", "John 3:16 and 17"); }, -1,
     ORVO_READER_E_MALFORMED},
    {"reversed range", [] { return orvo_reader_aligned("kjv", "John 3:18-16"); }, -1,
     ORVO_READER_E_MALFORMED},
    {"too many rows",
     [] {
       std::string p;
       for (int i = 0; i < 70; i++) p += "Gen; ";  // 70 x 1,533 verses
       p += "Gen";
       return orvo_reader_passage("kjv", p.c_str());
     },
     -1, ORVO_READER_E_LIMIT},
    {"no version loaded", [] { return orvo_reader_passage(nullptr, "Gen 1:1"); }, -1,
     ORVO_READER_E_NO_VERSION},
    {"books of two", [] { return orvo_reader_books("kjv,lsg"); }, -1, ORVO_READER_E_BAD_ARGUMENT},
    {"books unknown", [] { return orvo_reader_books("xyz"); }, -1, ORVO_READER_E_UNKNOWN_VERSION},
    {"search found", [] { return orvo_reader_search("Jesus wept", "kjv", nullptr, 0, 1); }, 0,
     ORVO_READER_OK},
    {"search nothing", [] { return orvo_reader_search("qqqzzz", "kjv", nullptr, 0, 1); }, 1,
     ORVO_READER_E_NOT_FOUND},
    {"search NULL", [] { return orvo_reader_search(nullptr, "kjv", nullptr, 0, 1); }, -1,
     ORVO_READER_E_BAD_ARGUMENT},
    {"search flags", [] { return orvo_reader_search("love", "kjv", nullptr, 0x100, 1); }, -1,
     ORVO_READER_E_BAD_ARGUMENT},
    {"search words",
     [] {
       std::string q;
       for (int i = 0; i < 40; i++) q += "w ";
       return orvo_reader_search(q.c_str(), "kjv", nullptr, ORVO_READER_ALL_WORDS, 1);
     },
     -1, ORVO_READER_E_LIMIT},
    {"search book", [] { return orvo_reader_search("love", "kjv", "Jhx", 0, 1); }, -1,
     ORVO_READER_E_UNKNOWN_BOOK},
    {"search range", [] { return orvo_reader_search("love", "kjv", "John-Luke", 0, 1); }, -1,
     ORVO_READER_E_MALFORMED},
    {"out of memory",
     [] {
       reader_alloc_fail_after(0);
       int rc = orvo_reader_passage("kjv", "Gen 1:1");
       reader_alloc_fail_after(-1);
       return rc;
     },
     -1, ORVO_READER_E_NO_MEMORY},
};

TEST(ReaderErrorCodes, EachOutcomeHasItsKind) {
  // on a thread of its own, so "no version loaded" holds
  std::thread([] {
    for (const CodeCase &c : CODE_CASES) {
      EXPECT_EQ(c.call(), c.rc) << c.what << ": " << orvo_reader_last_error();
      EXPECT_EQ(orvo_reader_last_error_code(), c.code)
          << c.what << ": " << orvo_reader_last_error();
    }
  }).join();
}

TEST(ReaderErrorCodes, EveryKindIsMetByACase) {
  bool seen[ORVO_READER_E_IO + 1] = {};
  for (const CodeCase &c : CODE_CASES) seen[c.code] = true;
  // a container fault cannot be had from the built-in versions
  for (int k = ORVO_READER_OK; k < ORVO_READER_E_IO; k++) EXPECT_TRUE(seen[k]) << "kind " << k;
}

}  // namespace

namespace {

// Every message of the core has a kind of its own choosing, never the
// fallback by accident: the table is walked against the core's list.
TEST(ReaderErrorCodes, EveryCoreMessageHasItsKind) {
  const struct {
    const char *message;
    orvo_reader_error_code code;
  } cases[] = {
      {"", ORVO_READER_OK},
      {"bible_load: unknown version", ORVO_READER_E_UNKNOWN_VERSION},
      {"bible_load: decompress failed (corrupt blob)", ORVO_READER_E_IO},
      {"bible_load: max loaded versions reached", ORVO_READER_E_LIMIT},
      {"bible_load: out of memory", ORVO_READER_E_NO_MEMORY},
      {"bible_lookup: book not in this version", ORVO_READER_E_NOT_IN_VERSION},
      {"bible_lookup: unknown book", ORVO_READER_E_UNKNOWN_BOOK},
      {"bible_lookup: expected 'Book ch[:v]'", ORVO_READER_E_MALFORMED},
      {"bible_chapter: no version loaded", ORVO_READER_E_NO_VERSION},
      {"bible_search: hit limit reached", ORVO_READER_E_LIMIT},
      {"bible_search: query too short", ORVO_READER_E_BAD_ARGUMENT},
      {"bible_import_file: cannot open file", ORVO_READER_E_IO},
      {"bible_import_file: no verses found", ORVO_READER_E_MALFORMED},
      {"bible_crossrefs: out of memory", ORVO_READER_E_NO_MEMORY},
  };
  for (const auto &c : cases) EXPECT_EQ(reader_kind_of_core(c.message), c.code) << c.message;

  // the core's real text, through the public accessor
  std::thread([] {
    EXPECT_EQ(bible_load("xyz"), -1);
    EXPECT_EQ(orvo_reader_core_error_code(), ORVO_READER_E_UNKNOWN_VERSION);
    EXPECT_EQ(bible_import_file("/nonexistent/file.txt"), -1);
    EXPECT_EQ(orvo_reader_core_error_code(), ORVO_READER_E_IO);
    ASSERT_EQ(bible_load("kjv"), 0);
    EXPECT_EQ(bible_lookup("John 30:1"), 1);
    EXPECT_EQ(orvo_reader_core_error_code(), ORVO_READER_E_NOT_IN_VERSION);
  }).join();
}

}  // namespace

namespace {

// Once the shared data reaches the budget, a version not read yet is
// refused as out of memory; what is read stays readable, and a larger
// budget lets the next one in.
TEST(ReaderMemoryBudget, RefusesNewDataPastTheBudgetAndKeepsWhatIsRead) {
  const unsigned long long before = orvo_reader_memory_used();
  orvo_reader_set_memory_budget(before + 1);
  EXPECT_EQ(orvo_reader_passage("ylt", "John 3:16"), 0)
      << orvo_reader_last_error();  // starts below it
  const unsigned long long used = orvo_reader_memory_used();
  EXPECT_GT(used, before + (1u << 20));  // a whole version's text
  for (const char *versions : {"weymouth", "ylt,weymouth"}) {
    EXPECT_EQ(orvo_reader_passage(versions, "John 3:16"), -1) << versions;
    EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_NO_MEMORY);
    EXPECT_NE(std::string(orvo_reader_last_error()).find("memory budget of"), std::string::npos)
        << orvo_reader_last_error();
  }
  // a folded copy is shared data too
  EXPECT_EQ(orvo_reader_search("love", "ylt", nullptr, ORVO_READER_CASE, 1), -1);
  EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_NO_MEMORY);
  EXPECT_EQ(orvo_reader_passage("ylt", "Gen 1:1"), 0);
  EXPECT_EQ(orvo_reader_memory_used(), used);

  orvo_reader_set_memory_budget(0);
  EXPECT_EQ(orvo_reader_passage("weymouth", "John 3:16"), 0) << orvo_reader_last_error();
  EXPECT_EQ(orvo_reader_search("love", "ylt", nullptr, ORVO_READER_CASE, 1), 0);
  EXPECT_GT(orvo_reader_memory_used(), used);
}

// Under a budget the versions of one call are read one at a time, so a
// call naming many unread versions passes the budget by one corpus at most.
TEST(ReaderMemoryBudget, ManyUnreadVersionsPassItByOneCorpusAtMost) {
  int corpora_before = 0;
  reader_corpus_usage(&corpora_before);
  orvo_reader_set_memory_budget(orvo_reader_memory_used() + 1);
  EXPECT_EQ(orvo_reader_passage("asv,bbe,darby,webster,kr", "John 3:16"), -1);
  EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_NO_MEMORY);
  int corpora = 0;
  reader_corpus_usage(&corpora);
  EXPECT_EQ(corpora - corpora_before, 1);
  orvo_reader_set_memory_budget(0);
  EXPECT_EQ(orvo_reader_passage("asv,bbe,darby,webster,kr", "John 3:16"), 0)
      << orvo_reader_last_error();
}

}  // namespace
