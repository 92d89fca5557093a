// AES-128 (FIPS-197, forward cipher) in counter mode (SP 800-38A): the
// counter block is one 128-bit big-endian integer incremented per block,
// the all-ones block wrapping to zero. Two paths, chosen at run time: AES-NI
// with eight blocks in flight, and a portable one without lookup tables
// beyond the S-box; they give identical output.
#include <string.h>

#include "cipher.h"

#if defined(__x86_64__) || defined(__i386__)
#define ORVO_HAVE_X86 1
#include <immintrin.h>
#include <wmmintrin.h>
#endif

namespace {

inline uint8_t xtime(uint8_t x) { return (uint8_t)((x << 1) ^ ((x >> 7) * 0x1b)); }

// Standard key expansion: 11 round keys of 16 bytes, in the byte order that
// both paths use (AES-NI takes round keys exactly as FIPS-197 lays them out).
void expand_key(const uint8_t key[16], uint8_t rk[176]) {
  memcpy(rk, key, 16);
  uint8_t rcon = 1;
  for (int i = 16; i < 176; i += 4) {
    uint8_t t[4] = {rk[i - 4], rk[i - 3], rk[i - 2], rk[i - 1]};
    if (i % 16 == 0) {
      uint8_t u = t[0];
      t[0] = (uint8_t)(ORVO_BIBLE_AES_SBOX[t[1]] ^ rcon);
      t[1] = ORVO_BIBLE_AES_SBOX[t[2]];
      t[2] = ORVO_BIBLE_AES_SBOX[t[3]];
      t[3] = ORVO_BIBLE_AES_SBOX[u];
      rcon = xtime(rcon);
    }
    for (int j = 0; j < 4; j++) rk[i + j] = (uint8_t)(rk[i - 16 + j] ^ t[j]);
  }
}

// The portable cipher works on the state as four little-endian column
// words: byte r of word c is state row r, column c. SubBytes goes through
// the S-box byte by byte (no T-tables); MixColumns works on whole words.
inline uint32_t load_le32(const uint8_t *p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

inline void store_le32(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}

inline uint32_t rotr8(uint32_t x) { return (x >> 8) | (x << 24); }
inline uint32_t rotr16(uint32_t x) { return (x >> 16) | (x << 16); }

// xtime on each of the four bytes of a word.
inline uint32_t xtime4(uint32_t x) {
  return ((x & 0x7f7f7f7fu) << 1) ^ (((x >> 7) & 0x01010101u) * 0x1bu);
}

// SubBytes and ShiftRows for output column c: row r comes from column c + r.
inline uint32_t sub_shift(const uint32_t s[4], int c) {
  const uint8_t *S = ORVO_BIBLE_AES_SBOX;
  return (uint32_t)S[s[c] & 0xff] | ((uint32_t)S[(s[(c + 1) & 3] >> 8) & 0xff] << 8) |
         ((uint32_t)S[(s[(c + 2) & 3] >> 16) & 0xff] << 16) |
         ((uint32_t)S[s[(c + 3) & 3] >> 24] << 24);
}

// MixColumns of one column: out_r = 2a_r ^ 3a_{r+1} ^ a_{r+2} ^ a_{r+3}.
inline uint32_t mix_column(uint32_t a) {
  uint32_t a1 = rotr8(a);
  return xtime4(a ^ a1) ^ a1 ^ rotr16(a) ^ rotr8(rotr16(a));
}

void encrypt_block_portable(const uint32_t rk[44], const uint8_t in[16], uint8_t out[16]) {
  uint32_t s[4], t[4];
  for (int c = 0; c < 4; c++) s[c] = load_le32(in + 4 * c) ^ rk[c];
  for (int round = 1; round < 10; round++) {
    for (int c = 0; c < 4; c++) t[c] = sub_shift(s, c);
    for (int c = 0; c < 4; c++) s[c] = mix_column(t[c]) ^ rk[4 * round + c];
  }
  for (int c = 0; c < 4; c++) t[c] = sub_shift(s, c);
  for (int c = 0; c < 4; c++) store_le32(out + 4 * c, t[c] ^ rk[40 + c]);
}

inline void counter_increment(uint8_t ctr[16]) {
  for (int i = 15; i >= 0; i--)
    if (++ctr[i] != 0) break;
}

void ctr_portable(const uint8_t key[16], const uint8_t iv[16], uint8_t *data, size_t length) {
  uint8_t rkb[176], ctr[16], ks[16];
  uint32_t rk[44];
  expand_key(key, rkb);
  for (int i = 0; i < 44; i++) rk[i] = load_le32(rkb + 4 * i);
  memcpy(ctr, iv, 16);
  while (length > 0) {
    encrypt_block_portable(rk, ctr, ks);
    size_t n = length < 16 ? length : 16;
    for (size_t i = 0; i < n; i++) data[i] ^= ks[i];
    data += n;
    length -= n;
    counter_increment(ctr);
  }
}

#ifdef ORVO_HAVE_X86

inline uint64_t load_be64(const uint8_t *p) {
  uint64_t v;
  memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// The counter as two host integers (hi = bytes 0..7, lo = bytes 8..15).
struct Counter {
  uint64_t hi, lo;
};

inline void counter_add(Counter &c, uint64_t n) {
  uint64_t lo = c.lo + n;
  c.hi += (lo < c.lo);  // carry out of byte 8 into byte 7; wraps past all-ones
  c.lo = lo;
}

__attribute__((target("aes,sse4.1"))) inline __m128i counter_block(const Counter &c) {
  // Memory order of the block: big-endian hi, then big-endian lo.
  return _mm_set_epi64x((long long)__builtin_bswap64(c.lo), (long long)__builtin_bswap64(c.hi));
}

// One block: E_k(counter) XOR data, 1 to 16 bytes.
__attribute__((target("aes,sse4.1"))) inline void ctr_tail(const __m128i rk[11], __m128i ctr,
                                                           uint8_t *data, size_t n) {
  __m128i b = _mm_xor_si128(ctr, rk[0]);
  for (int r = 1; r < 10; r++) b = _mm_aesenc_si128(b, rk[r]);
  b = _mm_aesenclast_si128(b, rk[10]);
  if (n == 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(data),
                     _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data)), b));
  } else {
    uint8_t ks[16];
    _mm_storeu_si128((__m128i *)ks, b);
    for (size_t i = 0; i < n; i++) data[i] ^= ks[i];
  }
}

