// orvo_reader_search on many threads at once: each folds its own copies and
// finds what a thread alone finds.
#include <gtest/gtest.h>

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

}  // namespace
