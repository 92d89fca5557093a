// Threads and the word tables' indexes built once per process: threads
// arriving together at the first word study, lemma lookup and morph: term
// each get the answer one thread alone gets.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "door.h"
#include "field_terms.h"
#include "orvo_bible_reader.h"
#include "reader_context.h"

namespace {

// Joins every answer, or its error text, into one string, so a difference at any step shows in a
// single comparison.
std::string work() {
  std::string out;
  int rc = orvo_reader_word_study("G2316", "RP2018", nullptr, 3);
  out += rc == 0 ? orvo_reader_json() : orvo_reader_last_error();
  rc = orvo_reader_strongs("αγαπαω");
  out += rc == 0 ? orvo_reader_json() : orvo_reader_last_error();
  rc = orvo_reader_words("kjv", "Gen 1:1; John 1:1");
  out += rc == 0 ? orvo_reader_json() : orvo_reader_last_error();
  ReaderVersionSet set;
  if (reader_open_versions("test", "byz", &set) == 0) {
    U32List verses{};
    static const char VALUE[] = "H430";
    if (reader_field_verses("test", "strongs", 7, VALUE, sizeof VALUE - 1, set.v[0], &verses) == 0)
      out += std::to_string(verses.count);
    reader_free(verses.items);
    // Cleared after the release, so the second reader_free cannot get the old pointer if the next
    // search fails.
    verses = U32List{};
    if (reader_field_verses("test", "lemma", 5, "ἀγαπάω", strlen("ἀγαπάω"), set.v[0], &verses) == 0)
      out.append(" ").append(std::to_string(verses.count));
    reader_free(verses.items);
  }
  return out;
}

TEST(WordsThreads, ThreadsArrivingTogetherGetOneIndex) {
  // Given its full size before any thread starts, since each thread writes to its own element by
  // reference and the vector must not move them.
  std::vector<std::string> out(12);
  std::vector<std::thread> threads;
  for (std::string &o : out) threads.emplace_back([&o] { o = work(); });
  for (std::thread &t : threads) t.join();
  std::string alone;
  // Runs in a thread of its own, like the others, but only after they have all ended.
  std::thread([&alone] { alone = work(); }).join();
  // Makes sure the common answer is a real result, as equal error texts would also compare equal.
  EXPECT_NE(alone.find("\"verse_count\":"), std::string::npos) << alone.substr(0, 200);
  for (const std::string &o : out) EXPECT_EQ(o, alone);
}

}  // namespace
