// Inputs that once crashed or misbehaved under the fuzzers, replayed through
// the same entry points as the fuzz target that found them. Each row is the
// fuzzer's input, byte for byte, and the outcome the library must give.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "catalogue.h"
#include "container.h"
#include "context.h"
#include "decode.h"
#include "record.h"
#include "pack.h"
#include "test_helpers.h"
#include "messages.h"

namespace {

// As fuzz_decode: the first byte picks the layer the rest is written at
// (0 the container, 1 the DEFLATE stream, 2 the payload).
int decode_like_fuzzer(const std::string &input, LoadedVersion *rec) {
  static const uint8_t iv[16] = {0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78,
                                 0x87, 0x96, 0xa5, 0xb4, 0xc3, 0xd2, 0xe1, 0xf0};
  std::string body = input.substr(1);
  std::string blob;
  switch ((unsigned char)input[0] % 3) {
    case 0: blob = body; break;
    case 1: blob = orvo_pack::seal(body, ORVO_BIBLE_AES_KEY, iv); break;
    default: blob = orvo_pack::seal(orvo_pack::deflate_raw(body, 1), ORVO_BIBLE_AES_KEY, iv); break;
  }
  return orvo_decode_container(reinterpret_cast<const unsigned char *>(blob.data()), blob.size(),
                               rec);
}

struct DecodeCase {
  const char *name;
  std::string input;
  int result;
  const char *message;  // after a failure
};

// The two-book, four-verse payload of the seed corpus with one offset bit
// flipped: the last verse offset points a megabyte past the 44-byte text,
// and the table check read the byte before it.
const std::string kOffsetPastText(
    "\002BI01\002\000\004\000\000\000\003\000\000\000\001\000\002\000+\000\001\000\000\000\000"
    "\000\002\000\000\000\002\000\000\000\000\000\000\000\002\000\000\000\002\000\000\000,\000"
    "\000\000\000\000\000\000\021\000\000\000\037\000\000\000,\000\020\000In the beginning\000"
    "And the earth\000Jesus wept.\000\000",
    111);

TEST(Regressions, DecoderInputsFromFuzzing) {
  const DecodeCase cases[] = {
      {"verse offset past the end of the text", kOffsetPastText, -1, ORVO_MSG_LOAD_INCONSISTENT},
  };
  for (const DecodeCase &c : cases) {
    SCOPED_TRACE(c.name);
    LoadedVersion rec;
    memset(&rec, 0, sizeof rec);
    orvo_set_error("");
    int r = decode_like_fuzzer(c.input, &rec);
    EXPECT_EQ(r, c.result);
    if (r == 0) {
      orvo_record_release(&rec);
    } else {
      EXPECT_STREQ(bible_last_error(), c.message);
      EXPECT_EQ(rec.text, nullptr);
      EXPECT_EQ(rec.verse_offsets, nullptr);
    }
  }
}

// Whether a decoded record can be read without checks: the books' chapters
// add up, every chapter lies inside the verses, every verse inside the text.
// A decoded record has one more NUL after its text block; an imported one
// ends with its last verse.
bool record_consistent(const LoadedVersion &v, bool decoded = true) {
  long chapters = 0;
  for (int s = 0; s < v.book_count; s++) chapters += v.chapters_per_book[s];
  if (chapters != v.chapter_count) return false;
  for (int k = 0; k < v.chapter_count; k++)
    if ((uint64_t)v.chapter_first_verse[k] + v.chapter_verse_count[k] > (uint64_t)v.verse_count)
      return false;
  const uint32_t t = v.verse_offsets[v.verse_count];
  for (int i = 0; i < v.verse_count; i++) {
    if (v.verse_offsets[i] >= v.verse_offsets[i + 1] || v.verse_offsets[i + 1] > t) return false;
    if (v.text[v.verse_offsets[i + 1] - 1] != '\0') return false;
  }
  return !decoded || v.text[t] == '\0';
}

// Decodes blob with one bit flipped: it must fail with one of the decoder's
// messages and leave the record alone, or give a consistent record.
// Returns whether it decoded.
bool expect_flip_handled(const std::string &blob, size_t bit) {
  static const char *const kMessages[] = {
      ORVO_MSG_LOAD_TOO_SMALL,      ORVO_MSG_LOAD_OOM,         ORVO_MSG_LOAD_CORRUPT,
      ORVO_MSG_LOAD_BAD_MAGIC,      ORVO_MSG_LOAD_BAD_COUNTS,  ORVO_MSG_LOAD_TRUNCATED_BLOB,
      ORVO_MSG_LOAD_TRUNCATED_DATA, ORVO_MSG_LOAD_INCONSISTENT};
  std::string flipped = blob;
  flipped[bit / 8] = (char)(flipped[bit / 8] ^ (1 << (bit % 8)));
  LoadedVersion rec, before;
  memset(&rec, 0x5A, sizeof rec);
  before = rec;
  int r = orvo_decode_container(reinterpret_cast<const unsigned char *>(flipped.data()),
                                flipped.size(), &rec);
  if (r == 0) {
    EXPECT_TRUE(record_consistent(rec)) << "bit " << bit;
    orvo_record_release(&rec);
    return true;
  }
  EXPECT_EQ(r, -1) << "bit " << bit;
  EXPECT_EQ(memcmp(&rec, &before, sizeof rec), 0) << "bit " << bit;
  bool known = false;
  for (const char *m : kMessages) known = known || strcmp(bible_last_error(), m) == 0;
  EXPECT_TRUE(known) << "bit " << bit << ": " << bible_last_error();
  return false;
}

TEST(ContainerBitFlips, EveryBitOfASmallContainer) {
  orvo_pack::RawTables t;
  t.books = {{1, 2}, {43, 1}};
  t.chapters = {{0, 2}, {2, 0}, {2, 2}};
  t.text = std::string("In the beginning\0And the earth\0Jesus wept.\0Amen.\0", 49);
  t.offsets = {0, 17, 31, 43};
  static const uint8_t iv[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const std::string blob = orvo_pack::seal(
      orvo_pack::deflate_raw(orvo_pack::build_payload_raw(t), 6), ORVO_BIBLE_AES_KEY, iv);
  LoadedVersion rec = {};
  ASSERT_EQ(orvo_decode_container(reinterpret_cast<const unsigned char *>(blob.data()), blob.size(),
                                  &rec),
            0)
      << bible_last_error();
  orvo_record_release(&rec);
  size_t decoded = 0;
  for (size_t bit = 0; bit < blob.size() * 8; bit++) decoded += expect_flip_handled(blob, bit);
  // Flips inside stored text bytes decode to another text; most flips fail.
  EXPECT_GT(decoded, 0u);
  EXPECT_LT(decoded, blob.size() * 8);
}

TEST(ContainerBitFlips, SpreadOverABuiltInContainer) {
  const VersionInfo *row = orvo_catalogue_find("weymouth");
  ASSERT_NE(row, nullptr);
  const std::string blob(reinterpret_cast<const char *>(row->blob), (size_t)row->blob_size);
  // The IV, the first stream bytes (block headers and code tables), then
  // bits spread evenly over the rest.
  for (size_t bit = 0; bit < 8 * 48; bit += 5) expect_flip_handled(blob, bit);
  const size_t bits = blob.size() * 8;
  for (size_t i = 1; i <= 48; i++) expect_flip_handled(blob, bits * i / 49);
}

// References longer than the 255 bytes that are read, or cut short.
TEST(HostileReferences, OversizedAndCutShort) {
  test_helpers::on_fresh_thread([] {
    ASSERT_EQ(bible_load("kjv"), 0);
    const std::string john_3_1 = bible_text("John", 3, 1);
    const std::string mib(1 << 20, 'A');
    struct Case {
      std::string ref;
      int result;
      std::string want;  // the text, or the message
    } cases[] = {
        {mib, -1, ORVO_MSG_LOOKUP_SYNTAX},
        {"John 3:" + std::string(1 << 20, '9'), 1, ORVO_MSG_LOOKUP_NO_VERSE},
        {"John " + std::string(300, '3'), 1, ORVO_MSG_LOOKUP_NO_CHAPTER},
        {"John 4294967299:1", 0, john_3_1},  // numbers keep their low 32 bits
        {"John 3:", 1, ORVO_MSG_LOOKUP_NO_VERSE},
        {"John ", 1, ORVO_MSG_LOOKUP_NO_CHAPTER},
        {" ", -1, ORVO_MSG_LOOKUP_UNKNOWN_BOOK},
        {":", -1, ORVO_MSG_LOOKUP_SYNTAX},
        {"John\t3:1", -1, ORVO_MSG_LOOKUP_SYNTAX},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.ref.substr(0, 40));
      int r = bible_lookup(c.ref.c_str());
      EXPECT_EQ(r, c.result);
      EXPECT_EQ(r == 0 ? orvo_text_last() : bible_last_error(), c.want);
    }
    EXPECT_EQ(bible_crossrefs(mib.c_str()), -1);
    EXPECT_STREQ(bible_text(mib.c_str(), 3, 16), "");
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_TEXT_UNKNOWN_BOOK);
    EXPECT_EQ(bible_chapter(mib.c_str(), 3), -1);
    EXPECT_STREQ(bible_last_error(), ORVO_MSG_CHAPTER_UNKNOWN_BOOK);
  });
}

