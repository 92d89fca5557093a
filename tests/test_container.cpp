// Built-in containers as the loader takes them: the CRC-32 check before
// anything is deciphered, the recorded payload size, the tables rearranged
// in place into one block, and memory that runs out under a real limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "catalogue.h"
#include "cipher.h"
#include "container.h"
#include "context.h"
#include "decode.h"
#include "heap.h"
#include "messages.h"
#include "pack.h"
#include "record.h"

namespace {

const char *const kCorrupt = ORVO_MSG_LOAD_CORRUPT;

[[maybe_unused]] const VersionInfo &row_of(const char *id) {
  for (int i = 0; i < ORVO_BIBLE_VERSION_COUNT; i++)
    if (strcmp(ORVO_BIBLE_VERSIONS[i].id, id) == 0) return ORVO_BIBLE_VERSIONS[i];
  ADD_FAILURE() << "no version " << id;
  return ORVO_BIBLE_VERSIONS[0];
}

// The smallest built-in container, so that many flips stay cheap.
const VersionInfo &smallest_row() {
  int best = 0;
  for (int i = 1; i < ORVO_BIBLE_VERSION_COUNT; i++)
    if (ORVO_BIBLE_VERSIONS[i].blob_size < ORVO_BIBLE_VERSIONS[best].blob_size) best = i;
  return ORVO_BIBLE_VERSIONS[best];
}

LoadedVersion sentinel_record() {
  LoadedVersion v;
  memset(&v, 0xA5, sizeof v);
  return v;
}

bool is_sentinel(const LoadedVersion &v) {
  LoadedVersion s = sentinel_record();
  return memcmp(&s, &v, sizeof s) == 0;
}

const unsigned char *bytes(const std::string &s) {
  return reinterpret_cast<const unsigned char *>(s.data());
}

}  // namespace

// Counter mode lets a flipped bit through to the inflater and about half of
// all flips still decode; the CRC must refuse every one, before anything is
// deciphered (no allocation is even attempted). Flipped: every bit of the
// first and last 64 bytes (IV, stream head, final block) and 20,000 bits
// drawn at random over the whole container.
TEST(Container, CrcRefusesFlippedBitsBeforeDeciphering) {
  const VersionInfo &real = smallest_row();
  std::string blob(reinterpret_cast<const char *>(real.blob), (size_t)real.blob_size);
  VersionInfo row = real;
  row.blob = bytes(blob);

  const size_t nbits = blob.size() * 8;
  std::vector<size_t> bits;
  for (size_t b = 0; b < 64 * 8; b++) {
    bits.push_back(b);
    bits.push_back(nbits - 1 - b);
  }
  std::mt19937_64 rng(20240917);
  std::uniform_int_distribution<size_t> any(0, nbits - 1);
  for (int i = 0; i < 20000; i++) bits.push_back(any(rng));

  size_t refused = 0, failures = 0, decoded_without_crc = 0, tried_without_crc = 0;
  for (size_t bit : bits) {
    blob[bit / 8] ^= (char)(1u << (bit % 8));
    LoadedVersion rec = sentinel_record();
    orvo_alloc_fail_after(-1);  // counts attempts from here
    int rc = orvo_load_container(&row, &rec);
    long attempts = orvo_alloc_count();
    if (rc == -1 && strcmp(bible_last_error(), kCorrupt) == 0 && attempts == 0 &&
        is_sentinel(rec)) {
      refused++;
    } else {
      if (++failures <= 5)  // the first few; the count follows
        ADD_FAILURE() << "bit " << bit << " of " << real.id << ": rc " << rc << ", "
                      << bible_last_error() << ", " << attempts << " allocations";
      if (rc == 0) orvo_record_release(&rec);
    }
    // What the check is for: the decoder alone (the entry that skips it)
    // takes some of these flips for a genuine version; flips in the back
    // half of the stream (text) show it within a few tries.
    if (decoded_without_crc < 3 && tried_without_crc < 300 && bit > nbits / 2 &&
        bit < nbits - 64 * 8) {
      tried_without_crc++;
      LoadedVersion plain = sentinel_record();
      if (orvo_decode_container_sized(bytes(blob), blob.size(), (size_t)real.payload_size,
                                      &plain) == 0) {
        decoded_without_crc++;
        orvo_record_release(&plain);
      }
    }
    blob[bit / 8] ^= (char)(1u << (bit % 8));
  }
  EXPECT_EQ(refused, bits.size());
  EXPECT_GT(decoded_without_crc, 0u) << "no flip got past the decoder: the sample shows nothing";

  // Unflipped, the same copy loads.
  LoadedVersion rec = sentinel_record();
  ASSERT_EQ(orvo_load_container(&row, &rec), 0) << bible_last_error();
  orvo_record_release(&rec);
}

