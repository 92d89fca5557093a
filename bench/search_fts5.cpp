// The reader's search language beside SQLite FTS5 over the same verses, in
// one run (built and run by bench/search_fts5.sh, which installs SQLite for
// the benchmark alone; no library links it).
//
//   search_fts5 TEXTS_DIR DB_FILE [REPS]
//
// Reads every verse of the built-in versions' source texts (TEXTS_DIR/<id>.tsv.gz,
// the ids of bible_versions_json), builds the FTS5 database once (unicode61
// with diacritics removed, the index a user would build instead), then for
// each query of the published set measures, warm, the total and the first 20
// hits with their text: FTS5 through prepared statements reused, the reader
// through orvo_reader_search_page over the same versions. It checks that the
// totals agree where the two define words alike, and prints the ratios, the
// memory the reader's index adds and a threaded throughput beside FTS5's.
#include <sqlite3.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <yyjson.h>

#include "orvo_bible.h"
#include "orvo_bible_reader.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

std::vector<std::string> version_ids() {
  std::vector<std::string> ids;
  const char *json = bible_versions_json();
  yyjson_doc *doc = yyjson_read(json, strlen(json), 0);
  size_t i, n;
  yyjson_val *v;
  yyjson_arr_foreach(yyjson_doc_get_root(doc), i, n, v) {
    ids.push_back(yyjson_get_str(yyjson_obj_get(v, "id")));
  }
  yyjson_doc_free(doc);
  return ids;
}

long rss_kb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return atol(line.c_str() + 6);
  return 0;
}

struct Query {
  const char *ours, *fts;
  bool alike;  // both define the words alike: the totals must agree
};

