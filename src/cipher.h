/* AES-128 in counter mode, the containers' cipher. */
#ifndef ORVO_CIPHER_H
#define ORVO_CIPHER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The AES S-box (FIPS-197, figure 7). */
extern const uint8_t ORVO_BIBLE_AES_SBOX[256];

/* XORs `length` bytes of data in place with the keystream of key from
 * counter block iv (128-bit big-endian increment), on the fastest path. */
void orvo_bible_aes128_ctr_xor(const uint8_t key[16], const uint8_t iv[16], uint8_t *data,
                               size_t length);
/* The same with a chosen path, for tests and benchmarks: 0 portable, 1 AES-NI.
 * Returns -1 (and does nothing) when the path is unavailable, else 0. */
int orvo_bible_aes128_ctr_xor_path(int path, const uint8_t key[16], const uint8_t iv[16],
                                   uint8_t *data, size_t length);
/* 1 when the processor has AES-NI, else 0. */
int orvo_bible_aes_have_aesni(void);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_CIPHER_H */
