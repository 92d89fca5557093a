// Every built-in version, loaded, against its source text: the same books
// in the same order, the same chapters and verse positions, the same texts,
// and empty verses exactly where the source has no line.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue.h"
#include "context.h"
#include "record.h"
#include "pack.h"

namespace {

// Compares the loaded current version with its parsed source; returns the
// first few differences, empty when they agree.
std::string compare(const char *id) {
  std::ostringstream diff;
  std::string path = std::string(ORVO_TEXTS_DIR) + "/" + id + ".tsv.gz";
  orvo_pack::SourceText src;
  try {
    src = orvo_pack::parse_tsv(orvo_pack::gunzip(orvo_pack::read_file(path), path), path);
  } catch (const std::exception &e) {
    return e.what();
  }
  if (bible_load(id) != 0) return std::string("load: ") + bible_last_error();
  const LoadedVersion *v = orvo_current_version();
  if (!v || v->info == nullptr || strcmp(v->info->id, id) != 0) return "not current";
  if ((size_t)v->book_count != src.books.size()) {
    diff << "books " << v->book_count << " vs " << src.books.size();
    return diff.str();
  }
  int errors = 0;
  int k = 0;           // chapter index
  long verse_idx = 0;  // verse index
  long lines = 0, nonempty = 0;
  for (int s = 0; s < v->book_count && errors < 5; s++) {
    const orvo_pack::Book &bk = src.books[(size_t)s];
    if (v->book_numbers[s] != bk.number || v->chapters_per_book[s] != bk.chapters.size()) {
      diff << "slot " << s << " book " << v->book_numbers[s] << "/" << v->chapters_per_book[s]
           << " vs " << bk.number << "/" << bk.chapters.size() << "\n";
      return diff.str();
    }
    for (size_t c = 0; c < bk.chapters.size(); c++, k++) {
      const auto &verses = bk.chapters[c];
      if (v->chapter_first_verse[k] != (uint32_t)verse_idx ||
          v->chapter_verse_count[k] != verses.size()) {
        diff << "book " << bk.number << " chapter " << c + 1 << " layout\n";
        return diff.str();
      }
      for (size_t n = 0; n < verses.size(); n++, verse_idx++) {
        int idx = orvo_record_verse_index(v, s, (int)c + 1, (int)n + 1);
        const char *text = idx >= 0 && idx < v->verse_count ? v->text + v->verse_offsets[idx]
                                                            : nullptr;
        if (!verses[n].empty()) lines++;
        if (text && *text) nonempty++;
        if (idx != verse_idx || !text || verses[n] != text) {
          diff << bk.number << " " << c + 1 << ":" << n + 1 << " differs\n";
          if (++errors >= 5) break;
        }
      }
    }
  }
  if (errors == 0 && (k != v->chapter_count || verse_idx != v->verse_count))
    diff << "counts " << k << "/" << verse_idx << " vs " << v->chapter_count << "/"
         << v->verse_count << "\n";
  if (errors == 0 && lines != nonempty)
    diff << "non-empty verses " << nonempty << " vs lines " << lines;
  return diff.str();
}

}  // namespace

// Several worker threads share the 39 ids; each loads its versions into its
// own table, which is released when the worker ends.
TEST(RoundTripThread, EveryVersionMatchesItsSource) {
  std::vector<std::string> result((size_t)ORVO_BIBLE_VERSION_COUNT);
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; w++) {
    workers.emplace_back([&] {
      for (int i; (i = next.fetch_add(1)) < ORVO_BIBLE_VERSION_COUNT;)
        result[(size_t)i] = compare(ORVO_BIBLE_VERSIONS[i].id);
    });
  }
  for (auto &t : workers) t.join();
  for (int i = 0; i < ORVO_BIBLE_VERSION_COUNT; i++)
    EXPECT_EQ(result[(size_t)i], "") << ORVO_BIBLE_VERSIONS[i].id;
}
