// Raw DEFLATE (RFC 1951) inflate: into a buffer of a known size, or into a
// heap buffer grown until it holds the result. Bytes after the final block
// are not read. An allocation that fails is reported as such, apart from a
// stream that does not decode.
#include <libdeflate.h>

#include <stdint.h>

#include "decode.h"
#include "heap.h"

namespace {

// DEFLATE cannot expand by more than about 1032:1 (a 258-byte match in
// under 2 bits); a buffer that large that still overflows means the stream
// is not one we can inflate.
constexpr size_t kMaxRatio = 1040;
constexpr size_t kSlack = 64 * 1024;

}  // namespace

extern "C" int orvo_inflate_exact(const void *src, size_t src_len, void *out, size_t size) {
  if (!src || !out) return ORVO_INFLATE_CORRUPT;
  libdeflate_decompressor *d = libdeflate_alloc_decompressor();
  if (!d) return ORVO_INFLATE_NOMEM;
  size_t in_used = 0, produced = 0;
  libdeflate_result r = libdeflate_deflate_decompress_ex(d, src, src_len, out, size, &in_used,
                                                         &produced);
  libdeflate_free_decompressor(d);
  return r == LIBDEFLATE_SUCCESS && produced == size ? ORVO_INFLATE_OK : ORVO_INFLATE_CORRUPT;
}

extern "C" void *orvo_inflate_to_heap(const void *src, size_t src_len, size_t *out_len,
                                      int *status) {
  int st = ORVO_INFLATE_CORRUPT;
  if (status) *status = st;
  if (out_len) *out_len = 0;
  if (!src || !out_len) return nullptr;

  size_t cap = src_len > (SIZE_MAX - kSlack) / kMaxRatio ? SIZE_MAX : src_len * kMaxRatio + kSlack;
  size_t size = src_len > (cap - kSlack) / 8 ? cap : src_len * 8 + kSlack;

  libdeflate_decompressor *d = libdeflate_alloc_decompressor();
  if (!d) {
    if (status) *status = ORVO_INFLATE_NOMEM;
    return nullptr;
  }

  unsigned char *buf = nullptr;
  void *result = nullptr;
  for (;;) {
    // Each attempt starts over, so the old contents need not be kept.
    orvo_free(buf);
    buf = static_cast<unsigned char *>(orvo_malloc(size));
    if (!buf) {
      st = ORVO_INFLATE_NOMEM;
      break;
    }
    size_t in_used = 0, produced = 0;
    libdeflate_result r = libdeflate_deflate_decompress_ex(d, src, src_len, buf, size, &in_used,
                                                           &produced);
    if (r == LIBDEFLATE_SUCCESS) {
      // The buffer may be larger than the result; callers only read
      // *out_len bytes and release it soon.
      *out_len = produced;
      result = buf;
      buf = nullptr;
      st = ORVO_INFLATE_OK;
      break;
    }
    if (r != LIBDEFLATE_INSUFFICIENT_SPACE || size >= cap) break;
    size = size > cap / 2 ? cap : size * 2;
  }
  orvo_free(buf);
  libdeflate_free_decompressor(d);
  if (status) *status = st;
  return result;
}