// A CRC that does not match its container is refused however the container
// looks; so is a container cut short or lengthened by one byte.
TEST(Container, CrcCoversTheWholeContainer) {
  const VersionInfo &real = smallest_row();
  struct Case {
    const char *what;
    uint32_t crc_xor;
    long size_delta;
  } cases[] = {
      {"crc off by its top bit", 0x80000000u, 0},
      {"crc off by its low bit", 1u, 0},
      {"last byte left out", 0, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    VersionInfo row = real;
    row.crc32 ^= c.crc_xor;
    row.blob_size = (uint64_t)((long)row.blob_size + c.size_delta);
    LoadedVersion rec = sentinel_record();
    EXPECT_EQ(orvo_load_container(&row, &rec), -1);
    EXPECT_STREQ(bible_last_error(), kCorrupt);
    EXPECT_TRUE(is_sentinel(rec));
  }
  // One byte more than the container (a trailing zero) changes the CRC too.
  std::string longer(reinterpret_cast<const char *>(real.blob), (size_t)real.blob_size);
  longer.push_back('\0');
  VersionInfo row = real;
  row.blob = bytes(longer);
  row.blob_size = longer.size();
  LoadedVersion rec = sentinel_record();
  EXPECT_EQ(orvo_load_container(&row, &rec), -1);
  EXPECT_STREQ(bible_last_error(), kCorrupt);
}

// The recorded payload size is what the block is cut to: a container that
// inflates to more or to less than it says is refused as corrupt, never
// read past its end; the right size needs exactly one allocation.
TEST(Container, PayloadSizeMustBeExact) {
  const VersionInfo &row = smallest_row();
  const size_t p = (size_t)row.payload_size;
  struct Case {
    size_t size;
    int rc;
  } cases[] = {{p, 0}, {p - 1, -1}, {p + 1, -1}, {p / 2, -1}, {2 * p, -1}, {1, -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    LoadedVersion rec = sentinel_record();
    orvo_alloc_fail_after(-1);
    int rc = orvo_decode_container_sized(row.blob, (size_t)row.blob_size, c.size, &rec);
    EXPECT_EQ(rc, c.rc) << bible_last_error();
    if (rc == 0) {
      EXPECT_EQ(orvo_alloc_count(), 1);  // the record's block, nothing else
      orvo_record_release(&rec);
    } else {
      EXPECT_STREQ(bible_last_error(), kCorrupt);
      EXPECT_TRUE(is_sentinel(rec));
    }
  }
}

// The payload's interleaved tables become the record's arrays in place.
// Chapter counts from 1 up to uneven sizes exercise the in-place split at
// every depth; every value is distinct so a misplaced one shows. Both the
// sized path (the loader's) and the unsized one (payload size not known)
// give the same record, with each array aligned for its type and the text
// NUL-closed.
TEST(Container, TablesRearrangedInPlace) {
  for (uint32_t chapters : {1u, 2u, 3u, 5u, 8u, 13u, 64u, 1189u}) {
    SCOPED_TRACE(chapters);
    orvo_pack::RawTables t;
    const uint32_t books = chapters < 3 ? 1 : 3;
    for (uint32_t b = 0; b < books; b++)
      t.books.emplace_back((uint16_t)(40 + b * 7),
                           (uint16_t)(chapters / books + (b < chapters % books ? 1 : 0)));
    uint32_t verse = 0;
    for (uint32_t k = 0; k < chapters; k++) {
      const uint32_t n = 1 + k % 3;
      t.chapters.emplace_back(verse, n);
      for (uint32_t v = 0; v < n; v++, verse++) {
        t.offsets.push_back((uint32_t)t.text.size());
        t.text.push_back('v');
        t.text += std::to_string(verse);
        t.text.push_back('\0');
      }
    }
    const std::string payload = orvo_pack::build_payload_raw(t);
    const uint8_t iv[16] = {7, 6, 5, 4, 3, 2, 1, 0, 9, 9, 9, 9, 1, 2, 3, 4};
    const std::string blob = orvo_pack::seal(orvo_pack::deflate_raw(payload, 9), ORVO_BIBLE_AES_KEY,
                                             iv);
    for (size_t size : {payload.size(), (size_t)0}) {
      SCOPED_TRACE(size ? "sized" : "unsized");
      LoadedVersion v = sentinel_record();
      ASSERT_EQ(orvo_decode_container_sized(bytes(blob), blob.size(), size, &v), 0)
          << bible_last_error();
      ASSERT_EQ(v.book_count, (int)books);
      ASSERT_EQ(v.chapter_count, (int)chapters);
      ASSERT_EQ(v.verse_count, (int)verse);
      EXPECT_EQ((uintptr_t)v.book_numbers % alignof(uint16_t), 0u);
      EXPECT_EQ((uintptr_t)v.chapter_first_verse % alignof(uint32_t), 0u);
      EXPECT_EQ((uintptr_t)v.verse_offsets % alignof(uint32_t), 0u);
      for (uint32_t b = 0; b < books; b++) {
        EXPECT_EQ(v.book_numbers[b], t.books[b].first);
        EXPECT_EQ(v.chapters_per_book[b], t.books[b].second);
      }
      for (uint32_t k = 0; k < chapters; k++) {
        EXPECT_EQ(v.chapter_first_verse[k], t.chapters[k].first) << k;
        EXPECT_EQ(v.chapter_verse_count[k], t.chapters[k].second) << k;
      }
      for (uint32_t i = 0; i < verse; i++) {
        EXPECT_EQ(v.verse_offsets[i], t.offsets[i]);
        std::string want(1, 'v');
        want += std::to_string(i);
        EXPECT_STREQ(v.text + v.verse_offsets[i], want.c_str());
      }
      EXPECT_EQ(v.verse_offsets[verse], t.text.size());
      EXPECT_EQ(v.text[t.text.size()], '\0');
      // Every array lies in the one block.
      const char *lo = static_cast<const char *>(v.block);
      EXPECT_TRUE(lo && (const char *)v.book_numbers > lo &&
                  v.text > (const char *)v.verse_offsets);
      orvo_record_release(&v);
    }
  }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Under a real limit on the address space (not the test seam) a valid
// container fails as out of memory, not as a corrupt one: both when the
// record's block cannot be had and when the inflater's growing buffer
// cannot (the path for a container of unknown payload size). Run in a child
// so the limit ends with it. Sanitizers reserve address space of their own,
// so this runs in plain builds; valgrind keeps the client's address space in
// its own hands likewise, so it is skipped there too.
TEST(Container, RealMemoryLimitIsOutOfMemory) {
  const char *preload = getenv("LD_PRELOAD");
  if (preload && strstr(preload, "vgpreload")) GTEST_SKIP() << "under valgrind";
  const VersionInfo &kjv = row_of("kjv");
  auto in_child = [&](int which) {
    pid_t pid = fork();
    if (pid == 0) {
      // Room for the code, the stack and small blocks, not for a 5 MB record
      // or the inflater's buffer of eight times the container.
      LoadedVersion rec;
      memset(&rec, 0, sizeof rec);
      std::string copy(reinterpret_cast<const char *>(kjv.blob), (size_t)kjv.blob_size);
      FILE *f = fopen("/proc/self/statm", "r");
      unsigned long pages = 0;
      if (!f || fscanf(f, "%lu", &pages) != 1) _exit(3);
      fclose(f);
      struct rlimit lim;
      lim.rlim_cur = lim.rlim_max = pages * 4096 + (3u << 20);
      if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(3);
      int rc = which == 0 ? bible_load("kjv")
                          : orvo_decode_container(bytes(copy), copy.size(), &rec);
      if (rc == 0) _exit(4);
      _exit(strcmp(bible_last_error(), ORVO_MSG_LOAD_OOM) == 0 ? 0
            : strcmp(bible_last_error(), kCorrupt) == 0        ? 5
                                                               : 6);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(in_child(0), 0) << "bible_load (3: no limit, 4: loaded, 5: corrupt, 6: other)";
  EXPECT_EQ(in_child(1), 0) << "unsized decode (3: no limit, 4: loaded, 5: corrupt, 6: other)";
}
#endif
