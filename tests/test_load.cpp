// Loading: id matching, messages, re-selection, the full table, the state
// after failures, per-thread tables, and verse addressing.
#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "catalogue.h"
#include "context.h"
#include "heap.h"
#include "record.h"
#include "test_helpers.h"
#include "messages.h"

namespace {

using test_helpers::on_fresh_thread;

// Both values belong to the calling thread's table. An index of -1 means that no version is
// current.
void expect_state(int count, int current) {
  EXPECT_EQ(ORVO_LOADED_COUNT, count);
  EXPECT_EQ(ORVO_LAST_VERSION, current);
}

// A record that stands for an imported version: no catalogue row.
void append_fake_record() {
  ASSERT_LT(ORVO_LOADED_COUNT, ORVO_MAX_LOADED);
  LoadedVersion &v = ORVO_LOADED[ORVO_LOADED_COUNT++];
  // Zeroing leaves info null, as in a real import, so the record matches no catalogue row.
  // ORVO_LAST_VERSION is not touched here, so appending does not make the record current.
  memset(&v, 0, sizeof v);
  v.active = 1;
}

}  // namespace

TEST(Load, FirstLoadAppendsAndMakesCurrent) {
  on_fresh_thread([] {
    expect_state(0, -1);
    ASSERT_EQ(bible_load("kjv"), 0) << bible_last_error();
    expect_state(1, 0);
    const LoadedVersion &v = ORVO_LOADED[0];
    EXPECT_EQ(v.active, 1);
    EXPECT_EQ(v.info, &ORVO_BIBLE_VERSIONS[0]);
    EXPECT_GE(v.book_count, 1);
    EXPECT_EQ(orvo_current_version(), &v);
  });
}

TEST(Load, IdsCompareWithoutAsciiCaseAndReloadDecodesNothing) {
  on_fresh_thread([] {
    ASSERT_EQ(bible_load("KJV"), 0);
    ASSERT_EQ(bible_load("lsg"), 0);
    expect_state(2, 1);
    EXPECT_EQ(ORVO_LOADED[1].info, &ORVO_BIBLE_VERSIONS[8]);
    orvo_alloc_fail_after(-1);  // resets the allocation count
    EXPECT_EQ(bible_load("kJv"), 0);
    // A count of zero shows that the record already in the table was found and selected again, not
    // decoded a second time.
    EXPECT_EQ(orvo_alloc_count(), 0);
    expect_state(2, 0);
    EXPECT_EQ(bible_load("De_Schlachter"), 0);
    EXPECT_EQ(ORVO_LOADED[2].info, &ORVO_BIBLE_VERSIONS[28]);
  });
}

TEST(Load, FailuresKeepTableAndCurrentVersion) {
  // Null and the empty string share one message. The other ids differ from a real one by a
  // trailing blank, a missing or extra letter, a non-ASCII letter or a hyphen for the underscore,
  // so a match has to cover the whole id.
  struct Case {
    const char *id;
    const char *msg;
  } cases[] = {
      {nullptr, ORVO_MSG_LOAD_NULL},         {"", ORVO_MSG_LOAD_NULL},
      {"nope", ORVO_MSG_LOAD_UNKNOWN},       {"kjv ", ORVO_MSG_LOAD_UNKNOWN},
      {"kj", ORVO_MSG_LOAD_UNKNOWN},         {"kjvv", ORVO_MSG_LOAD_UNKNOWN},
      {"k\xc3\xa4v", ORVO_MSG_LOAD_UNKNOWN}, {"de-schlachter", ORVO_MSG_LOAD_UNKNOWN},
  };
  on_fresh_thread([&] {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.id ? c.id : "(null)");
      EXPECT_EQ(bible_load(c.id), -1);
      EXPECT_STREQ(bible_last_error(), c.msg);
      expect_state(0, -1);
    }
    ASSERT_EQ(bible_load("asv"), 0);
    ASSERT_EQ(bible_load("web"), 0);
    // Selecting asv again makes index 0 current while web, at index 1, is the newest. A failure
    // that moved the current version to the newest record or to -1 would then show.
    ASSERT_EQ(bible_load("asv"), 0);
    for (const Case &c : cases) {
      SCOPED_TRACE(c.id ? c.id : "(null)");
      EXPECT_EQ(bible_load(c.id), -1);
      EXPECT_STREQ(bible_last_error(), c.msg);
      expect_state(2, 0);
    }
    // A success, re-selection included, leaves the last message readable.
    EXPECT_EQ(bible_load("web"), 0);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_LOAD_UNKNOWN);
  });
}

