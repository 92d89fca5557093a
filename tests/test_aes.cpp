// AES-128-CTR: the published vectors, the counter's carry and wrap, partial
// blocks, and both paths against OpenSSL on random data.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cipher.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes two digits at a time, so "2b7e" gives 0x2b, 0x7e. A single digit left at the end is
// dropped without an error.
Bytes hex(const char *s) {
  Bytes out;
  for (; s[0] && s[1]; s += 2) out.push_back((uint8_t)std::stoi(std::string(s, 2), nullptr, 16));
  return out;
}

// OpenSSL's AES-128-CTR, the reference.
Bytes openssl_ctr(const uint8_t key[16], const uint8_t iv[16], const Bytes &in) {
  // The 16 spare bytes leave room for a cipher block and keep the buffer non-empty when the input
  // is empty. The resize below cuts it to the n + m bytes written.
  Bytes out(in.size() + 16);
  EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
  int n = 0, m = 0;
  EXPECT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_128_ctr(), nullptr, key, iv), 1);
  EXPECT_EQ(EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), (int)in.size()), 1);
  EXPECT_EQ(EVP_EncryptFinal_ex(ctx, out.data() + n, &m), 1);
  EVP_CIPHER_CTX_free(ctx);
  out.resize((size_t)(n + m));
  return out;
}

// The paths this machine can run: 0 portable, and 1 when the CPU has AES-NI.
std::vector<int> paths() {
  // Path 1 is listed only where it can run, because run() expects success and would report a
  // failure on a CPU without AES-NI.
  std::vector<int> p = {0};
  if (orvo_bible_aes_have_aesni()) p.push_back(1);
  return p;
}

// The cipher works in place, so data is taken by value: the caller's bytes stay intact for later
// comparison. The key and IV must each hold 16 bytes.
Bytes run(int path, const Bytes &key, const Bytes &iv, Bytes data) {
  EXPECT_EQ(orvo_bible_aes128_ctr_xor_path(path, key.data(), iv.data(), data.data(), data.size()),
            0);
  return data;
}

// E_k(block): one keystream block from counter `block`.
Bytes encrypt_block(int path, const Bytes &key, const Bytes &block) {
  // XOR with zeros leaves the keystream itself, so sixteen zero bytes with the block as IV come
  // back as that block enciphered.
  return run(path, key, block, Bytes(16, 0));
}

const Bytes kNistKey = hex("2b7e151628aed2a6abf7158809cf4f3c");
// The last byte is ff, so the step to the second block already carries: ...feff becomes ...ff00.
const Bytes kNistIv = hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
const Bytes kNistPlain = hex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const Bytes kNistCipher = hex(
    "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
    "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee");

}  // namespace

TEST(Aes, NistCtrVectorsBothDirectionsOnEveryPath) {
  for (int path : paths()) {
    SCOPED_TRACE(path);
    EXPECT_EQ(run(path, kNistKey, kNistIv, kNistPlain), kNistCipher);  // F.5.1
    EXPECT_EQ(run(path, kNistKey, kNistIv, kNistCipher), kNistPlain);  // F.5.2
  }
  // The entry point without a path argument must agree with the paths tested above.
  Bytes d = kNistPlain;
  orvo_bible_aes128_ctr_xor(kNistKey.data(), kNistIv.data(), d.data(), d.size());
  EXPECT_EQ(d, kNistCipher);
}

// The data is compared once, after all the refused calls, so a write by one of them would show.
TEST(Aes, UnknownPathIsRefusedAndLeavesDataAlone) {
  Bytes d = kNistPlain;
  EXPECT_EQ(orvo_bible_aes128_ctr_xor_path(2, kNistKey.data(), kNistIv.data(), d.data(), d.size()),
            -1);
  EXPECT_EQ(orvo_bible_aes128_ctr_xor_path(-1, kNistKey.data(), kNistIv.data(), d.data(), d.size()),
            -1);
  if (!orvo_bible_aes_have_aesni()) {
    EXPECT_EQ(
        orvo_bible_aes128_ctr_xor_path(1, kNistKey.data(), kNistIv.data(), d.data(), d.size()), -1);
  }
  EXPECT_EQ(d, kNistPlain);
}

