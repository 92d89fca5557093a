// Threads and the process's corpora: each built once, read by all.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "door.h"
#include "folded.h"
#include "orvo_bible_reader.h"

namespace {

// Threads that read and search the same versions at once build each corpus
// and each folded copy once, and all read the same.
TEST(ReaderDoorThreads, OneCorpusAndOneFoldedCopyForAllThreads) {
  auto work = [](std::string *out) {
    int rc = orvo_reader_search("ἀγάπη", "byz,ubsgreek", nullptr,
                                ORVO_READER_CASE | ORVO_READER_MARKS, 3);
    *out = rc == 0 ? orvo_reader_json() : orvo_reader_last_error();
    rc = orvo_reader_passage("byz,kjv", "John 3:16");
    *out += rc == 0 ? orvo_reader_json() : orvo_reader_last_error();
  };
  int corpora_before = 0;
  reader_corpus_usage(&corpora_before);
  size_t copy_before = 0, source_bytes = 0;
  folded_usage(&copy_before, &source_bytes);
  std::string first;
  std::thread(work, &first).join();
  int corpora = 0;
  const size_t corpus_bytes = reader_corpus_usage(&corpora);
  size_t copy_bytes = 0;
  folded_usage(&copy_bytes, &source_bytes);
  // The first thread builds what no earlier test of this process has built
  // (all three versions when the test runs alone), and nothing twice.
  EXPECT_GE(corpora - corpora_before, 0);
  EXPECT_LE(corpora - corpora_before, 3);
  if (corpora - corpora_before == 3) {
    EXPECT_GT(copy_bytes, copy_before);
  }

  std::vector<std::string> out(12);
  std::vector<std::thread> threads;
  for (std::string &o : out) threads.emplace_back(work, &o);
  for (std::thread &t : threads) t.join();
  for (const std::string &o : out) EXPECT_EQ(o, first);

  int corpora_after = 0;
  EXPECT_EQ(reader_corpus_usage(&corpora_after), corpus_bytes);
  EXPECT_EQ(corpora_after, corpora);
  size_t copy_after = 0;
  folded_usage(&copy_after, &source_bytes);
  EXPECT_EQ(copy_after, copy_bytes);
}

// The first use of a version by many threads at once: one builds, the
// others wait for it and read the same.
TEST(ReaderDoorThreads, ThreadsArrivingTogetherWaitForOneBuild) {
  int before = 0;
  reader_corpus_usage(&before);
  std::vector<std::string> out(10);
  std::vector<std::thread> threads;
  for (std::string &o : out)
    threads.emplace_back([&o] {
      o = orvo_reader_passage("vulgate", "Gen 1:1-3") == 0 ? orvo_reader_json()
                                                           : orvo_reader_last_error();
    });
  for (std::thread &t : threads) t.join();
  EXPECT_NE(out[0].find("In principio"), std::string::npos) << out[0];
  for (const std::string &o : out) EXPECT_EQ(o, out[0]);
  int corpora = 0;
  reader_corpus_usage(&corpora);
  EXPECT_EQ(corpora - before, 1);
}

// A call naming several unread versions reads their corpora at once on
// threads of its own, also while other threads ask for the same: each
// corpus is read once, every thread reads the same, and an unknown id in
// the list is still the call's error (its neighbours read all the same).
TEST(ReaderDoorThreads, ManyUnreadVersionsInOneCall) {
  const char *list = "wlc, cuv,lsg ,synodal,cuv,byz";
  int before = 0;
  reader_corpus_usage(&before);
  std::vector<std::string> out(8);
  std::vector<std::thread> threads;
  for (std::string &o : out)
    threads.emplace_back([&o, list] {
      o = orvo_reader_passage(list, "Gen 1:1") == 0 ? orvo_reader_json() : orvo_reader_last_error();
    });
  for (std::thread &t : threads) t.join();
  for (const std::string &o : out) EXPECT_EQ(o, out[0]);
  for (const char *id : {"\"wlc\"", "\"cuv\"", "\"lsg\"", "\"synodal\"", "\"byz\""})
    EXPECT_NE(out[0].find(id), std::string::npos) << id << " in " << out[0];
  int corpora = 0;
  reader_corpus_usage(&corpora);
  EXPECT_LE(corpora - before, 5);
  EXPECT_GE(corpora - before, 0);

  std::string err;
  std::thread([&] {
    EXPECT_EQ(orvo_reader_passage("vulgate,nosuch,asv", "Gen 1:1"), -1);
    EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_UNKNOWN_VERSION);
    err = orvo_reader_last_error();
    EXPECT_EQ(orvo_reader_passage("asv,vulgate", "Gen 1:1"), 0) << orvo_reader_last_error();
  }).join();
  EXPECT_NE(err.find("nosuch"), std::string::npos) << err;
}

}  // namespace
