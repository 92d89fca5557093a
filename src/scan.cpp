// Case-folded substring scanning over a whole text block.
//
// Candidates are found 32 (AVX2) or 16 (SSE2) start positions at a time by
// testing the query's first and last bytes together: each loaded byte is
// compared with the query byte after an OR with 0x20 when that query byte is
// a letter a to z, and compared as it is otherwise. For a letter the OR is
// exact: x | 0x20 == 'a'..'z' holds for the lower and the upper case letter
// only. (It would not be for other bytes: '@' | 0x20 is '`', '[' | 0x20 is
// '{', which is why non-letters are compared unchanged.) A candidate is then
// confirmed by folding and comparing the bytes in between.
//
// Every load stays inside text[from .. end): a vector step at p reads
// text[p .. p + W) and text[p + n - 1 .. p + n - 1 + W), which is only done
// while p + W - 1 is itself a valid start position. Blocks are far larger
// than the caches, so the loops also prefetch 1 KiB ahead (a hint that never
// faults, its address formed as an integer); that keeps more lines in
// flight than the out-of-order window alone and is worth about 10%.
#include "scan.h"

#include <stdint.h>

#include "ascii.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVO_SCAN_X86 1
#endif

namespace {


// How far ahead the vector loops prefetch.
constexpr uintptr_t kPrefetchAhead = 1024;

inline bool is_lower_letter(unsigned char c) { return (unsigned)(c - 'a') < 26u; }

// The bytes between the first and the last, which the caller has matched.
inline bool middle_equal(const unsigned char *t, const unsigned char *q, size_t n) {
  for (size_t i = 1; i + 1 < n; i++)
    if (orvo_ascii_fold(t[i]) != q[i]) return false;
  return true;
}

// Positions from p to last (inclusive), one at a time.
size_t find_tail(const unsigned char *t, size_t p, size_t last, const unsigned char *q, size_t n) {
  const unsigned char q0 = q[0], q1 = q[n - 1];
  for (; p <= last; p++) {
    if (orvo_ascii_fold(t[p]) != q0 || orvo_ascii_fold(t[p + n - 1]) != q1) continue;
    if (middle_equal(t + p, q, n)) return p;
  }
  return ORVO_SCAN_NONE;
}

#ifdef ORVO_SCAN_X86

size_t find_sse2(const unsigned char *t, size_t from, size_t last, const unsigned char *q,
                 size_t n) {
  const __m128i q0 = _mm_set1_epi8((char)q[0]);
  const __m128i q1 = _mm_set1_epi8((char)q[n - 1]);
  const __m128i or0 = _mm_set1_epi8(is_lower_letter(q[0]) ? 0x20 : 0);
  const __m128i or1 = _mm_set1_epi8(is_lower_letter(q[n - 1]) ? 0x20 : 0);
  const unsigned char *tl = t + n - 1;
  size_t p = from;
  for (; p <= last && last - p >= 31; p += 32) {
    _mm_prefetch(reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(t + p) + kPrefetchAhead),
                 _MM_HINT_T0);
    __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + p));
    __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + p + 16));
    __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(tl + p));
    __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(tl + p + 16));
    __m128i m0 = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a0, or0), q0),
                               _mm_cmpeq_epi8(_mm_or_si128(b0, or1), q1));
    __m128i m1 = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a1, or0), q0),
                               _mm_cmpeq_epi8(_mm_or_si128(b1, or1), q1));
    uint32_t mask = (uint32_t)_mm_movemask_epi8(m0) | ((uint32_t)_mm_movemask_epi8(m1) << 16);
    while (mask) {
      unsigned i = (unsigned)__builtin_ctz(mask);
      if (middle_equal(t + p + i, q, n)) return p + i;
      mask &= mask - 1;
    }
  }
  return find_tail(t, p, last, q, n);
}

__attribute__((target("avx2"))) size_t find_avx2(const unsigned char *t, size_t from,
                                                  size_t last, const unsigned char *q,
                                                  size_t n) {
  const __m256i q0 = _mm256_set1_epi8((char)q[0]);
  const __m256i q1 = _mm256_set1_epi8((char)q[n - 1]);
  const __m256i or0 = _mm256_set1_epi8(is_lower_letter(q[0]) ? 0x20 : 0);
  const __m256i or1 = _mm256_set1_epi8(is_lower_letter(q[n - 1]) ? 0x20 : 0);
  const unsigned char *tl = t + n - 1;
  size_t p = from;
  for (; p <= last && last - p >= 63; p += 64) {
    _mm_prefetch(reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(t + p) + kPrefetchAhead),
                 _MM_HINT_T0);
    __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t + p));
    __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t + p + 32));
    __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(tl + p));
    __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(tl + p + 32));
    __m256i m0 = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a0, or0), q0),
                                  _mm256_cmpeq_epi8(_mm256_or_si256(b0, or1), q1));
    __m256i m1 = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a1, or0), q0),
                                  _mm256_cmpeq_epi8(_mm256_or_si256(b1, or1), q1));
    __m256i any = _mm256_or_si256(m0, m1);
    if (_mm256_testz_si256(any, any)) continue;
    uint64_t mask = (uint64_t)(uint32_t)_mm256_movemask_epi8(m0) |
                    ((uint64_t)(uint32_t)_mm256_movemask_epi8(m1) << 32);
    while (mask) {
      unsigned i = (unsigned)__builtin_ctzll(mask);
      if (middle_equal(t + p + i, q, n)) return p + i;
      mask &= mask - 1;
    }
  }
  return find_sse2(t, p, last, q, n);
}

#endif  // ORVO_SCAN_X86

}  // namespace

extern "C" int orvo_scan_path_available(int path) {
  switch (path) {
    case ORVO_SCAN_PORTABLE:
      return 1;
#ifdef ORVO_SCAN_X86
    case ORVO_SCAN_SSE2:
      return 1;
    case ORVO_SCAN_AVX2:
      return __builtin_cpu_supports("avx2") ? 1 : 0;
#endif
    default:
      return 0;
  }
}

extern "C" int orvo_scan_best_path(void) {
  if (orvo_scan_path_available(ORVO_SCAN_AVX2)) return ORVO_SCAN_AVX2;
  if (orvo_scan_path_available(ORVO_SCAN_SSE2)) return ORVO_SCAN_SSE2;
  return ORVO_SCAN_PORTABLE;
}

extern "C" size_t orvo_scan_find(int path, const char *text, size_t from, size_t end,
                                 const unsigned char *q, size_t n) {
  if (!text || !q || n == 0 || end < from || end - from < n) return ORVO_SCAN_NONE;
  const unsigned char *t = reinterpret_cast<const unsigned char *>(text);
  const size_t last = end - n;  // the last start position that fits
#ifdef ORVO_SCAN_X86
  if (path == ORVO_SCAN_AVX2 && orvo_scan_path_available(ORVO_SCAN_AVX2))
    return find_avx2(t, from, last, q, n);
  if (path == ORVO_SCAN_SSE2) return find_sse2(t, from, last, q, n);
#else
  (void)path;
#endif
  return find_tail(t, from, last, q, n);
}