// Single words in five scripts, phrases, OR, NOT, prefix, NEAR.
const Query QUERIES[] = {
    {"faith", "faith", true},
    {"Melchisedec", "Melchisedec", true},
    {"gnade", "gnade", true},
    {"λογος", "λογος", false},  // FTS5 keeps accents on Greek letters (ό)
    {"Иисус", "Иисус", true},
    {"אלהים", "אלהים", false},  // FTS5 keeps Hebrew points
    {"\"love one another\"", "\"love one another\"", true},
    {"\"in the beginning\"", "\"in the beginning\"", true},
    {"love OR charity", "love OR charity", true},
    {"faith -works", "faith NOT works", true},
    {"lov*", "lov*", true},
    {"faith NEAR/5 works", "NEAR(faith works, 5)", true},
    {"神愛世人", "神愛世人", false},  // FTS5 reads a run of Han as one word
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: search_fts5 TEXTS_DIR DB_FILE [REPS]\n");
    return 2;
  }
  const std::string dir = argv[1], db_file = argv[2];
  const int reps = argc > 3 ? atoi(argv[3]) : 20;
  const std::vector<std::string> ids = version_ids();
  std::string all;
  for (const std::string &id : ids) all += (all.empty() ? "" : ",") + id;

  sqlite3 *db = nullptr;
  const bool fresh = fopen(db_file.c_str(), "r") == nullptr;
  if (sqlite3_open(db_file.c_str(), &db) != SQLITE_OK) return 1;
  if (fresh) {
    auto t = Clock::now();
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 "CREATE VIRTUAL TABLE v USING fts5(text, version UNINDEXED, ref UNINDEXED,"
                 " tokenize=\"unicode61 remove_diacritics 2\"); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *ins;
    sqlite3_prepare_v2(db, "INSERT INTO v(text, version, ref) VALUES (?, ?, ?)", -1, &ins, nullptr);
    long verses = 0;
    for (const std::string &id : ids) {
      gzFile f = gzopen((dir + "/" + id + ".tsv.gz").c_str(), "rb");
      if (!f) continue;
      char line[1 << 16];
      while (gzgets(f, line, sizeof line)) {
        char *tab1 = strchr(line, '\t'), *tab2 = tab1 ? strchr(tab1 + 1, '\t') : nullptr;
        char *tab3 = tab2 ? strchr(tab2 + 1, '\t') : nullptr;
        if (!tab3) continue;
        size_t n = strlen(tab3 + 1);
        while (n && (tab3[n] == '\n' || tab3[n] == '\r')) n--;
        std::string ref(line, (size_t)(tab3 - line));
        sqlite3_bind_text(ins, 1, tab3 + 1, (int)n, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, ref.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
        verses++;
      }
      gzclose(f);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT; INSERT INTO v(v) VALUES('optimize');", nullptr, nullptr, nullptr);
    printf("FTS5 database: %ld verses of %zu versions, built in %.1f s\n", verses, ids.size(),
           ms_since(t) / 1000);
  }
  sqlite3_stmt *count, *page;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM v WHERE v MATCH ?", -1, &count, nullptr);
  sqlite3_prepare_v2(db, "SELECT version, ref, text FROM v WHERE v MATCH ? ORDER BY rowid LIMIT 20",
                     -1, &page, nullptr);
  auto fts = [&](const char *q, long *total) {
    sqlite3_bind_text(count, 1, q, -1, SQLITE_STATIC);
    *total = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_reset(count);
    sqlite3_bind_text(page, 1, q, -1, SQLITE_STATIC);
    size_t bytes = 0;
    while (sqlite3_step(page) == SQLITE_ROW) bytes += (size_t)sqlite3_column_bytes(page, 2);
    sqlite3_reset(page);
    return bytes;
  };
  const unsigned LANG = ORVO_READER_QUERY | ORVO_READER_CASE | ORVO_READER_MARKS |
                        ORVO_READER_WHOLE_WORDS;
  auto ours = [&](const char *q, long *total) {
    const int rc = orvo_reader_search_page(q, all.c_str(), nullptr, LANG, 0, 20);
    *total = -1;
    if (rc < 0) return (size_t)0;
    const char *json = orvo_reader_json();
    const char *t = strstr(json, "\"total\":");
    *total = t ? atol(t + 8) : -1;
    return strlen(json);
  };

  // The first language search reads and folds every version and builds its
  // index; what the index adds is measured after a phrase search has built
  // the corpora and folded copies.
  const long rss0 = rss_kb();
  auto t = Clock::now();
  orvo_reader_search("faith", all.c_str(), nullptr, ORVO_READER_CASE | ORVO_READER_MARKS, 1);
  const double first_scan = ms_since(t);
  const long rss1 = rss_kb();
  const unsigned long long used1 = orvo_reader_memory_used();
  t = Clock::now();
  long dummy;
  ours("faith", &dummy);
  const double first_index = ms_since(t);
  const long rss2 = rss_kb();
  const double index_mb = (double)(orvo_reader_memory_used() - used1) / 1e6;
  double text_mb = 0;
  {
    sqlite3_stmt *st;
    sqlite3_prepare_v2(db, "SELECT sum(length(CAST(text AS BLOB))) FROM v", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) text_mb = (double)sqlite3_column_int64(st, 0) / 1e6;
    sqlite3_finalize(st);
  }
  printf("first phrase search (corpora and folded copies): %.0f ms, +%.0f MB\n", first_scan,
         (rss1 - rss0) / 1024.0);
  printf("first language search (the word indexes): %.0f ms, +%.0f MB of memory\n", first_index,
         (rss2 - rss1) / 1024.0);
  printf(
      "the word indexes, positions in: %.1f MB, %.2fx the %.1f MB of verse text (goal <= 0.30x)\n\n",
      index_mb, text_mb > 0 ? index_mb / text_mb : 0.0, text_mb);

  printf("%-26s %9s %9s %10s %10s %7s\n", "query (warm, 39 versions)", "ours", "FTS5", "ours ms",
         "FTS5 ms", "ratio");
  std::vector<double> ratios;
  int disagree = 0;
  for (const Query &q : QUERIES) {
    long a = 0, b = 0;
    ours(q.ours, &a);
    fts(q.fts, &b);
    std::vector<double> to, tf;
    for (int r = 0; r < reps; r++) {
      long x;
      auto s = Clock::now();
      ours(q.ours, &x);
      to.push_back(ms_since(s));
      s = Clock::now();
      fts(q.fts, &x);
      tf.push_back(ms_since(s));
    }
    const double mo = median(to), mf = median(tf);
    ratios.push_back(mo / mf);
    const bool bad = q.alike && a != b;
    disagree += bad;
    printf("%-26s %9ld %9ld %10.3f %10.3f %6.2fx%s\n", q.ours, a, b, mo, mf, mo / mf,
           bad       ? "  TOTALS DIFFER"
           : q.alike ? ""
                     : "  (words defined apart)");
  }
  printf("\nworst ratio %.2fx, median %.2fx (goals: <= 0.5x each, <= 0.1x median)\n",
         *std::max_element(ratios.begin(), ratios.end()), median(ratios));

  // Hostile queries, warm, beside the phrase search's scan of every folded
  // copy for a word that is nowhere (goal: each <= 3 x that scan).
  {
    auto timed = [&](const char *q, unsigned flags) {
      orvo_reader_search_page(q, all.c_str(), nullptr, flags, 0, 20);
      std::vector<double> t;
      for (int r = 0; r < reps; r++) {
        auto s = Clock::now();
        orvo_reader_search_page(q, all.c_str(), nullptr, flags, 0, 20);
        t.push_back(ms_since(s));
      }
      return median(t);
    };
    const double scan = timed("zzqqxxjj", ORVO_READER_CASE | ORVO_READER_MARKS);
    printf("\nhostile (warm, 39 versions) beside a phrase that matches nothing, %.2f ms:\n", scan);
    static const char *const HOSTILE[] = {
        "the NEAR/1000 and", "\"the the the\"", "a*",      "/x*/", "/zzqq/",
        "/qu[ia]ck/",        "/(a+)+$/",        "/^zzqq/", "/./"};
    for (const char *q : HOSTILE) {
      const double ms = timed(q, LANG);
      printf("  %-20s %8.2f ms %6.2fx%s\n", q, ms, ms / scan,
             ms / scan <= 3 ? "" : "  (goal <= 3x)");
    }
    printf("\n");
  }

  // Throughput: 15 threads of the reader beside 15 FTS5 connections, the same
  // mix, for two seconds each.
  const int threads = 15;
  auto run = [&](bool reader_side) {
    std::atomic<long> done{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; i++)
      pool.emplace_back([&, i] {
        sqlite3 *c = nullptr;
        sqlite3_stmt *cnt = nullptr;
        if (!reader_side) {
          sqlite3_open_v2(db_file.c_str(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
          sqlite3_prepare_v2(c, "SELECT count(*) FROM v WHERE v MATCH ?", -1, &cnt, nullptr);
        }
        for (size_t k = (size_t)i; !stop.load(); k++) {
          const Query &q = QUERIES[k % (sizeof QUERIES / sizeof QUERIES[0])];
          if (reader_side) {
            orvo_reader_search_page(q.ours, all.c_str(), nullptr, LANG, 0, 20);
          } else {
            sqlite3_bind_text(cnt, 1, q.fts, -1, SQLITE_STATIC);
            sqlite3_step(cnt);
            sqlite3_reset(cnt);
          }
          done++;
        }
        if (c) {
          sqlite3_finalize(cnt);
          sqlite3_close(c);
        }
      });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    stop = true;
    for (auto &th : pool) th.join();
    return done.load() / 2.0;
  };
  const long rss_before = rss_kb();
  const double ours_qps = run(true);
  const long rss_after = rss_kb();
  const double fts_qps = run(false);
  printf(
      "15 threads, the mix: ours %.0f queries/s, FTS5 (15 connections, totals only) %.0f: "
      "%.2fx (goal >= 5x of 15 processes); memory added by 15 threads %.0f MB\n",
      ours_qps, fts_qps, ours_qps / fts_qps, (rss_after - rss_before) / 1024.0);
  sqlite3_finalize(count);
  sqlite3_finalize(page);
  sqlite3_close(db);
  return disagree ? 1 : 0;
}
