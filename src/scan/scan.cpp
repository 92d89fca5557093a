// Case-folded substring scanning over a whole text block.
//
// Candidates are found 32 (AVX2) or 16 (SSE2) start positions at a time by
// testing two anchor bytes of the query together (at first its first and
// last bytes): each loaded byte is compared with the query byte after an OR
// with 0x20 when that query byte is a letter a to z, and compared as it is
// otherwise. For a letter the OR is exact: x | 0x20 == 'a'..'z' holds for the
// lower and the upper case letter only. (It would not be for other bytes:
// '@' | 0x20 is '`', '[' | 0x20 is '{', which is why non-letters are compared
// unchanged.) A candidate is then confirmed by folding and comparing the
// whole query.
//
// The worst case stays linear. Confirming candidates is counted; when it
// costs more than twice the bytes scanned (plus a fixed allowance), the
// candidates are dense and the scan changes its anchors to the two query
// bytes that are rarest in the next 64 KiB of text. Should those be dense
// too, the rest of the block is searched with the Two-Way algorithm
// (Crochemore and Perrin), which compares each text byte a bounded number
// of times.
//
// Every load stays inside text[from .. end): a vector step at p reads
// text[p + a .. p + a + W) for both anchors a <= n - 1, which is only done
// while p + W - 1 is itself a valid start position. Blocks are far larger
// than the caches, so the loops also prefetch 1 KiB ahead (a hint that never
// faults, its address formed as an integer); that keeps more lines in
// flight than the out-of-order window alone and is worth about 10%.
#include "scan.h"

#include <stdint.h>

#include "orvo_ascii.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVO_SCAN_X86 1
#endif

namespace {

// How far ahead the vector loops prefetch.
constexpr uintptr_t kPrefetchAhead = 1024;

// Confirmation work allowed before the candidates count as dense: twice the
// bytes scanned and this much more.
constexpr size_t kWorkAllowance = 4096;

// The window whose byte counts choose the rarer anchors.
constexpr size_t kRarityWindow = 65536;

// A filter pass gave up at `resume`: every start before it has been checked.
constexpr size_t kDense = ORVO_SCAN_NONE - 1;

inline bool is_lower_letter(unsigned char c) { return (unsigned)(c - 'a') < 26u; }

// One filter pass: the two anchor offsets and the confirmation budget.
struct Pass {
  const unsigned char *q;
  size_t n;
  size_t a0, a1;  // anchor offsets, a0 <= a1 <= n - 1
  size_t start;   // where the pass began
  size_t work;    // bytes compared while confirming
  size_t resume;  // set when the pass returns kDense
};

// Confirms a candidate at position p: ORVO_SCAN_NONE-free result p when the
// whole query matches, ORVO_SCAN_NONE when it does not, kDense when the work
// so far says the candidates are dense.
inline size_t confirm(const unsigned char *t, size_t p, Pass &s) {
  size_t i = 0;
  while (i < s.n && orvo_ascii_fold(t[p + i]) == s.q[i]) i++;
  if (i == s.n) return p;
  s.work += i + 1;
  if (s.work > 2 * (p - s.start) + kWorkAllowance) {
    s.resume = p + 1;
    return kDense;
  }
  return ORVO_SCAN_NONE;
}

// Positions from p to last (inclusive), one at a time.
size_t find_tail(const unsigned char *t, size_t p, size_t last, Pass &s) {
  const unsigned char q0 = s.q[s.a0], q1 = s.q[s.a1];
  for (; p <= last; p++) {
    if (orvo_ascii_fold(t[p + s.a0]) != q0 || orvo_ascii_fold(t[p + s.a1]) != q1) continue;
    size_t r = confirm(t, p, s);
    if (r != ORVO_SCAN_NONE) return r;
  }
  return ORVO_SCAN_NONE;
}

#ifdef ORVO_SCAN_X86

size_t find_sse2(const unsigned char *t, size_t from, size_t last, Pass &s) {
  const unsigned char c0 = s.q[s.a0], c1 = s.q[s.a1];
  const __m128i q0 = _mm_set1_epi8((char)c0);
  const __m128i q1 = _mm_set1_epi8((char)c1);
  const __m128i or0 = _mm_set1_epi8(is_lower_letter(c0) ? 0x20 : 0);
  const __m128i or1 = _mm_set1_epi8(is_lower_letter(c1) ? 0x20 : 0);
  const unsigned char *t0 = t + s.a0, *t1 = t + s.a1;
  size_t p = from;
  for (; p <= last && last - p >= 31; p += 32) {
    _mm_prefetch(
        reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(t + p) + kPrefetchAhead),
        _MM_HINT_T0);
    __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t0 + p));
    __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t0 + p + 16));
    __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t1 + p));
    __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t1 + p + 16));
    __m128i m0 = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a0, or0), q0),
                               _mm_cmpeq_epi8(_mm_or_si128(b0, or1), q1));
    __m128i m1 = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a1, or0), q0),
                               _mm_cmpeq_epi8(_mm_or_si128(b1, or1), q1));
    uint32_t mask = (uint32_t)_mm_movemask_epi8(m0) | ((uint32_t)_mm_movemask_epi8(m1) << 16);
    while (mask) {
      size_t r = confirm(t, p + (unsigned)__builtin_ctz(mask), s);
      if (r != ORVO_SCAN_NONE) return r;
      mask &= mask - 1;
    }
  }
  return find_tail(t, p, last, s);
}