#define ORVO_AES_ROUND8(op, k) \
  do {                         \
    b0 = op(b0, k);            \
    b1 = op(b1, k);            \
    b2 = op(b2, k);            \
    b3 = op(b3, k);            \
    b4 = op(b4, k);            \
    b5 = op(b5, k);            \
    b6 = op(b6, k);            \
    b7 = op(b7, k);            \
  } while (0)

__attribute__((target("aes,sse4.1"))) void ctr_aesni(const uint8_t key[16], const uint8_t iv[16],
                                                     uint8_t *data, size_t length) {
  uint8_t rkb[176];
  expand_key(key, rkb);
  __m128i rk[11];
  for (int i = 0; i < 11; i++)
    rk[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rkb + 16 * i));
  Counter c = {load_be64(iv), load_be64(iv + 8)};

  // Eight blocks in flight. The counter is kept in host order as (lo, hi)
  // lanes and byte-reversed into a block with one shuffle; a group whose
  // low half would carry is built block by block instead.
  const __m128i bswap = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  while (length >= 128) {
    __m128i b0, b1, b2, b3, b4, b5, b6, b7;
    if (c.lo <= UINT64_MAX - 7) {
      const __m128i base = _mm_set_epi64x((long long)c.hi, (long long)c.lo);
      b0 = _mm_shuffle_epi8(base, bswap);
      b1 = _mm_shuffle_epi8(_mm_add_epi64(base, _mm_set_epi64x(0, 1)), bswap);
      b2 = _mm_shuffle_epi8(_mm_add_epi64(base, _mm_set_epi64x(0, 2)), bswap);
      b3 = _mm_shuffle_epi8(_mm_add_epi64(base, _mm_set_epi64x(0, 3)), bswap);
      b4 = _mm_shuffle_epi8(_mm_add_epi64(base, _mm_set_epi64x(0, 4)), bswap);
      b5 = _mm_shuffle_epi8(_mm_add_epi64(base, _mm_set_epi64x(0, 5)), bswap);
      b6 = _mm_shuffle_epi8(_mm_add_epi64(base, _mm_set_epi64x(0, 6)), bswap);
      b7 = _mm_shuffle_epi8(_mm_add_epi64(base, _mm_set_epi64x(0, 7)), bswap);
      counter_add(c, 8);
    } else {
      b0 = counter_block(c);
      counter_add(c, 1);
      b1 = counter_block(c);
      counter_add(c, 1);
      b2 = counter_block(c);
      counter_add(c, 1);
      b3 = counter_block(c);
      counter_add(c, 1);
      b4 = counter_block(c);
      counter_add(c, 1);
      b5 = counter_block(c);
      counter_add(c, 1);
      b6 = counter_block(c);
      counter_add(c, 1);
      b7 = counter_block(c);
      counter_add(c, 1);
    }
    ORVO_AES_ROUND8(_mm_xor_si128, rk[0]);
    ORVO_AES_ROUND8(_mm_aesenc_si128, rk[1]);
    ORVO_AES_ROUND8(_mm_aesenc_si128, rk[2]);
    ORVO_AES_ROUND8(_mm_aesenc_si128, rk[3]);
    ORVO_AES_ROUND8(_mm_aesenc_si128, rk[4]);
    ORVO_AES_ROUND8(_mm_aesenc_si128, rk[5]);
    ORVO_AES_ROUND8(_mm_aesenc_si128, rk[6]);
    ORVO_AES_ROUND8(_mm_aesenc_si128, rk[7]);
    ORVO_AES_ROUND8(_mm_aesenc_si128, rk[8]);
    ORVO_AES_ROUND8(_mm_aesenc_si128, rk[9]);
    ORVO_AES_ROUND8(_mm_aesenclast_si128, rk[10]);
    __m128i *d = reinterpret_cast<__m128i *>(data);
    _mm_storeu_si128(d + 0, _mm_xor_si128(_mm_loadu_si128(d + 0), b0));
    _mm_storeu_si128(d + 1, _mm_xor_si128(_mm_loadu_si128(d + 1), b1));
    _mm_storeu_si128(d + 2, _mm_xor_si128(_mm_loadu_si128(d + 2), b2));
    _mm_storeu_si128(d + 3, _mm_xor_si128(_mm_loadu_si128(d + 3), b3));
    _mm_storeu_si128(d + 4, _mm_xor_si128(_mm_loadu_si128(d + 4), b4));
    _mm_storeu_si128(d + 5, _mm_xor_si128(_mm_loadu_si128(d + 5), b5));
    _mm_storeu_si128(d + 6, _mm_xor_si128(_mm_loadu_si128(d + 6), b6));
    _mm_storeu_si128(d + 7, _mm_xor_si128(_mm_loadu_si128(d + 7), b7));
    data += 128;
    length -= 128;
  }
  while (length > 0) {
    size_t n = length < 16 ? length : 16;
    ctr_tail(rk, counter_block(c), data, n);
    counter_add(c, 1);
    data += n;
    length -= n;
  }
}

