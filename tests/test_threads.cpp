// Threads under load. Sixteen threads load shared and private versions,
// import small files, look up, search and read hits in a random order, and
// every answer must equal the one a lone thread computed beforehand. Then a
// thousand short-lived threads each load a version and must leave nothing
// behind when they end. Built as its own program so that the thread
// sanitizer build runs these and nothing else.
#include <gtest/gtest.h>

#include <malloc.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "context.h"
#include "crossrefs.h"
#include "test_helpers.h"
#include "messages.h"

#if defined(__SANITIZE_THREAD__)
#define ORVO_TSAN 1
#elif defined(__SANITIZE_ADDRESS__)
#define ORVO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVO_TSAN 1
#elif __has_feature(address_sanitizer)
#define ORVO_ASAN 1
#endif
#endif
#ifdef ORVO_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// ---- what is asked ----------------------------------------------------------

const char *const kShared[] = {"byz", "weymouth"};
const char *const kOwn[] = {"kjv", "lsg", "cuv", "web", "synodal", "ubsgreek", "wlc", "svd"};

const char *const kRefs[] = {"John 3:16",   "Genesis 1:1", "Gen 1:2",          "Matthew 5:3",
                             "Ps 23",       "Jude 1",      "Tobit 1:1",        "John 99:1",
                             "Foo 1:1",     "Genesis 1",   "Revelation 22:21", "John3:16",
                             "Genesis 1:4", "Mark 16:20",  "Romans 8:28"};

struct TextCase {
  const char *book;
  int chapter, verse;
};
const TextCase kTexts[] = {{"John", 11, 35},     {"gen", 1, 3},  {"Acts", 2, 1},
                           {"Psalms", 119, 105}, {"Nope", 1, 1}, {"Genesis", 1, 2}};

struct ChapterCase {
  const char *book;
  int chapter;
};
const ChapterCase kChapters[] = {{"Jude", 1}, {"Genesis", 1}, {"Philemon", 1}, {"Mark", 99}};

// Queries with few enough hits that no table of this test reaches 4,096.
const char *const kQueries[] = {"lamp",  "IN THE BEGINNING",    "wept", "λογος", "耶穌",
                                "Слово", "nothing matches this"};

const char *const kXrefs[] = {"John 3:16", "Jn 3:16", "Genesis 1:3", "Nope 1:1"};

// Import files, written once for the whole program.
const char *const kImportTexts[] = {
    "In the beginning\n\n  and the earth  \n",
    "gen 1 1\tIn the beginning was the lamp\r\ngen 1 2\tJesus wept\r\n",
    "01O\t1\t1 First light\n01O\t1\t2 Second light\nplain line without tab\n",
    "Only line, no final line feed",
};
constexpr int kImports = sizeof kImportTexts / sizeof kImportTexts[0];

std::vector<std::string> &import_paths() {
  static std::vector<std::string> paths;
  return paths;
}

void write_imports() {
  if (!import_paths().empty()) return;
  for (const char *text : kImportTexts) {
    char tmpl[] = "/tmp/orvo_threads_XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text, strlen(text)), (ssize_t)strlen(text));
    close(fd);
    import_paths().push_back(tmpl);
  }
  atexit([] {
    for (const std::string &p : import_paths()) unlink(p.c_str());
  });
}

// ---- answers of a lone thread -----------------------------------------------

struct Answer {
  int status;
  std::string text;  // the result, or the message after a failure
};

using test_helpers::Hit;

// Every answer that depends on the current version, and the hits that the
// version gives alone for each query.
struct VersionAnswers {
  std::vector<Answer> lookups, texts, chapters;
  std::vector<std::vector<Hit>> hits;
};

Answer lookup_answer(const char *ref) {
  int r = bible_lookup(ref);
  return {r, r == 0 ? orvo_text_last() : bible_last_error()};
}

Answer text_answer(const TextCase &c) {
  const char *t = bible_text(c.book, c.chapter, c.verse);
  bool found = t == ORVO_TEXT_BUF;  // a failure returns the constant empty string
  return {found ? 0 : -1, found ? t : bible_last_error()};
}

Answer chapter_answer(const ChapterCase &c) {
  int r = bible_chapter(c.book, c.chapter);
  return {r, r == 0 ? bible_chapter_text() : bible_last_error()};
}

