// The per-thread context: fresh state, error text rules, thread isolation.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "orvo_bible_internal.h"

// Runs on a new thread because the test runner's own thread may hold state from earlier tests.
// EXPECT_STREQ against "" also fails on a null pointer, so each getter must return a real empty
// string.
TEST(Frame, FreshThreadReadsEmptyEverywhere) {
  std::thread([] {
    EXPECT_STREQ(bible_last_error(), "");
    EXPECT_STREQ(orvo_text_last(), "");
    EXPECT_STREQ(bible_chapter_text(), "");
    EXPECT_STREQ(orvo_crossrefs_json(), "");
    EXPECT_EQ(bible_search_count(), 0);
    // The index of the first loaded record is 0, so -1 marks that none is current.
    EXPECT_EQ(ORVO_LAST_VERSION, -1);
    EXPECT_EQ(ORVO_LOADED_COUNT, 0);
    EXPECT_EQ(ORVO_IMP_BUF, nullptr);
  }).join();
}

TEST(Frame, BuffersHaveTheirCapacities) {
  EXPECT_EQ(sizeof ORVO_TEXT_BUF, 65536u);
  EXPECT_EQ(sizeof ORVO_CHAPTER_BUF, 262144u);
  EXPECT_EQ(sizeof ORVO_JSON_BUF, 16384u);
  EXPECT_EQ(sizeof ORVO_ERR_BUF, 512u);
  EXPECT_EQ(sizeof ORVO_HITS / sizeof ORVO_HITS[0], 4096u);
  EXPECT_EQ(sizeof ORVO_LOADED / sizeof ORVO_LOADED[0], 64u);
  EXPECT_EQ(sizeof(SearchHit{}.ref), 128u);
}

TEST(Frame, SetErrorCutsAt511Bytes) {
  std::thread([] {
    // 600 bytes overrun the 512-byte buffer: 511 are kept and the last holds the NUL.
    std::string msg(600, 'x');
    orvo_bible_set_error(msg.c_str());
    EXPECT_EQ(std::string(bible_last_error()), std::string(511, 'x'));
    // A shorter message must end at its own NUL, with no x left showing from the longer one.
    orvo_bible_set_error("short");
    EXPECT_STREQ(bible_last_error(), "short");
    // Exactly 511 bytes is the longest text that fits uncut.
    orvo_bible_set_error(std::string(511, 'y').c_str());
    EXPECT_EQ(std::string(bible_last_error()), std::string(511, 'y'));
  }).join();
}

TEST(Frame, ErrorTextBelongsToItsThread) {
  orvo_bible_set_error("main thread message");
  std::thread([] {
    EXPECT_STREQ(bible_last_error(), "");
    orvo_bible_set_error("worker message");
    EXPECT_STREQ(bible_last_error(), "worker message");
  }).join();
  // Read after the join, so the worker's write would show here if the threads shared one buffer.
  EXPECT_STREQ(bible_last_error(), "main thread message");
}

TEST(Frame, BufferAddressesAreStablePerThreadAndDistinctAcrossThreads) {
  const char *mine = orvo_text_last();
  EXPECT_EQ(mine, orvo_text_last());
  // EXPECT_EQ on char pointers compares addresses, not text.
  EXPECT_EQ(bible_last_error(), bible_last_error());
  const char *theirs = nullptr;
  std::thread([&] { theirs = orvo_text_last(); }).join();
  EXPECT_NE(mine, theirs);
}
