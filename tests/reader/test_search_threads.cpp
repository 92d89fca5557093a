// orvo_reader_search on many threads at once: each folds its own copies and
// finds what a thread alone finds.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "orvo_bible_reader.h"
#include "yyjson.h"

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

// A query with regular expressions over several versions is evaluated on
// threads of its own: it finds, version by version, what each version
// searched alone finds (the hits in the same order, the same totals).
TEST(ReaderSearchThread, RegexOverSeveralVersionsAsEachAlone) {
  constexpr unsigned LANG = ORVO_READER_QUERY | CASE | MARKS | WHOLE;
  const char *versions[] = {"kjv", "lsg", "synodal", "web", "darby"};
  const char *queries[] = {"/qu[ia]ck/",           "/(a+)+ham$/",     "/./",
                           "/lord\\.?$/ OR faith", "/[0-9]{3}/ -the", "/господ/ OR /dieu/"};
  // The refs of the first 300 hits and the total, from the JSON of a search.
  auto ask = [](const char *q, const char *v, std::vector<std::string> *refs, long *total) {
    ASSERT_GE(orvo_reader_search(q, v, nullptr, LANG, 300), 0) << orvo_reader_last_error();
    yyjson_doc *doc = yyjson_read(orvo_reader_json(), strlen(orvo_reader_json()), 0);
    ASSERT_NE(doc, nullptr);
    yyjson_val *root = yyjson_doc_get_root(doc);
    *total += (long)yyjson_get_sint(yyjson_obj_get(root, "total"));
    size_t i, n;
    yyjson_val *h;
    yyjson_arr_foreach(yyjson_obj_get(root, "hits"), i, n, h) {
      refs->push_back(std::string(yyjson_get_str(yyjson_obj_get(h, "version"))) + " " +
                      yyjson_get_str(yyjson_obj_get(h, "ref")));
    }
    yyjson_doc_free(doc);
  };
  std::thread([&] {
    std::string all;
    for (const char *v : versions) all += std::string(all.empty() ? "" : ",") + v;
    for (const char *q : queries) {
      std::vector<std::string> together, alone;
      long total_together = 0, total_alone = 0;
      ask(q, all.c_str(), &together, &total_together);
      for (const char *v : versions) ask(q, v, &alone, &total_alone);
      if (alone.size() > 300) alone.resize(300);
      EXPECT_EQ(total_together, total_alone) << q;
      EXPECT_EQ(together, alone) << q;
    }
  }).join();
}

}  // namespace
