// Threads: each thread its own versions, result and error text.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "orvo_bible.h"
#include "orvo_bible_reader.h"

namespace {

// Runs the reader on several threads at once and checks that none sees another's versions, result
// or error text. The first test repeats one job per thread and compares after the join; the second
// starts many short threads, so that state is built and released over and over. In the first, a
// thread writes to its own index of vectors sized beforehand, so no lock is needed.
TEST(ReaderThreads, EachThreadItsOwnResult) {
  struct Job {
    const char *versions, *passage, *start;
  } jobs[] = {
      {"kjv", "John 3:16", "For God so loved"},
      {"lsg", "Jean 3:16", "Car Dieu a tant aimé le monde"},
      {"synodal", "Инн 3:16", nullptr},  // unknown book: an error of its own
      {"luther", "John 3:16", "Also hat Gott die Welt geliebt"},
      {"el_greek", "John 1:1", nullptr},
      {"cuv", "John 1:1", nullptr},
  };
  const int N = sizeof jobs / sizeof jobs[0];
  std::vector<std::string> json(N), err(N);
  std::vector<int> rc(N);
  std::vector<std::thread> threads;
  for (int i = 0; i < N; i++)
    threads.emplace_back([&, i] {
      // Repeating the job gives the threads time to overlap, so that state shared by mistake has
      // many chances to show.
      for (int k = 0; k < 50; k++) {
        rc[i] = orvo_reader_passage(jobs[i].versions, jobs[i].passage);
        json[i] = orvo_reader_json();
        err[i] = orvo_reader_last_error();
      }
    });
  for (auto &t : threads) t.join();
  for (int i = 0; i < N; i++) {
    // Jobs 2, 4 and 5 have no start text and are checked by index below: 2 is the refusal, 4 the
    // Greek text, 5 the Chinese one.
    if (jobs[i].start) {
      EXPECT_EQ(rc[i], 0) << err[i];
      EXPECT_NE(json[i].find(jobs[i].start), std::string::npos) << json[i];
    }
  }
  EXPECT_EQ(rc[2], -1);
  EXPECT_EQ(err[2], "orvo_reader_passage: unknown book \"Инн\" at position 1");
  EXPECT_NE(json[4].find("\"versions\":[\"el_greek\"]"), std::string::npos);
  EXPECT_NE(json[4].find("Εν αρχη ητο ο Λογος"), std::string::npos) << json[4];
  EXPECT_NE(json[5].find("太初有道"), std::string::npos) << json[5];
}

TEST(ReaderThreads, ManyShortThreadsReleaseTheirState) {
  // each thread loads, reads and ends; its shapes, rows and result go with
  // it (the sanitizer builds check nothing leaks)
  for (int round = 0; round < 20; round++) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; i++)
      threads.emplace_back([i] {
        const char *v = i % 2 ? "kjv,web" : "asv";
        EXPECT_EQ(orvo_reader_passage(v, "Ps 23; John 3:16-18"), 0) << orvo_reader_last_error();
        EXPECT_EQ(orvo_reader_books("asv"), 0);
      });
    for (auto &t : threads) t.join();
  }
}

}  // namespace
