// Per-thread error text, result buffer, heap wrappers and thread-exit release.
#include "reader_context.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <utf8proc.h>

namespace {

// Overwritten whole by a new failure or note, while reader_set_code leaves it standing, so after a
// success the old text can still be here and the code alone tells the outcome.
__thread char g_err[READER_ERR_SIZE];
__thread ReaderCode g_code;
__thread char *g_result;
// Below zero the seam is off; otherwise the number of allocations that may still succeed.
__thread long g_fail_after = -1;

// Releases what the thread owns when it ends. Constructed on the thread's
// first heap use only.
struct ThreadRelease {
  ~ThreadRelease() {
    // Clearing with a null text frees the block without reaching reader_thread_hold, so teardown
    // registers nothing anew.
    reader_set_result(nullptr, 0);
    reader_release_search();
    reader_release_versions();
    reader_release_passage();
    reader_release_aligned();
  }
};

__attribute__((format(printf, 2, 0))) void vwrite(const char *fn, const char *fmt, va_list ap) {
  int n = snprintf(g_err, sizeof g_err, "%s: ", fn);
  // snprintf returns the length it wanted, not what it wrote. Stopping here keeps the size passed
  // below from wrapping round; a prefix that fills the buffer stands cut, without its reason.
  if (n < 0 || (size_t)n >= sizeof g_err) return;
  vsnprintf(g_err + n, sizeof g_err - (size_t)n, fmt, ap);
}

// After a setting of 2, two calls pass and take the count to 0. Zero is not decremented further,
// since -1 would switch the seam off, so each later call fails until a reset.
bool may_allocate() {
  if (g_fail_after < 0) return true;
  if (g_fail_after == 0) return false;
  g_fail_after--;
  return true;
}

void *alc_malloc(void *, size_t n) { return reader_malloc(n); }
void *alc_realloc(void *, void *p, size_t, size_t n) { return reader_realloc(p, n); }
void alc_free(void *, void *p) { reader_free(p); }
const yyjson_alc ALC = {alc_malloc, alc_realloc, alc_free, nullptr};

}  // namespace

int reader_fail(ReaderCode code, const char *fn, const char *fmt, ...) {
  g_code = code;
  va_list ap;
  va_start(ap, fmt);
  vwrite(fn, fmt, ap);
  va_end(ap);
  return -1;
}

int reader_oom(const char *fn) { return reader_fail(ORVO_READER_E_NO_MEMORY, fn, "out of memory"); }

int reader_note(ReaderCode code, const char *fn, const char *fmt, ...) {
  g_code = code;
  va_list ap;
  va_start(ap, fmt);
  vwrite(fn, fmt, ap);
  va_end(ap);
  return 1;
}

void reader_set_error(ReaderCode code, const char *line) {
  g_code = code;
  snprintf(g_err, sizeof g_err, "%s", line);
}

const char *reader_error(void) { return g_err; }

void reader_set_code(ReaderCode code) { g_code = code; }

ReaderCode reader_code(void) { return g_code; }

const char *reader_quote(const char *s, size_t n, char *out) {
  static const char HEX[] = "0123456789abcdef";
  size_t w = 0;
  out[w++] = '"';
  size_t i = 0;
  // The limit is on input bytes. Each gives at most four bytes of output, so 160 plus two quotes,
  // three dots and the NUL make 166, within the 168 of READER_QUOTE_SIZE.
  while (i < n && i < READER_QUOTE_MAX) {
    unsigned char c = (unsigned char)s[i];
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
        if (c == '"' || c == '\\') {
          out[w++] = '\\';
          out[w++] = (char)c;
        } else {
          out[w++] = '\\';
          out[w++] = 'x';
          out[w++] = HEX[c >> 4];
          out[w++] = HEX[c & 15];
        }
      } else {
        out[w++] = (char)c;
      }
      i++;
      continue;
    }
    utf8proc_int32_t cp;
    // Given only the bytes left, a character cut off by the end of s is refused and escaped byte
    // by byte.
    utf8proc_ssize_t len = utf8proc_iterate((const utf8proc_uint8_t *)s + i,
                                            (utf8proc_ssize_t)(n - i), &cp);
    if (len <= 0) {
      out[w++] = '\\';
      out[w++] = 'x';
      out[w++] = HEX[c >> 4];
      out[w++] = HEX[c & 15];
      i++;
      continue;
    }
    // A three-byte character at offset 39 would end at 42, so the copy stops there, and i < n then
    // adds the dots.
    if (i + (size_t)len > READER_QUOTE_MAX) break;  // never cut a character
    memcpy(out + w, s + i, (size_t)len);
    w += (size_t)len;
    i += (size_t)len;
  }
  out[w++] = '"';
  if (i < n) {
    memcpy(out + w, "...", 3);
    w += 3;
  }
  out[w] = '\0';
  return out;
}

void reader_set_result(char *text, size_t) {
  // The old block goes first, so a pointer got earlier from reader_result is dead after this call.
  if (g_result) reader_free(g_result);
  g_result = text;
  if (text) reader_thread_hold();
}

const char *reader_result(void) { return g_result ? g_result : ""; }

// Asking for at least one byte makes NULL mean failure alone, as malloc(0) may return it.
void *reader_malloc(size_t n) { return may_allocate() ? malloc(n ? n : 1) : nullptr; }

// On failure p is still valid and still the caller's to free.
void *reader_realloc(void *p, size_t n) { return may_allocate() ? realloc(p, n ? n : 1) : nullptr; }

void reader_free(void *p) { free(p); }

const yyjson_alc *reader_alc(void) { return &ALC; }

void reader_alloc_fail_after(long after) { g_fail_after = after; }

long reader_alloc_seam(void) { return g_fail_after; }

void reader_thread_hold(void) {
  // Built when control first passes here on a thread, which registers its destructor for that
  // thread's exit.
  static thread_local ThreadRelease release;
  (void)release;
}
