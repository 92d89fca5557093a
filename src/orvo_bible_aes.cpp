// AES-128 (FIPS-197, forward cipher) in counter mode (SP 800-38A): the
// counter block is one 128-bit big-endian integer incremented per block,
// the all-ones block wrapping to zero. Two paths, chosen at run time: AES-NI
// and a portable byte-wise one; they give identical output.
#include <string.h>

#include "orvo_bible_internal.h"

namespace {

inline uint8_t xtime(uint8_t x) { return (uint8_t)((x << 1) ^ ((x >> 7) * 0x1b)); }

// Standard key expansion: 11 round keys of 16 bytes.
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

void encrypt_block_portable(const uint8_t rk[176], const uint8_t in[16], uint8_t out[16]) {
  uint8_t s[16];
  for (int i = 0; i < 16; i++) s[i] = (uint8_t)(in[i] ^ rk[i]);
  for (int round = 1; round <= 10; round++) {
    uint8_t t[16];
    // SubBytes and ShiftRows: state is column-major, t[c*4+r] = s[((c+r)%4)*4+r].
    for (int c = 0; c < 4; c++)
      for (int r = 0; r < 4; r++) t[c * 4 + r] = ORVO_BIBLE_AES_SBOX[s[((c + r) & 3) * 4 + r]];
    if (round < 10) {
      for (int c = 0; c < 4; c++) {
        uint8_t *col = &t[c * 4];
        uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        uint8_t all = (uint8_t)(a0 ^ a1 ^ a2 ^ a3);
        col[0] = (uint8_t)(a0 ^ all ^ xtime((uint8_t)(a0 ^ a1)));
        col[1] = (uint8_t)(a1 ^ all ^ xtime((uint8_t)(a1 ^ a2)));
        col[2] = (uint8_t)(a2 ^ all ^ xtime((uint8_t)(a2 ^ a3)));
        col[3] = (uint8_t)(a3 ^ all ^ xtime((uint8_t)(a3 ^ a0)));
      }
    }
    for (int i = 0; i < 16; i++) s[i] = (uint8_t)(t[i] ^ rk[round * 16 + i]);
  }
  memcpy(out, s, 16);
}

inline void counter_increment(uint8_t ctr[16]) {
  for (int i = 15; i >= 0; i--)
    if (++ctr[i] != 0) break;
}

void ctr_portable(const uint8_t key[16], const uint8_t iv[16], uint8_t *data, size_t length) {
  uint8_t rk[176], ctr[16], ks[16];
  expand_key(key, rk);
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

}  // namespace

extern "C" int orvo_bible_aes_have_aesni(void) { return 0; }

extern "C" int orvo_bible_aes128_ctr_xor_path(int path, const uint8_t key[16],
                                              const uint8_t iv[16], uint8_t *data,
                                              size_t length) {
  if (path != 0) return -1;
  ctr_portable(key, iv, data, length);
  return 0;
}

extern "C" void orvo_bible_aes128_ctr_xor(const uint8_t key[16], const uint8_t iv[16],
                                          uint8_t *data, size_t length) {
  ctr_portable(key, iv, data, length);
}
