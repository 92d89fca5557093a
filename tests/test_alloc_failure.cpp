// Exhausted memory: every call that allocates is run again and again with
// its first, second, ... n-th allocation failing, until a run needs no more
// allocations than it was allowed. Each failing run must give the call's
// documented failure (or, where a failure is absorbed, its normal answer),
// leave the loaded-version table, the current version and the hits as they
// were, and hold no memory that the thread does not release at its end
// (LeakSanitizer checks this in the sanitizer build). Every walk runs on a
// thread of its own, so its memory is released when the thread ends.
#include <gtest/gtest.h>
#include <yyjson.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "catalogue.h"
#include "context.h"
#include "heap.h"
#include "test_helpers.h"
#include "messages.h"

namespace {

constexpr long kMaxSteps = 5000;  // far more allocations than any call makes

// A small import file, removed at the end of the test program.
class ImportFile {
 public:
  explicit ImportFile(const std::string &bytes) {
    char tmpl[] = "/tmp/orvo_alloc_XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd >= 0) {
      path_ = tmpl;
      EXPECT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
      close(fd);
    }
  }
  ~ImportFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  const char *path() const { return path_.c_str(); }

 private:
  std::string path_;
};

const ImportFile &small_file() {
  static ImportFile f(
      "In the beginning\n"
      "gen 1 2\tAnd the earth was without form\r\n"
      "\n"
      "  Jesus wept.  \n"
      "01O\t1\t4 And God saw the light\n");
  return f;
}

using test_helpers::copy_hits;
using test_helpers::Hit;
using test_helpers::on_fresh_thread;

// The state a failed call must leave alone.
struct Snapshot {
  int count, current;
  std::vector<Hit> hits;
  static Snapshot take() { return {ORVO_LOADED_COUNT, ORVO_LAST_VERSION, copy_hits()}; }
  void expect_same() const {
    EXPECT_EQ(ORVO_LOADED_COUNT, count);
    EXPECT_EQ(ORVO_LAST_VERSION, current);
    std::vector<Hit> now = copy_hits();
    ASSERT_EQ(now.size(), hits.size());
    for (size_t i = 0; i < hits.size(); i++) {
      EXPECT_EQ(now[i].ref, hits[i].ref);
      EXPECT_EQ(now[i].text, hits[i].text);
    }
  }
};

// Runs call with allocation number n (counted from 0) and every later one
// failing; returns its result and sets *attempts to the allocations tried.
template <typename F>
auto with_failure_at(long n, long *attempts, F call) {
  orvo_alloc_fail_after(n);
  auto r = call();
  *attempts = orvo_alloc_count();
  orvo_alloc_fail_after(-1);
  return r;
}

void walk_load() {
  ASSERT_EQ(bible_import_file(small_file().path()), 0);
  ASSERT_EQ(bible_search("beginning"), 0);
  const Snapshot before = Snapshot::take();
  long n = 0;
  for (; n < kMaxSteps; n++) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    long attempts = 0;
    int r = with_failure_at(n, &attempts, [] { return bible_load("byz"); });
    if (attempts <= n) {
      ASSERT_EQ(r, 0);
      break;
    }
    ASSERT_EQ(r, -1);
    // Memory that runs out while inflating is no corrupt container.
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_LOAD_OOM);
    before.expect_same();
    EXPECT_EQ(bible_lookup("Genesis 1:1"), 0);
    EXPECT_STREQ(orvo_text_last(), "In the beginning");
  }
  EXPECT_GE(n, 1);  // the record's block at least
  EXPECT_EQ(ORVO_LOADED_COUNT, before.count + 1);
  EXPECT_EQ(ORVO_LAST_VERSION, before.count);
  EXPECT_EQ(bible_lookup("John 11:35"), 0);
  EXPECT_GT(strlen(orvo_text_last()), 0u);
}

TEST(AllocFailure, LoadFailsCleanlyAtEveryAllocation) { on_fresh_thread(walk_load); }