// key: a built-in id, "import:<n>", or "" for no version at all.
VersionAnswers compute_answers(const std::string &key) {
  VersionAnswers a;
  test_helpers::on_fresh_thread([&] {
    if (key.rfind("import:", 0) == 0) {
      EXPECT_EQ(bible_import_file(import_paths()[std::stoi(key.substr(7))].c_str()), 0) << key;
    } else if (!key.empty()) {
      EXPECT_EQ(bible_load(key.c_str()), 0) << key;
    }
    for (const char *ref : kRefs) a.lookups.push_back(lookup_answer(ref));
    for (const TextCase &c : kTexts) a.texts.push_back(text_answer(c));
    for (const ChapterCase &c : kChapters) a.chapters.push_back(chapter_answer(c));
    for (const char *q : kQueries) {
      bible_search(q);
      a.hits.push_back(test_helpers::copy_hits());
    }
  });
  return a;
}

struct World {
  std::map<std::string, VersionAnswers> versions;
  std::vector<Answer> xrefs;
  std::string listing;
};

const World &world() {
  static World cached = [] {
    World w;
    write_imports();
    w.versions[""] = compute_answers("");
    for (const char *id : kShared) w.versions[id] = compute_answers(id);
    for (const char *id : kOwn) w.versions[id] = compute_answers(id);
    for (int i = 0; i < kImports; i++) {
      std::string key = "import:" + std::to_string(i);
      w.versions[key] = compute_answers(key);
    }
    test_helpers::on_fresh_thread([&] {
      for (const char *ref : kXrefs) {
        int r = bible_crossrefs(ref);
        w.xrefs.push_back({r, r == 0 ? orvo_crossrefs_json() : bible_last_error()});
      }
      w.listing = bible_versions_json();
    });
    return w;
  }();
  return cached;
}

// ---- the stress test --------------------------------------------------------

struct Worker {
  int index;
  long iterations = 0;
  int failures = 0;  // answers that differ; reported once, at the end
  std::string first_failure;

  void fail(const std::string &what) {
    if (failures++ == 0) first_failure = what;
  }
  void check(bool ok, const std::string &what) {
    if (!ok) fail(what);
  }
  void check(const Answer &got, const Answer &want, const std::string &what) {
    check(got.status == want.status && got.text == want.text,
          what + ": got " + std::to_string(got.status) + " '" + got.text.substr(0, 80) + "'");
  }