__attribute__((target("avx2"))) size_t find_avx2(const unsigned char *t, size_t from, size_t last,
                                                 Pass &s) {
  const unsigned char c0 = s.q[s.a0], c1 = s.q[s.a1];
  const __m256i q0 = _mm256_set1_epi8((char)c0);
  const __m256i q1 = _mm256_set1_epi8((char)c1);
  const __m256i or0 = _mm256_set1_epi8(is_lower_letter(c0) ? 0x20 : 0);
  const __m256i or1 = _mm256_set1_epi8(is_lower_letter(c1) ? 0x20 : 0);
  const unsigned char *t0 = t + s.a0, *t1 = t + s.a1;
  size_t p = from;
  for (; p <= last && last - p >= 63; p += 64) {
    _mm_prefetch(
        reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(t + p) + kPrefetchAhead),
        _MM_HINT_T0);
    __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t0 + p));
    __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t0 + p + 32));
    __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t1 + p));
    __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t1 + p + 32));
    __m256i m0 = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a0, or0), q0),
                                  _mm256_cmpeq_epi8(_mm256_or_si256(b0, or1), q1));
    __m256i m1 = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a1, or0), q0),
                                  _mm256_cmpeq_epi8(_mm256_or_si256(b1, or1), q1));
    __m256i any = _mm256_or_si256(m0, m1);
    if (_mm256_testz_si256(any, any)) continue;
    uint64_t mask = (uint64_t)(uint32_t)_mm256_movemask_epi8(m0) |
                    ((uint64_t)(uint32_t)_mm256_movemask_epi8(m1) << 32);
    while (mask) {
      size_t r = confirm(t, p + (unsigned)__builtin_ctzll(mask), s);
      if (r != ORVO_SCAN_NONE) return r;
      mask &= mask - 1;
    }
  }
  return find_sse2(t, p, last, s);
}

#endif  // ORVO_SCAN_X86

// One filter pass of the chosen path from p.
size_t filter(int path, const unsigned char *t, size_t p, size_t last, Pass &s) {
  s.start = p;
  s.work = 0;
#ifdef ORVO_SCAN_X86
  if (path == ORVO_SCAN_AVX2 && orvo_scan_path_available(ORVO_SCAN_AVX2))
    return find_avx2(t, p, last, s);
  if (path == ORVO_SCAN_SSE2) return find_sse2(t, p, last, s);
#else
  (void)path;
#endif
  return find_tail(t, p, last, s);
}

// The two query offsets whose bytes occur least often in text[p .. end),
// counted over its first 64 KiB, in increasing order.
void rare_anchors(const unsigned char *t, size_t p, size_t end, Pass &s) {
  uint32_t count[256] = {0};
  const size_t stop = end - p > kRarityWindow ? p + kRarityWindow : end;
  for (size_t i = p; i < stop; i++) count[orvo_ascii_fold(t[i])]++;
  size_t best = 0, second = 1;
  if (count[s.q[second]] < count[s.q[best]]) {
    best = 1;
    second = 0;
  }
  for (size_t i = 2; i < s.n; i++) {
    if (count[s.q[i]] < count[s.q[best]]) {
      second = best;
      best = i;
    } else if (count[s.q[i]] < count[s.q[second]]) {
      second = i;
    }
  }
  s.a0 = best < second ? best : second;
  s.a1 = best < second ? second : best;
}