// Keystream block j must be E_k(iv + j) with a full 128-bit big-endian
// increment. The runs are long enough to cross the carry inside a group of
// blocks the fast path enciphers together.
TEST(Aes, CounterCarriesThroughEveryByteAndWrapsToZero) {
  struct Case {
    // For the IV ending in fffd, blocks 1 and 2 use ...fffe and ...ffff, and block 3 carries into
    // the upper eight bytes, hence step 3.
    const char *iv;
    int step;          // block index at which `next` is expected
    const char *next;  // counter block expected there
  } cases[] = {
      {"000102030405060708090a0b0c0dffff", 1, "000102030405060708090a0b0c0e0000"},
      {"00000000000000000000000000ffffff", 1, "00000000000000000000000001000000"},
      {"0000000000000000fffffffffffffffd", 3, "00000000000000010000000000000000"},
      {"00ffffffffffffffffffffffffffffff", 1, "01000000000000000000000000000000"},
      {"fffffffffffffffffffffffffffffffa", 6, "00000000000000000000000000000000"},
      {"ffffffffffffffffffffffffffffffff", 1, "00000000000000000000000000000000"},
  };
  for (int path : paths()) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.iv) + " path " + std::to_string(path));
      Bytes stream = run(path, kNistKey, hex(c.iv), Bytes(16 * 20, 0));
      Bytes block(stream.begin() + 16 * c.step, stream.begin() + 16 * (c.step + 1));
      // The expected block comes from path 0 even when path 0 is under test, so the OpenSSL
      // comparison below supplies the independent check over all 20 blocks.
      EXPECT_EQ(block, encrypt_block(0, kNistKey, hex(c.next)));
      EXPECT_EQ(stream, openssl_ctr(kNistKey.data(), hex(c.iv).data(), Bytes(16 * 20, 0)));
    }
  }
}

TEST(Aes, LengthsZeroSixteenAndSeventeen) {
  const Bytes iv = hex("000102030405060708090a0b0c0d0e0f");
  // The 32 bytes cover the longest case, 17: one full block and a single byte of the next.
  const Bytes ks = run(0, kNistKey, iv, Bytes(32, 0));  // two keystream blocks
  for (int path : paths()) {
    SCOPED_TRACE(path);
    // With length 0 the call must still return success and write nothing.
    uint8_t untouched[4] = {1, 2, 3, 4};
    EXPECT_EQ(orvo_bible_aes128_ctr_xor_path(path, kNistKey.data(), iv.data(), untouched, 0), 0);
    EXPECT_EQ(memcmp(untouched, "\x01\x02\x03\x04", 4), 0);
    EXPECT_EQ(run(path, kNistKey, iv, Bytes(16, 0)), Bytes(ks.begin(), ks.begin() + 16));
    EXPECT_EQ(run(path, kNistKey, iv, Bytes(17, 0)), Bytes(ks.begin(), ks.begin() + 17));
  }
}

TEST(Aes, BothPathsMatchOpenSslOnRandomData) {
  // A fixed seed gives the same keys and data on each run, so a reported length and path can be
  // reproduced.
  std::mt19937_64 rng(20240611);
  std::vector<size_t> lengths;
  // Lengths 0 to 300 meet each possible partial last block, 0 to 15 bytes, many times over.
  for (size_t n = 0; n <= 300; n++) lengths.push_back(n);
  for (size_t n : {511u, 1000u, 4095u, 4096u, 4097u, 65537u, 1u << 20}) lengths.push_back(n);
  for (size_t len : lengths) {
    Bytes key(16), iv(16), data(len);
    for (auto &b : key) b = (uint8_t)rng();
    for (auto &b : iv) b = (uint8_t)rng();
    if (len % 3 == 0) memset(iv.data() + 8, 0xff, 8);  // carries into the upper half
    for (auto &b : data) b = (uint8_t)rng();
    const Bytes want = openssl_ctr(key.data(), iv.data(), data);
    for (int path : paths()) {
      Bytes got = run(path, key, iv, data);
      ASSERT_EQ(got, want) << "length " << len << " path " << path;
      // Applying the same keystream twice restores the input. That alone would also hold for a
      // wrong keystream, so the comparison with OpenSSL comes first.
      EXPECT_EQ(run(path, key, iv, got), data) << "length " << len << " path " << path;
    }
  }
}

// The four-block input moves the counter on several times, so a cipher that counted in the
// caller's buffer would be caught.
TEST(Aes, IvIsNotChanged) {
  Bytes iv = kNistIv, d = kNistPlain;
  orvo_bible_aes128_ctr_xor(kNistKey.data(), iv.data(), d.data(), d.size());
  EXPECT_EQ(iv, kNistIv);
}