  // Runs at least min_iterations steps, then on until the deadline, never
  // more than max_iterations.
  void run(const World &w, std::chrono::steady_clock::time_point deadline, long min_iterations,
           long max_iterations) {
    std::mt19937 rng(1234u + (unsigned)index);
    std::vector<std::string> table;  // keys of the thread's records, in order
    std::string current;             // key of the current record
    int current_index = -1;          // and its index in the table
    std::vector<Hit> last_hits;      // what the last search must have left
    int imports = 0;
    std::vector<std::string> ids = {kShared[0], kShared[1], kOwn[index % 8]};

    auto pick = [&](size_t n) { return (size_t)(rng() % n); };
    while (iterations < max_iterations &&
           (iterations < min_iterations || std::chrono::steady_clock::now() < deadline)) {
      iterations++;
      const VersionAnswers &cur = w.versions.at(current);
      switch (pick(10)) {
        case 0: {  // load, or re-select
          const std::string &id = ids[pick(ids.size())];
          check(bible_load(id.c_str()) == 0, "load " + id);
          current_index = -1;
          for (size_t i = 0; i < table.size(); i++)
            if (table[i] == id) current_index = (int)i;
          if (current_index < 0) {
            table.push_back(id);
            current_index = (int)table.size() - 1;
          }
          check(ORVO_LAST_VERSION == current_index, "current after load " + id);
          check(ORVO_LOADED_COUNT == (int)table.size(), "count after load");
          current = id;
          break;
        }
        case 1: {  // import, while the table has room for the loads to come
          if (imports >= 40) break;
          int i = (int)pick(kImports);
          check(bible_import_file(import_paths()[i].c_str()) == 0, "import");
          imports++;
          current = "import:" + std::to_string(i);
          table.push_back(current);
          current_index = (int)table.size() - 1;
          check(ORVO_LAST_VERSION == current_index, "current after import");
          break;
        }
        case 2: {
          size_t i = pick(std::size(kRefs));
          check(lookup_answer(kRefs[i]), cur.lookups[i], std::string("lookup ") + kRefs[i]);
          break;
        }
        case 3: {
          size_t i = pick(std::size(kTexts));
          check(text_answer(kTexts[i]), cur.texts[i], std::string("text ") + kTexts[i].book);
          break;
        }
        case 4: {
          size_t i = pick(std::size(kChapters));
          check(chapter_answer(kChapters[i]), cur.chapters[i],
                std::string("chapter ") + kChapters[i].book);
          break;
        }
        case 5: {  // search: the hits of each record, in table order
          size_t q = pick(std::size(kQueries));
          std::vector<Hit> want;
          for (const std::string &key : table) {
            const std::vector<Hit> &h = w.versions.at(key).hits[q];
            want.insert(want.end(), h.begin(), h.end());
          }
          int r = bible_search(kQueries[q]);
          check(r == (want.empty() ? 1 : 0), std::string("search status ") + kQueries[q]);
          last_hits = test_helpers::copy_hits();
          check(last_hits.size() == want.size(), std::string("hit count ") + kQueries[q]);
          for (size_t i = 0; i < last_hits.size() && i < want.size(); i++) {
            const Hit &g = last_hits[i], &e = want[i];
            check(g.ref == e.ref && g.version == e.version && g.text == e.text &&
                      g.snippet == e.snippet,
                  "hit " + std::to_string(i) + " of " + kQueries[q] + ": " + g.ref);
          }
          break;
        }
        case 6: {  // the last hits survive whatever came since
          int n = bible_search_count();
          check(n == (int)last_hits.size(), "count kept");
          if (n > 0 && n == (int)last_hits.size()) {
            int i = (int)pick((size_t)n);
            check(last_hits[i].text == bible_search_field(i, "text") &&
                      last_hits[i].ref == bible_search_field(i, "ref"),
                  "hit kept");
          }
          check(std::string(bible_search_field(n, "ref")).empty() &&
                    std::string(bible_last_error()) == ORVO_MSG_FIELD_INDEX,
                "field out of range");
          break;
        }
        case 7: {
          size_t i = pick(std::size(kXrefs));
          int r = bible_crossrefs(kXrefs[i]);
          check({r, r == 0 ? orvo_crossrefs_json() : bible_last_error()}, w.xrefs[i],
                std::string("crossrefs ") + kXrefs[i]);
          break;
        }
        case 8: check(w.listing == bible_versions_json(), "listing"); break;
        default: {  // failures leave the current version alone
          check(bible_load("no-such-version") == -1 &&
                    std::string(bible_last_error()) == ORVO_MSG_LOAD_UNKNOWN,
                "unknown version");
          check(bible_import_file("/nonexistent/orvo/file") == -1, "missing file");
          check(ORVO_LAST_VERSION == current_index && ORVO_LOADED_COUNT == (int)table.size(),
                "table after failures");
          break;
        }
      }
    }
  }
};

TEST(ThreadStress, SixteenThreadsAgreeWithALoneThread) {
  const World &w = world();
#ifdef ORVO_TSAN
  // The thread sanitizer is slow: a fixed amount of work keeps it bounded.
  const auto deadline = std::chrono::steady_clock::time_point::max();
  const long min_iterations = 150, max_iterations = 150;
#else
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  const long min_iterations = 150, max_iterations = 1000000;
#endif
  std::vector<Worker> workers(16);
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; i++) {
    workers[i].index = i;
    threads.emplace_back([&, i] { workers[i].run(w, deadline, min_iterations, max_iterations); });
  }
  for (std::thread &t : threads) t.join();
  long total = 0;
  for (const Worker &k : workers) {
    EXPECT_EQ(k.failures, 0) << "thread " << k.index << ": " << k.first_failure;
    total += k.iterations;
  }
  RecordProperty("iterations", (int)total);
}

// ---- short-lived threads ----------------------------------------------------

void short_life(int i) {
  // Alternate the two smallest versions; every thread also holds hits and,
  // now and then, an import's scratch.
  if (bible_load(i % 2 ? "byz" : "weymouth") != 0) abort();
  if (bible_search(i % 2 ? "λογος" : "lamp") != 0) abort();
  if (i % 10 == 0 && bible_import_file(import_paths()[i % kImports].c_str()) != 0) abort();
}