TEST(Load, OutOfMemoryAtEveryAllocationLeavesStateAlone) {
  on_fresh_thread([] {
    // Loaded before any allocation is made to fail, so that each failure below has a record and a
    // current version to preserve.
    ASSERT_EQ(bible_load("byz"), 0);
    bool loaded = false;
    for (long n = 0; n < 100 && !loaded; n++) {
      SCOPED_TRACE(n);
      // The first n allocations succeed and the next one fails, so n = 0 fails the very first. The
      // loop ends at the first n that lets the load finish.
      orvo_alloc_fail_after(n);
      int rc = bible_load("weymouth");
      orvo_alloc_fail_after(-1);
      if (rc == 0) {
        loaded = true;
        expect_state(2, 1);
        break;
      }
      EXPECT_STREQ(bible_last_error(), ORVO_MSG_LOAD_OOM);
      expect_state(1, 0);
      // Slot 1 lies just past the count. Its text must still be null, so a failed load leaves no
      // pointer behind in the next free slot.
      EXPECT_EQ(ORVO_LOADED[1].text, nullptr);
    }
    EXPECT_TRUE(loaded);
  });
}

TEST(Load, FullTableStillReselectsLoadedVersions) {
  on_fresh_thread([] {
    ASSERT_EQ(bible_load("kjv"), 0);
    ASSERT_EQ(bible_load("asv"), 0);
    while (ORVO_LOADED_COUNT < ORVO_MAX_LOADED) append_fake_record();
    // The fake records left index 1 current. Moving it to 63 lets the checks tell a kept index
    // from one set by a re-selection.
    ORVO_LAST_VERSION = 63;  // e.g. the last import
    EXPECT_EQ(bible_load("lsg"), -1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_LOAD_FULL);
    expect_state(64, 63);
    EXPECT_EQ(bible_load("ASV"), 0);
    expect_state(64, 1);
    EXPECT_EQ(bible_load("kjv"), 0);
    expect_state(64, 0);
    // The id checks come before the full-table test.
    EXPECT_EQ(bible_load("nope"), -1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_LOAD_UNKNOWN);
    EXPECT_EQ(bible_load(""), -1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_LOAD_NULL);
    expect_state(64, 0);
  });
}

TEST(LoadThread, TablesAreThreadLocal) {
  // Other tests may have loaded versions on this thread, so its state is saved and compared rather
  // than assumed empty.
  const int count = ORVO_LOADED_COUNT, current = ORVO_LAST_VERSION;
  on_fresh_thread([] {
    ASSERT_EQ(bible_load("kjv"), 0);
    // The inner thread runs and ends while the outer one still holds its record, so the outer
    // state is checked after another table has come and gone.
    on_fresh_thread([] {
      expect_state(0, -1);
      EXPECT_EQ(orvo_current_version(), nullptr);
      ASSERT_EQ(bible_load("lsg"), 0);
      expect_state(1, 0);
    });
    expect_state(1, 0);
    EXPECT_EQ(ORVO_LOADED[0].info, &ORVO_BIBLE_VERSIONS[0]);
  });
  expect_state(count, current);
}