void walk_import() {
  ASSERT_EQ(bible_load("weymouth"), 0);
  ASSERT_EQ(bible_import_file(small_file().path()), 0);  // an earlier import
  ASSERT_EQ(bible_load("weymouth"), 0);
  ASSERT_EQ(bible_search("wept"), 0);
  const Snapshot before = Snapshot::take();
  long n = 0;
  for (; n < kMaxSteps; n++) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    long attempts = 0;
    int r = with_failure_at(n, &attempts, [] { return bible_import_file(small_file().path()); });
    if (attempts <= n) {
      ASSERT_EQ(r, 0);
      break;
    }
    ASSERT_EQ(r, -1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_IMPORT_OOM);
    before.expect_same();
  }
  EXPECT_GT(n, 3);
  EXPECT_EQ(ORVO_LOADED_COUNT, before.count + 1);
  EXPECT_EQ(ORVO_LAST_VERSION, before.count);
  const char *want[] = {"In the beginning", "And the earth was without form", "Jesus wept."};
  for (int v = 1; v <= 3; v++) EXPECT_STREQ(bible_text("Genesis", 1, v), want[v - 1]);
}

TEST(AllocFailure, ImportFailsCleanlyAtEveryAllocation) { on_fresh_thread(walk_import); }

void walk_search() {
  ASSERT_EQ(bible_load("weymouth"), 0);
  ASSERT_EQ(bible_import_file(small_file().path()), 0);
  const char *query = "WEPT";
  const int expected_r = bible_search(query);
  const std::vector<Hit> expected = copy_hits();
  ASSERT_EQ(expected_r, 0);
  ASSERT_GE(expected.size(), 2u);  // in the built-in version and in the import
  EXPECT_EQ(expected.back().version, "user");
  const int count = ORVO_LOADED_COUNT, current = ORVO_LAST_VERSION;

  long n = 0;
  for (; n < kMaxSteps; n++) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    orvo_set_error("earlier message");
    long attempts = 0;
    int r = with_failure_at(n, &attempts, [query] { return bible_search(query); });
    // A hit whose copies cannot be made stays counted; its fields read "".
    EXPECT_EQ(r, expected_r);
    EXPECT_STREQ(bible_last_error(), "earlier message");
    EXPECT_EQ(ORVO_LOADED_COUNT, count);
    EXPECT_EQ(ORVO_LAST_VERSION, current);
    std::vector<Hit> got = copy_hits();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].ref, expected[i].ref);
      for (auto field : {&Hit::version, &Hit::text, &Hit::snippet})
        EXPECT_TRUE(got[i].*field == expected[i].*field || (got[i].*field).empty())
            << got[i].*field;
    }
    if (attempts <= n) break;
  }
  EXPECT_GE(n, 3 * (long)expected.size());
}

TEST(AllocFailure, SearchKeepsEveryHitWhenCopiesFail) { on_fresh_thread(walk_search); }

// Whether text is a versions listing with some members or objects missing:
// an array of objects whose keys keep their order, rows in catalogue order.
void expect_partial_listing(const std::string &text) {
  if (text.empty()) return;
  yyjson_doc *doc = yyjson_read(text.data(), text.size(), 0);
  ASSERT_NE(doc, nullptr) << text;
  yyjson_val *root = yyjson_doc_get_root(doc);
  ASSERT_TRUE(yyjson_is_arr(root));
  EXPECT_LE(yyjson_arr_size(root), (size_t)ORVO_BIBLE_VERSION_COUNT);
  static const char *const keys[] = {"id", "name", "lang", "verses", "books"};
  int last_row = -1;
  size_t i, max;
  yyjson_val *obj;
  yyjson_arr_foreach(root, i, max, obj) {
    ASSERT_TRUE(yyjson_is_obj(obj));
    int next_key = 0;
    size_t j, jmax;
    yyjson_val *key, *val;
    yyjson_obj_foreach(obj, j, jmax, key, val) {
      while (next_key < 5 && strcmp(yyjson_get_str(key), keys[next_key]) != 0) next_key++;
      ASSERT_LT(next_key, 5) << text;
      if (next_key == 0) {
        int row = last_row + 1;
        while (row < ORVO_BIBLE_VERSION_COUNT &&
               strcmp(ORVO_BIBLE_VERSIONS[row].id, yyjson_get_str(val)) != 0)
          row++;
        ASSERT_LT(row, ORVO_BIBLE_VERSION_COUNT) << text;
        last_row = row;
      }
      next_key++;
    }
  }
  yyjson_doc_free(doc);
}