// Binary files import as whatever lines they hold, or as nothing.
TEST(HostileImports, BinaryFiles) {
  std::string random(1 << 20, '\0');
  uint32_t x = 2463534242u;
  for (char &c : random) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = (char)(x | 1);  // no NUL, so the whole file counts
  }
  struct Case {
    const char *name;
    std::string bytes;
    int result;
    int verses;  // after a success
  } cases[] = {
      {"random bytes", random, 0, -1},
      {"one 64 KiB line of 0xFF", std::string(1 << 16, '\xff'), 0, 1},
      {"tabs only", std::string(5000, '\t'), -1, 0},
      {"line ends only", std::string(5000, '\n') + std::string(10, '\r'), -1, 0},
      {"a NUL first", std::string("\0In the beginning\n", 18), -1, 0},
      {"a tab and text on every line", std::string(4000, '\t') + "x\n\tx\n", 0, 2},
  };
  char tmpl[] = "/tmp/orvo_hostile_XXXXXX";
  int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  close(fd);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FILE *f = fopen(tmpl, "wb");
    ASSERT_NE(f, nullptr);
    fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    fclose(f);
    test_helpers::on_fresh_thread([&] {
      int r = bible_import_file(tmpl);
      EXPECT_EQ(r, c.result) << bible_last_error();
      if (r != 0) {
        EXPECT_STREQ(bible_last_error(), ORVO_MSG_IMPORT_EMPTY);
        EXPECT_EQ(ORVO_LOADED_COUNT, 0);
        return;
      }
      const LoadedVersion *v = orvo_current_version();
      ASSERT_NE(v, nullptr);
      if (c.verses >= 0) {
        EXPECT_EQ(v->verse_count, c.verses);
      }
      EXPECT_TRUE(record_consistent(*v, false));
      for (int i = 0; i < v->verse_count; i++)
        EXPECT_LE(v->verse_offsets[i + 1] - v->verse_offsets[i] - 1, 4095u);
    });
  }
  unlink(tmpl);
}

}  // namespace