TEST(LoadThread, ConcurrentLoadsOfTheSameIdDecodeOwnCopies) {
  constexpr int kThreads = 6;
  const char *ids[] = {"kjv", "cuv", "kjv", "synodal", "kjv", "wlc"};
  std::vector<std::thread> pool;
  // The vectors get their full size before the threads start, and each thread writes only its own
  // element, so no lock is needed.
  std::vector<const char *> texts(kThreads);
  std::vector<int> verses(kThreads), rcs(kThreads);
  std::vector<std::string> first(kThreads);
  // Every thread stays alive until all have loaded: a thread that ends
  // releases its records, and a later thread could get the same address.
  std::latch all_loaded(kThreads);
  for (int i = 0; i < kThreads; i++) {
    pool.emplace_back([&, i] {
      rcs[i] = bible_load(ids[i]);
      if (rcs[i] == 0) {
        const LoadedVersion *v = orvo_current_version();
        texts[i] = v->text;
        verses[i] = v->verse_count;
        // Copies the first verse, up to its NUL, while the record is alive. After the join the
        // pointers in texts are only compared, never followed.
        first[i] = v->text;
      }
      // Outside the if, so a thread whose load failed arrives too; otherwise the others would wait
      // forever.
      all_loaded.arrive_and_wait();
    });
  }
  for (auto &t : pool) t.join();
  for (int i = 0; i < kThreads; i++) EXPECT_EQ(rcs[i], 0) << ids[i];
  EXPECT_NE(texts[0], texts[2]);
  EXPECT_NE(texts[2], texts[4]);
  EXPECT_EQ(verses[0], verses[2]);
  EXPECT_EQ(first[0], first[4]);
}

// ---- verse addressing ------------------------------------------------------

TEST(VerseIndex, EveryTestInOrder) {
  // Two books: 2 chapters (3 and 2 verses), then 1 chapter (4 verses).
  uint16_t numbers[] = {1, 2}, per_book[] = {2, 1};
  uint32_t first[] = {0, 3, 5}, counts[] = {3, 2, 4};
  LoadedVersion v;
  memset(&v, 0, sizeof v);
  v.book_count = 2;
  v.chapter_count = 3;
  v.verse_count = 9;
  // The record borrows these local arrays, so it must not be released or appended to a table.
  v.book_numbers = numbers;
  v.chapters_per_book = per_book;
  v.chapter_first_verse = first;
  v.chapter_verse_count = counts;
  struct Case {
    // The slot is a book's zero-based position, not its number; chapter and verse count from 1.
    int slot, chapter, verse, want;
  } cases[] = {
      {-1, 1, 1, -1}, {2, 1, 1, -1},  {0, 0, 1, -1}, {0, -3, 1, -1}, {0, 3, 1, -1}, {1, 2, 1, -1},
      {0, 1, 0, -1},  {0, 1, -1, -1}, {0, 1, 4, -1}, {0, 2, 3, -1},  {0, 1, 1, 0},  {0, 1, 3, 2},
      {0, 2, 1, 3},   {0, 2, 2, 4},   {1, 1, 1, 5},  {1, 1, 4, 8},
  };
  // For {1, 1, 4}, the two chapters of slot 0 come first, so the chapter index is 2, its first
  // verse is 5, and 5 + 3 gives 8. {0, 3, 1} must not run on into the next book, nor {0, 1, 4}
  // into the next chapter.
  for (const Case &c : cases)
    EXPECT_EQ(orvo_record_verse_index(&v, c.slot, c.chapter, c.verse), c.want)
        << c.slot << " " << c.chapter << ":" << c.verse;
  // A chapter index past chapter_count (per-book counts claiming more than
  // the table holds) is refused rather than read.
  per_book[1] = 2;
  // Here the chapter index is 2 + 1 = 3, equal to chapter_count and one past the end of both
  // chapter arrays.
  EXPECT_EQ(orvo_record_verse_index(&v, 1, 2, 1), -1);
}

TEST(VerseIndex, FirstAndLastVerseOfALoadedVersion) {
  on_fresh_thread([] {
    ASSERT_EQ(bible_load("kjv"), 0);
    const LoadedVersion *v = orvo_current_version();
    EXPECT_EQ(orvo_record_verse_index(v, 0, 1, 1), 0);
    int last = v->book_count - 1;
    int ch = v->chapters_per_book[last];
    int vs = (int)v->chapter_verse_count[v->chapter_count - 1];
    EXPECT_EQ(orvo_record_verse_index(v, last, ch, vs), v->verse_count - 1);
    // One verse past the end of the last chapter would give verse_count itself, which is no verse.
    EXPECT_EQ(orvo_record_verse_index(v, last, ch, vs + 1), -1);
  });
}