void walk_versions_json() {
  const std::string full = bible_versions_json();
  ASSERT_EQ(full.size(), 3354u);
  long n = 0;
  for (; n < kMaxSteps; n++) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    ASSERT_EQ(bible_crossrefs("John 3:16"), 0);
    const std::string xrefs = orvo_crossrefs_json();
    orvo_set_error("earlier message");
    long attempts = 0;
    const char *r = with_failure_at(n, &attempts, [] { return bible_versions_json(); });
    EXPECT_STREQ(bible_last_error(), "earlier message");
    if (attempts <= n) {
      EXPECT_EQ(r, ORVO_JSON_BUF);
      EXPECT_EQ(full, r);
      break;
    }
    if (r == ORVO_EMPTY) {
      EXPECT_EQ(xrefs, ORVO_JSON_BUF);  // no document: the buffer is untouched
    } else {
      ASSERT_EQ(r, ORVO_JSON_BUF);
      expect_partial_listing(r);
    }
  }
  EXPECT_GE(n, 1);
}

TEST(AllocFailure, VersionsListingDegradesAtEveryAllocation) {
  on_fresh_thread(walk_versions_json);
}

// Retrieval, cross-references and reading hits allocate nothing, so they
// work the same with no memory to be had.
void reading_needs_no_memory() {
  ASSERT_EQ(bible_load("weymouth"), 0);
  ASSERT_EQ(bible_search("wept"), 0);
  const std::string ref = bible_search_field(0, "ref");
  orvo_alloc_fail_after(0);
  EXPECT_EQ(bible_lookup("John 11:35"), 0);
  EXPECT_EQ(bible_lookup("John 11"), 0);
  EXPECT_STRNE(bible_text("Mark", 1, 1), "");
  EXPECT_EQ(bible_chapter("Luke", 2), 0);
  EXPECT_EQ(bible_crossrefs("John 3:16"), 0);
  EXPECT_EQ(bible_load("weymouth"), 0);  // re-selecting decodes nothing
  EXPECT_EQ(bible_search_field(0, "ref"), ref);
  EXPECT_EQ(bible_search(""), -1);
  EXPECT_EQ(orvo_alloc_count(), 0);
  orvo_alloc_fail_after(-1);
}

TEST(AllocFailure, ReadingCallsNeedNoMemory) { on_fresh_thread(reading_needs_no_memory); }

}  // namespace

// ---- a thread whose state cannot be made ------------------------------------

// On a fresh thread every allocation fails, so the thread's state (its
// buffers, hit table and version table) cannot be made. Each call gives its
// out-of-memory answer or, where it needs no state, its usual one; nothing
// is kept, and once memory is back the same calls succeed.
static void first_allocation_fails() {
  orvo_alloc_fail_after(0);
  EXPECT_EQ(bible_load("kjv"), -1);
  EXPECT_STREQ(bible_last_error(), ORVO_MSG_LOAD_OOM);
  EXPECT_EQ(bible_import_file(small_file().path()), -1);
  EXPECT_STREQ(bible_last_error(), ORVO_MSG_IMPORT_OOM);
  EXPECT_EQ(bible_crossrefs("John 3:16"), -1);
  EXPECT_STREQ(bible_last_error(), ORVO_MSG_XREF_OOM);
  EXPECT_EQ(bible_crossrefs("John 3:17"), 1);  // no list: no buffer needed
  EXPECT_EQ(bible_versions_json(), ORVO_EMPTY);
  EXPECT_EQ(orvo_text_last(), ORVO_EMPTY);
  EXPECT_EQ(bible_chapter_text(), ORVO_EMPTY);
  EXPECT_EQ(orvo_crossrefs_json(), ORVO_EMPTY);
  EXPECT_EQ(bible_lookup("John 3:16"), -1);
  EXPECT_STREQ(bible_last_error(), ORVO_MSG_LOOKUP_NO_VERSION);
  EXPECT_EQ(bible_text("John", 3, 16), ORVO_EMPTY);
  EXPECT_EQ(bible_chapter("John", 3), -1);
  EXPECT_EQ(bible_search("so loved"), 1);
  EXPECT_EQ(bible_search_count(), 0);
  EXPECT_EQ(bible_search_field(0, "ref"), ORVO_EMPTY);
  EXPECT_EQ(orvo_state(), nullptr);

  orvo_alloc_fail_after(-1);
  const char *text = orvo_text_last();
  EXPECT_NE(text, ORVO_EMPTY);
  EXPECT_STREQ(text, "");
  ASSERT_EQ(bible_load("kjv"), 0) << bible_last_error();
  ASSERT_EQ(bible_lookup("John 3:16"), 0);
  EXPECT_EQ(orvo_text_last(), text);  // the buffer keeps its address
  EXPECT_EQ(bible_crossrefs("John 3:16"), 0);
}

TEST(AllocFailure, ThreadWhoseStateCannotBeMade) { on_fresh_thread(first_allocation_fails); }
