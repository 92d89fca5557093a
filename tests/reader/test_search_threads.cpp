// orvo_reader_search on many threads at once: each folds its own copies and
// finds what a thread alone finds.
#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "orvo_bible_reader.h"

namespace {

constexpr unsigned CASE = ORVO_READER_CASE, MARKS = ORVO_READER_MARKS, ALL = ORVO_READER_ALL_WORDS,
                   WHOLE = ORVO_READER_WHOLE_WORDS;

TEST(ReaderSearchThread, ThreadsSearchAtOnceAndAgree) {
  struct Job {
    const char *query, *versions;
    unsigned flags;
  } jobs[] = {{"λογος", "byz", CASE | MARKS},
              {"בראשית", "wlc", MARKS},
              {"Бог", "synodal", CASE | WHOLE},
              {"世人", "cuv", 0},
              {"eternel dieu", "lsg", CASE | MARKS | ALL},
              {"chúa", "vi_vietnamese", CASE}};
  std::vector<std::string> alone;
  for (const Job &j : jobs) {
    std::string json;
    std::thread t([&] {
      ASSERT_EQ(orvo_reader_search(j.query, j.versions, nullptr, j.flags, 50), 0);
      json = orvo_reader_json();
    });
    t.join();
    alone.push_back(json);
  }
  std::vector<std::thread> threads;
  std::vector<std::string> got(2 * std::size(jobs));
  for (size_t i = 0; i < got.size(); i++) {
    threads.emplace_back([&, i] {
      const Job &j = jobs[i % std::size(jobs)];
      for (int round = 0; round < 3; round++) {  // the first folds, the others reuse
        if (orvo_reader_search(j.query, j.versions, nullptr, j.flags, 50) != 0) return;
        got[i] = orvo_reader_json();
      }
    });
  }
  for (std::thread &t : threads) t.join();
  for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i], alone[i % std::size(jobs)]) << i;
}

// The search language on many threads while the word indexes are first
// built: every thread starts at once on versions no search has indexed yet,
// and each answer equals the one a thread alone gets afterwards.
TEST(ReaderSearchThread, QueriesWhileTheIndexIsFirstBuilt) {
  constexpr unsigned LANG = ORVO_READER_QUERY | CASE | MARKS | WHOLE;
  const char *queries[] = {"\"ο λογος\" OR θεος*", "אלהים -ארץ", "Liebe NEAR/3 Gott", "/하나님/",
                           "(love OR charity) -hate"};
  const char *versions = "el_greek,bhs,luther,kr,asv";
  std::vector<std::thread> threads;
  std::vector<std::string> got(3 * std::size(queries));
  std::atomic<int> ready{0};
  for (size_t i = 0; i < got.size(); i++) {
    threads.emplace_back([&, i] {
      ready++;
      while (ready.load() < (int)got.size()) std::this_thread::yield();
      if (orvo_reader_search(queries[i % std::size(queries)], versions, nullptr, LANG, 30) == 0)
        got[i] = orvo_reader_json();
    });
  }
  for (std::thread &t : threads) t.join();
  for (size_t i = 0; i < got.size(); i++) {
    std::string alone;
    std::thread t([&] {
      ASSERT_EQ(orvo_reader_search(queries[i % std::size(queries)], versions, nullptr, LANG, 30),
                0);
      alone = orvo_reader_json();
    });
    t.join();
    EXPECT_EQ(got[i], alone) << queries[i % std::size(queries)];
  }
}

}  // namespace