TEST(ThreadLifetime, ThousandShortLivedThreadsReleaseEverything) {
  write_imports();
#ifdef ORVO_TSAN
  const int kThreads = 200;
#else
  const int kThreads = 1000;
#endif
  const int kAtOnce = 8;
#if !defined(ORVO_ASAN) && !defined(ORVO_TSAN)
  // Warm up the allocator's per-thread arenas before measuring.
  for (int i = 0; i < kAtOnce; i++) std::thread(short_life, i).join();
  const size_t in_use_before = mallinfo2().uordblks;
#endif
  for (int done = 0; done < kThreads; done += kAtOnce) {
    std::vector<std::thread> batch;
    for (int i = done; i < done + kAtOnce && i < kThreads; i++) batch.emplace_back(short_life, i);
    for (std::thread &t : batch) t.join();
  }
#ifdef ORVO_ASAN
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#elif !defined(ORVO_TSAN)
  // One thread's version alone is over a megabyte; a thousand kept would be
  // more than a gigabyte.
  const size_t in_use_after = mallinfo2().uordblks;
  EXPECT_LT(in_use_after, in_use_before + (size_t)4 * 1024 * 1024)
      << "before " << in_use_before << ", after " << in_use_after;
#endif
}

}  // namespace

// ---- the library used while a thread ends ---------------------------------

namespace {

// A host's thread-specific-data destructor that loads and searches while its
// thread ends. Its key is made after the library's, so it runs after the
// library has released the thread's state.
pthread_key_t host_key;

void host_key_destructor(void *) {
  if (bible_load("weymouth") != 0 || bible_search("lamp") != 0) abort();
}

// A host's thread_local object whose destructor uses the library; these run
// before any thread-specific-data destructor.
struct HostLocal {
  bool used = false;
  ~HostLocal() {
    if (used && bible_load("byz") != 0) abort();
  }
};
thread_local HostLocal host_local;

}  // namespace

TEST(ThreadExit, VersionsLoadedByAHostsExitDestructorsAreReleased) {
  // The library's key exists before the host's.
  test_helpers::on_fresh_thread([] { ASSERT_NE(bible_versions_json()[0], '\0'); });
  ASSERT_EQ(pthread_key_create(&host_key, host_key_destructor), 0);
  const long states_before = orvo_test_live_states();
  for (int round = 0; round < 3; round++) {
    std::thread([] {
      ASSERT_EQ(bible_load("byz"), 0);
      pthread_setspecific(host_key, &host_key);  // any non-null value
      host_local.used = true;
    }).join();
    EXPECT_EQ(orvo_test_live_states(), states_before) << "round " << round;
  }
  pthread_key_delete(host_key);
#ifdef ORVO_ASAN
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

// ---- many threads alive at once ---------------------------------------------

namespace {

struct Crowd {
  pthread_barrier_t started, checked;
  std::atomic<int> failures{0};
};

struct CrowdMember {
  Crowd *crowd;
  int row;  // the cross-reference entry this thread asks for
};

void *crowd_member(void *arg) {
  const CrowdMember *m = static_cast<const CrowdMember *>(arg);
  Crowd *c = m->crowd;
  const int row = m->row;
  // Each thread asks for its own cross-references, waits until every thread
  // holds its state and its answer, then checks that its answer is intact.
  const bool ok = bible_crossrefs(ORVO_BIBLE_XREFS[row].key) == 0;
  pthread_barrier_wait(&c->started);
  if (!ok || strcmp(orvo_crossrefs_json(), ORVO_BIBLE_XREFS[row].list) != 0 ||
      bible_lookup("John 3:16") != -1 || bible_search("so loved") != 1)
    c->failures++;
  pthread_barrier_wait(&c->checked);
  return nullptr;
}

}  // namespace

TEST(ThreadCrowd, FourThousandThreadsAliveAtOnce) {
#ifdef ORVO_TSAN
  const int kThreads = 400;
#else
  const int kThreads = 4000;
#endif
  Crowd crowd;
  pthread_barrier_init(&crowd.started, nullptr, kThreads + 1);
  pthread_barrier_init(&crowd.checked, nullptr, kThreads + 1);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  const long states_before = orvo_test_live_states();
  std::vector<pthread_t> threads((size_t)kThreads);
  std::vector<CrowdMember> members((size_t)kThreads);
  for (int i = 0; i < kThreads; i++) {
    members[(size_t)i] = {&crowd, i % ORVO_BIBLE_XREF_COUNT};
    ASSERT_EQ(pthread_create(&threads[(size_t)i], &attr, crowd_member, &members[(size_t)i]), 0);
  }
  pthread_barrier_wait(&crowd.started);
  EXPECT_EQ(orvo_test_live_states(), states_before + kThreads);  // every state alive
  pthread_barrier_wait(&crowd.checked);
  for (pthread_t t : threads) pthread_join(t, nullptr);
  EXPECT_EQ(crowd.failures.load(), 0);
  EXPECT_EQ(orvo_test_live_states(), states_before);
  pthread_barrier_destroy(&crowd.started);
  pthread_barrier_destroy(&crowd.checked);
}