// ---- Two-Way --------------------------------------------------------------

// The maximal suffix of q for the byte order (reverse: the opposite order),
// its start minus one in the return (SIZE_MAX for -1, so that SIZE_MAX + k
// is k - 1) and its period in *period.
size_t maximal_suffix(const unsigned char *q, size_t n, bool reverse, size_t *period) {
  size_t max_suffix = SIZE_MAX, j = 0, k = 1, p = 1;
  while (j + k < n) {
    const unsigned char a = q[j + k], b = q[max_suffix + k];
    if (reverse ? b < a : a < b) {
      j += k;
      k = 1;
      p = j - max_suffix;
    } else if (a == b) {
      if (k != p) {
        k++;
      } else {
        j += p;
        k = 1;
      }
    } else {
      max_suffix = j++;
      k = p = 1;
    }
  }
  *period = p;
  return max_suffix;
}

// The critical factorisation of the (folded) query: the split position, and
// the period of the right part in *period.
size_t critical_factorisation(const unsigned char *q, size_t n, size_t *period) {
  size_t forward_period, reverse_period;
  const size_t forward = maximal_suffix(q, n, false, &forward_period);
  const size_t reverse = maximal_suffix(q, n, true, &reverse_period);
  if (reverse + 1 < forward + 1) {
    *period = forward_period;
    return forward + 1;
  }
  *period = reverse_period;
  return reverse + 1;
}

// The first p from `from` to last with the folded text at p equal to q.
size_t two_way(const unsigned char *t, size_t from, size_t last, const unsigned char *q, size_t n) {
  size_t period;
  const size_t suffix = critical_factorisation(q, n, &period);
  bool periodic = true;
  for (size_t i = 0; i < suffix && periodic; i++) periodic = q[i] == q[i + period];
  size_t j = from;
  if (periodic) {
    // The query is periodic: remember how much of the right part matched.
    size_t memory = 0;
    while (j <= last) {
      size_t i = suffix > memory ? suffix : memory;
      while (i < n && q[i] == orvo_ascii_fold(t[i + j])) i++;
      if (i >= n) {
        i = suffix - 1;
        while (memory < i + 1 && q[i] == orvo_ascii_fold(t[i + j])) i--;
        if (i + 1 < memory + 1) return j;
        j += period;
        memory = n - period;
      } else {
        j += i - suffix + 1;
        memory = 0;
      }
    }
  } else {
    period = (suffix > n - suffix ? suffix : n - suffix) + 1;
    while (j <= last) {
      size_t i = suffix;
      while (i < n && q[i] == orvo_ascii_fold(t[i + j])) i++;
      if (i >= n) {
        i = suffix - 1;
        while (i != SIZE_MAX && q[i] == orvo_ascii_fold(t[i + j])) i--;
        if (i == SIZE_MAX) return j;
        j += period;
      } else {
        j += i - suffix + 1;
      }
    }
  }
  return ORVO_SCAN_NONE;
}

}  // namespace

extern "C" int orvo_scan_path_available(int path) {
  switch (path) {
    case ORVO_SCAN_PORTABLE: return 1;
#ifdef ORVO_SCAN_X86
    case ORVO_SCAN_SSE2: return 1;
    case ORVO_SCAN_AVX2: return __builtin_cpu_supports("avx2") ? 1 : 0;
#endif
    default: return 0;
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
  Pass s = {q, n, 0, n - 1, from, 0, 0};
  size_t r = filter(path, t, from, last, s);
  if (r != kDense) return r;
  // Dense with the first and last bytes: the two rarest bytes instead.
  // (A query of one or two bytes is never dense: every candidate matches.)
  rare_anchors(t, s.resume, end, s);
  r = filter(path, t, s.resume, last, s);
  if (r != kDense) return r;
  return s.resume <= last ? two_way(t, s.resume, last, q, n) : ORVO_SCAN_NONE;
}
