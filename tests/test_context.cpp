// The per-thread context: fresh state, error text rules, thread isolation,
// and the message table against the public header.
#include <gtest/gtest.h>

#include <stdio.h>

#include <set>
#include <string>
#include <thread>

#include "context.h"
#include "messages.h"
#include "test_helpers.h"

// The main thread may carry state from earlier tests, so the starting values are read on a new
// one. The last version starts at -1, which zeroed storage alone would not give.
TEST(Context, FreshThreadReadsEmptyEverywhere) {
  test_helpers::on_fresh_thread([] {
    EXPECT_STREQ(bible_last_error(), "");
    EXPECT_STREQ(orvo_text_last(), "");
    EXPECT_STREQ(bible_chapter_text(), "");
    EXPECT_STREQ(orvo_crossrefs_json(), "");
    EXPECT_EQ(bible_search_count(), 0);
    EXPECT_EQ(ORVO_LAST_VERSION, -1);
    EXPECT_EQ(ORVO_LOADED_COUNT, 0);
  });
}

// sizeof gives these numbers because the buffers are true arrays; turned into pointers, they would
// report the pointer's size.
TEST(Context, BuffersHaveTheirCapacities) {
  EXPECT_EQ(sizeof ORVO_TEXT_BUF, 65536u);
  EXPECT_EQ(sizeof ORVO_CHAPTER_BUF, 262144u);
  EXPECT_EQ(sizeof ORVO_JSON_BUF, 16384u);
  EXPECT_EQ(sizeof ORVO_ERR_BUF, 512u);
  EXPECT_EQ(sizeof ORVO_HITS / sizeof ORVO_HITS[0], 4096u);
  EXPECT_EQ(sizeof ORVO_LOADED / sizeof ORVO_LOADED[0], 64u);
  EXPECT_EQ(sizeof(SearchHit{}.ref), 128u);
}

// 511 bytes and the closing NUL fill the 512-byte buffer: 600 bytes are cut to 511, while a
// message of exactly 511 passes whole.
TEST(Context, SetErrorCutsAt511Bytes) {
  test_helpers::on_fresh_thread([] {
    std::string msg(600, 'x');
    orvo_set_error(msg.c_str());
    EXPECT_EQ(std::string(bible_last_error()), std::string(511, 'x'));
    // A shorter message must end at its own NUL, with no tail of the 511 x's showing.
    orvo_set_error("short");
    EXPECT_STREQ(bible_last_error(), "short");
    orvo_set_error(std::string(511, 'y').c_str());
    EXPECT_EQ(std::string(bible_last_error()), std::string(511, 'y'));
  });
}

// The main thread sets its text first, so a buffer shared between threads would show up in the
// worker's first check.
TEST(Context, ErrorTextBelongsToItsThread) {
  orvo_set_error("main thread message");
  test_helpers::on_fresh_thread([] {
    EXPECT_STREQ(bible_last_error(), "");
    orvo_set_error("worker message");
    EXPECT_STREQ(bible_last_error(), "worker message");
  });
  EXPECT_STREQ(bible_last_error(), "main thread message");
}

TEST(Context, BufferAddressesAreStablePerThreadAndDistinctAcrossThreads) {
  const char *mine = orvo_text_last();
  EXPECT_EQ(mine, orvo_text_last());
  EXPECT_EQ(bible_last_error(), bible_last_error());
  const char *theirs = nullptr;
  // The worker's address is just compared, not read through, since its buffer may end with the
  // thread.
  test_helpers::on_fresh_thread([&] { theirs = orvo_text_last(); });
  EXPECT_NE(mine, theirs);
}

// Every message of the library's table is documented in the public header,
// under the function it names, and fits the error buffer whole.
TEST(Context, EveryMessageIsDocumentedInThePublicHeader) {
  FILE *f = fopen(ORVO_PUBLIC_HEADER, "rb");
  ASSERT_NE(f, nullptr) << ORVO_PUBLIC_HEADER;
  std::string header;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) header.append(buf, n);
  fclose(f);

  const char *const messages[] = {ORVO_MESSAGE_LIST};
  std::set<std::string> distinct;
  for (const char *m : messages) {
    std::string text = m;
    SCOPED_TRACE(text);
    EXPECT_TRUE(distinct.insert(text).second) << "listed twice";
    // Strictly less, because the closing NUL takes one byte of the buffer.
    EXPECT_LT(text.size(), (size_t)ORVO_ERR_BUF_SIZE);
    // The header writes the one non-ASCII character as a C escape.
    std::string documented = text;
    // These are the three UTF-8 bytes of U+2014; in the header's source the same character is six
    // plain ones, a backslash and u2014.
    const std::string dash = "\xE2\x80\x94";
    if (size_t at = documented.find(dash); at != std::string::npos)
      documented.replace(at, dash.size(), "\\u2014");
    // The surrounding quotes keep a message from matching as a mere part of a longer one.
    EXPECT_NE(header.find("\"" + documented + "\""), std::string::npos) << "not in orvo_bible.h";
    // "function: reason", the function one of the header's declarations.
    size_t colon = text.find(": ");
    ASSERT_NE(colon, std::string::npos);
    // The opening parenthesis rules out longer names that start the same way; the blank or star
    // before it covers both value and pointer return types.
    const std::string fn = text.substr(0, colon) + "(";
    EXPECT_TRUE(header.find(" " + fn) != std::string::npos ||
                header.find("*" + fn) != std::string::npos)
        << "no function " << fn;
  }
}
