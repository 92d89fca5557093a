// Container decoding: every fault in its order with its message, the limits
// of the counts and the lengths, the table checks, and out-of-memory at each
// allocation with nothing left behind and the record untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "container.h"
#include "context.h"
#include "decode.h"
#include "heap.h"
#include "record.h"
#include "pack.h"
#include "messages.h"

using orvo_pack::RawTables;

namespace {

const uint8_t kIv[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe,
                         0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

std::string seal(const std::string &stream) {
  return orvo_pack::seal(stream, ORVO_BIBLE_AES_KEY, kIv);
}

// A container of payload. A tiny stream is padded behind its final block
// (bytes there are ignored) so the blob passes the size check.
std::string blob_of(const std::string &payload) {
  std::string stream = orvo_pack::deflate_raw(payload, 6);
  if (stream.size() < 18) stream.append(18 - stream.size(), '\0');
  return seal(stream);
}

// One book of two chapters (2 and 1 verses) and a text block of 7 bytes.
RawTables small_tables() {
  RawTables t;
  t.books = {{43, 2}};
  t.chapters = {{0, 2}, {2, 1}};
  t.offsets = {0, 2, 5};
  t.text = std::string("a\0bc\0d\0", 7);
  return t;
}

// `chapters` chapters of one verse each, spread over `books` books; every
// verse is "x".
RawTables wide_tables(uint32_t books, uint32_t chapters) {
  RawTables t;
  uint32_t per = chapters / books, extra = chapters % books;
  for (uint32_t b = 0; b < books; b++)
    t.books.emplace_back((uint16_t)(b + 1), (uint16_t)(per + (b < extra ? 1 : 0)));
  for (uint32_t k = 0; k < chapters; k++) {
    t.chapters.emplace_back(k, 1);
    t.offsets.push_back(2 * k);
    t.text += std::string("x\0", 2);
  }
  return t;
}

struct Result {
  int rc;
  std::string error;
  LoadedVersion record;
};

LoadedVersion sentinel_record() {
  LoadedVersion v;
  memset(&v, 0xA5, sizeof v);
  return v;
}

// Decodes and checks the record is unchanged on failure; the caller
// releases the record on success.
Result decode(const std::string &blob) {
  orvo_set_error("");
  Result r;
  r.record = sentinel_record();
  r.rc = orvo_decode_container(reinterpret_cast<const unsigned char *>(blob.data()), blob.size(),
                               &r.record);
  r.error = bible_last_error();
  if (r.rc != 0) {
    LoadedVersion s = sentinel_record();
    EXPECT_EQ(memcmp(&s, &r.record, sizeof s), 0) << "record changed by a failed decode";
  }
  return r;
}

// Runs a decode that must fail with `msg`.
void expect_failure(const std::string &blob, const char *msg) {
  Result r = decode(blob);
  EXPECT_EQ(r.rc, -1);
  EXPECT_EQ(r.error, msg);
}

void expect_success(const std::string &blob) {
  Result r = decode(blob);
  EXPECT_EQ(r.rc, 0) << r.error;
  if (r.rc == 0) orvo_record_release(&r.record);
}

}  // namespace

TEST(Decode, SmallContainerGivesItsCountsAndArrays) {
  Result r = decode(blob_of(orvo_pack::build_payload_raw(small_tables())));
  ASSERT_EQ(r.rc, 0) << r.error;
  LoadedVersion &v = r.record;
  EXPECT_EQ(v.book_count, 1);
  EXPECT_EQ(v.chapter_count, 2);
  EXPECT_EQ(v.verse_count, 3);
  EXPECT_EQ(v.book_numbers[0], 43);
  EXPECT_EQ(v.chapters_per_book[0], 2);
  EXPECT_EQ(v.chapter_first_verse[1], 2u);
  EXPECT_EQ(v.chapter_verse_count[0], 2u);
  EXPECT_EQ(v.chapter_verse_count[1], 1u);
  EXPECT_EQ(std::vector<uint32_t>(v.verse_offsets, v.verse_offsets + 4),
            (std::vector<uint32_t>{0, 2, 5, 7}));
  EXPECT_EQ(std::string(v.text, 8), std::string("a\0bc\0d\0\0", 8));  // one NUL added
  orvo_record_release(&r.record);
}

TEST(Decode, BlobSizeLimit) {
  expect_failure(std::string(), ORVO_MSG_LOAD_TOO_SMALL);
  expect_failure(std::string(33, 'x'), ORVO_MSG_LOAD_TOO_SMALL);
  // 34 bytes pass the size check and fail further on.
  Result r = decode(std::string(34, 'x'));
  EXPECT_EQ(r.rc, -1);
  EXPECT_NE(r.error, ORVO_MSG_LOAD_TOO_SMALL);
  EXPECT_EQ(orvo_decode_container(nullptr, 100, nullptr), -1);
  EXPECT_STREQ(bible_last_error(), ORVO_MSG_LOAD_TOO_SMALL);
}

TEST(Decode, StreamFaults) {
  const std::string stream = orvo_pack::deflate_raw(orvo_pack::build_payload_raw(small_tables()),
                                                    6);
  // Reserved block type in the first byte.
  expect_failure(seal(std::string(18, '\xff')), ORVO_MSG_LOAD_CORRUPT);
  // The stream cut short (at least 18 bytes kept so the size check passes).
  for (size_t keep : {stream.size() / 2, stream.size() - 1}) {
    if (keep < 18) continue;
    SCOPED_TRACE(keep);
    expect_failure(seal(stream.substr(0, keep)), ORVO_MSG_LOAD_CORRUPT);
  }
  // Bytes after the final block are not part of the stream.
  expect_success(seal(stream + std::string(100, '\x5a')));
}

TEST(Decode, MagicNeedsEighteenBytesAndBI01) {
  const std::string p = orvo_pack::build_payload_raw(small_tables());
  expect_failure(blob_of(""), ORVO_MSG_LOAD_BAD_MAGIC);
  expect_failure(blob_of("BI0"), ORVO_MSG_LOAD_BAD_MAGIC);
  // 17 bytes of a good payload: magic and counts, one byte short of a header.
  expect_failure(blob_of(p.substr(0, 17)), ORVO_MSG_LOAD_BAD_MAGIC);
  std::string other = p;
  other[3] = '2';
  expect_failure(blob_of(other), ORVO_MSG_LOAD_BAD_MAGIC);
  other = p;
  other[0] = 'b';  // the magic is compared exactly
  expect_failure(blob_of(other), ORVO_MSG_LOAD_BAD_MAGIC);
  // 18 bytes pass the magic and count checks.
  expect_failure(blob_of(p.substr(0, 18)), ORVO_MSG_LOAD_TRUNCATED_BLOB);
}

TEST(Decode, CountLimits) {
  const RawTables t = small_tables();
  struct Case {
    uint16_t B;
    uint32_t V, C;
  } bad[] = {{0, 3, 2}, {83, 3, 2},     {1, 0, 2},     {1, 200001, 2},
             {1, 3, 0}, {1, 3, 200001}, {65535, 3, 2}, {1, 0xffffffffu, 0xffffffffu}};
  for (const Case &c : bad) {
    SCOPED_TRACE(testing::Message() << c.B << " " << c.V << " " << c.C);
    expect_failure(blob_of(orvo_pack::build_payload_raw(c.B, c.V, c.C, t)),
                   ORVO_MSG_LOAD_BAD_COUNTS);
  }
  // The upper limits themselves are accepted.
  expect_success(blob_of(orvo_pack::build_payload_raw(wide_tables(82, 200000))));
  expect_success(blob_of(orvo_pack::build_payload_raw(wide_tables(1, 1))));
}

TEST(Decode, TruncationAtBothLimits) {
  const std::string p = orvo_pack::build_payload_raw(small_tables());
  const size_t text_at = 18 + 4 * 1 + 8 * 2 + 4 * 3;
  ASSERT_EQ(p.size(), text_at + 7);
  expect_success(blob_of(p));
  expect_failure(blob_of(p.substr(0, p.size() - 1)), ORVO_MSG_LOAD_TRUNCATED_DATA);
  expect_failure(blob_of(p.substr(0, text_at)), ORVO_MSG_LOAD_TRUNCATED_DATA);
  expect_failure(blob_of(p.substr(0, text_at - 1)), ORVO_MSG_LOAD_TRUNCATED_BLOB);
  expect_failure(blob_of(p.substr(0, 18)), ORVO_MSG_LOAD_TRUNCATED_BLOB);
  // A text length that would reach past 4 GiB in 32 bits.
  std::string huge = p;
  const size_t tlen_at = 14 + 4 + 16;
  memcpy(&huge[tlen_at], "\xff\xff\xff\xff", 4);
  expect_failure(blob_of(huge), ORVO_MSG_LOAD_TRUNCATED_DATA);
  // Bytes after the text block are ignored.
  expect_success(blob_of(p + "trailing bytes"));
}

TEST(Decode, InconsistentTablesAreRefused) {
  struct Case {
    const char *what;
    void (*mutate)(RawTables &);
  } cases[] = {
      {"chapter counts do not add up", [](RawTables &t) { t.books[0].second = 1; }},
      {"chapter past the verses",
       [](RawTables &t) {
         t.chapters[1] = {2, 2};
       }},
      {"chapter range overflows 32 bits",
       [](RawTables &t) {
         t.chapters[1] = {0xffffffffu, 2};
       }},
      {"offsets not increasing", [](RawTables &t) { t.offsets[2] = 2; }},
      {"offsets decreasing",
       [](RawTables &t) {
         t.offsets = {2, 0, 5};
       }},
      {"offset at the text length", [](RawTables &t) { t.offsets[2] = 7; }},
      {"no NUL before the next offset", [](RawTables &t) { t.text[1] = 'z'; }},
      {"text block without a final NUL", [](RawTables &t) { t.text[6] = 'e'; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RawTables t = small_tables();
    c.mutate(t);
    expect_failure(blob_of(orvo_pack::build_payload_raw(t)), ORVO_MSG_LOAD_INCONSISTENT);
  }
  // More book slots than the chapter counts need is still consistent when
  // the counts add up: a book with no chapters.
  RawTables t = small_tables();
  t.books.push_back({44, 0});
  expect_success(blob_of(orvo_pack::build_payload_raw(t)));
}

TEST(Decode, OutOfMemoryAtEveryAllocation) {
  const std::string blob = blob_of(orvo_pack::build_payload_raw(small_tables()));
  bool succeeded = false;
  for (long n = 0; n < 100 && !succeeded; n++) {
    SCOPED_TRACE(n);
    orvo_alloc_fail_after(n);
    Result r = decode(blob);
    orvo_alloc_fail_after(-1);
    if (r.rc == 0) {
      succeeded = true;
      EXPECT_GE(n, 3);  // copy, inflated payload, the record's block
      orvo_record_release(&r.record);
      break;
    }
    EXPECT_EQ(r.error, ORVO_MSG_LOAD_OOM);
  }
  EXPECT_TRUE(succeeded);
  // The copy is the first allocation, the inflater's buffer the second: its
  // failure is memory, not a corrupt stream.
  orvo_alloc_fail_after(0);
  expect_failure(blob, ORVO_MSG_LOAD_OOM);
  orvo_alloc_fail_after(1);
  expect_failure(blob, ORVO_MSG_LOAD_OOM);
  orvo_alloc_fail_after(-1);
}