#undef ORVO_AES_ROUND8

// The CPU model is filled in by a library constructor before any caller
// runs, so this is a plain read: no lazy initialisation, no lock.
inline bool cpu_has_aesni() {
  return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
}

#endif  // ORVO_HAVE_X86

}  // namespace

extern "C" int orvo_bible_aes_have_aesni(void) {
#ifdef ORVO_HAVE_X86
  return cpu_has_aesni() ? 1 : 0;
#else
  return 0;
#endif
}

extern "C" int orvo_bible_aes128_ctr_xor_path(int path, const uint8_t key[16], const uint8_t iv[16],
                                              uint8_t *data, size_t length) {
  if (path == 0) {
    ctr_portable(key, iv, data, length);
    return 0;
  }
#ifdef ORVO_HAVE_X86
  if (path == 1 && orvo_bible_aes_have_aesni()) {
    ctr_aesni(key, iv, data, length);
    return 0;
  }
#endif
  return -1;
}

extern "C" void orvo_bible_aes128_ctr_xor(const uint8_t key[16], const uint8_t iv[16],
                                          uint8_t *data, size_t length) {
#ifdef ORVO_HAVE_X86
  if (orvo_bible_aes_have_aesni()) {
    ctr_aesni(key, iv, data, length);
    return;
  }
#endif
  ctr_portable(key, iv, data, length);
}
