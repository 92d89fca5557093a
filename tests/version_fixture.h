// Hand-built versions for tests: a record laid out as the library lays one
// out (one heap array per field, texts NUL-terminated in order, one more NUL
// after the block), from a list of books and their chapters' verses.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "catalogue.h"
#include "heap.h"
#include "record.h"

namespace version_fixture {

struct BookSpec {
  uint16_t number;
  std::vector<std::vector<std::string>> chapters;
};

inline LoadedVersion build_version(const std::vector<BookSpec> &books,
                                   const VersionInfo *info = nullptr) {
  LoadedVersion v = {};
  v.active = 1;
  v.info = info;
  v.book_count = (int)books.size();
  std::vector<uint32_t> first, count, offsets;
  std::string text;
  for (const BookSpec &b : books)
    for (const auto &ch : b.chapters) {
      first.push_back((uint32_t)offsets.size());
      count.push_back((uint32_t)ch.size());
      for (const std::string &t : ch) {
        offsets.push_back((uint32_t)text.size());
        text += t;
        text.push_back('\0');
      }
    }
  v.chapter_count = (int)first.size();
  v.verse_count = (int)offsets.size();
  offsets.push_back((uint32_t)text.size());
  text.push_back('\0');  // the extra NUL after the text block

  v.book_numbers = (uint16_t *)orvo_malloc(books.size() * sizeof(uint16_t));
  v.chapters_per_book = (uint16_t *)orvo_malloc(books.size() * sizeof(uint16_t));
  for (size_t i = 0; i < books.size(); i++) {
    v.book_numbers[i] = books[i].number;
    v.chapters_per_book[i] = (uint16_t)books[i].chapters.size();
  }
  v.chapter_first_verse = (uint32_t *)orvo_malloc(first.size() * sizeof(uint32_t) + 1);
  v.chapter_verse_count = (uint32_t *)orvo_malloc(count.size() * sizeof(uint32_t) + 1);
  memcpy(v.chapter_first_verse, first.data(), first.size() * sizeof(uint32_t));
  memcpy(v.chapter_verse_count, count.data(), count.size() * sizeof(uint32_t));
  v.verse_offsets = (uint32_t *)orvo_malloc(offsets.size() * sizeof(uint32_t));
  memcpy(v.verse_offsets, offsets.data(), offsets.size() * sizeof(uint32_t));
  v.text = (char *)orvo_malloc(text.size());
  memcpy(v.text, text.data(), text.size());
  return v;
}

}  // namespace version_fixture
