// Output of the tool; see output.h.
#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orvo_utf8.h"

namespace {

// Length of the valid UTF-8 character at s[i], or 0 when none starts there.
size_t char_len(std::string_view s, size_t i) {
  return orvo_utf8_char_len(s.data() + i, s.size() - i);
}

// Continuation bytes have the form 10xxxxxx, that is 0x80 to 0xBF.
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string utf8_clean(std::string_view s) {
  // Three bytes per input byte is the worst case, since U+FFFD takes three bytes in UTF-8: two bad
  // bytes grow to six. The buffer is then cut to the length really written.
  std::string out(3 * s.size(), '\0');
  out.resize(orvo_utf8_clean(s.data(), s.size(), out.data()));
  return out;
}

std::string utf8_trim_cut(std::string_view s) {
  // Up to three continuation bytes at the start are the tail of a character
  // the cut split; an incomplete sequence at the end is its head.
  size_t a = 0;
  while (a < s.size() && a < 3 && is_continuation((unsigned char)s[a])) a++;
  size_t b = s.size();
  // Steps back over at most three continuation bytes to the last lead byte and drops the tail only
  // if that character is incomplete. With ten bytes of three-byte characters the last byte is a
  // lone lead, so b goes from 10 to 9. The bound b - a keeps the scan out of the head already
  // skipped.
  for (size_t back = 1; back <= 3 && back <= b - a; back++) {
    unsigned char c = (unsigned char)s[b - back];
    if (is_continuation(c)) continue;
    if (c >= 0xC0 && char_len(s.substr(0, b), b - back) == 0) b -= back;
    break;
  }
  return utf8_clean(s.substr(a, b - a));
}

std::string utf8_trim_excerpt(std::string_view s) {
  // The dots come off first because they would hide the split characters behind them from
  // utf8_trim_cut. A lone "." counts as the leading dot only, so it is not doubled.
  bool lead = !s.empty() && s.front() == '.';
  if (lead) s.remove_prefix(1);
  bool trail = !s.empty() && s.back() == '.';
  if (trail) s.remove_suffix(1);
  std::string out;
  if (lead) out.push_back('.');
  out += utf8_trim_cut(s);
  if (trail) out.push_back('.');
  return out;
}

size_t display_width(std::string_view s) {
  // Measuring the cleaned copy means that a bad byte counts with the width of the U+FFFD shown in
  // its place.
  std::string clean = utf8_clean(s);
  size_t w = 0;
  for (size_t i = 0; i < clean.size();) {
    utf8proc_int32_t cp = 0;
    utf8proc_ssize_t n = utf8proc_iterate(
        reinterpret_cast<const utf8proc_uint8_t *>(clean.data() + i),
        (utf8proc_ssize_t)(clean.size() - i), &cp);
    if (n <= 0) break;
    int cw = utf8proc_charwidth(cp);
    w += cw > 0 ? (size_t)cw : 0;
    i += (size_t)n;
  }
  return w;
}

std::string pad_right(std::string_view s, size_t w) {
  std::string out(s);
  size_t have = display_width(s);
  // The test also protects the unsigned subtraction: text already wider than w is returned whole,
  // never cut.
  if (have < w) out.append(w - have, ' ');
  return out;
}

std::string pad_left(std::string_view s, size_t w) {
  size_t have = display_width(s);
  std::string out(have < w ? w - have : 0, ' ');
  out.append(s);
  return out;
}

int print_json_doc(yyjson_mut_doc *doc) {
  // The document is freed whether or not the writing succeeded, so the caller must not touch it
  // afterwards.
  int rc = print_json_doc_kept(doc);
  yyjson_mut_doc_free(doc);
  return rc;
}

int print_json_doc_kept(yyjson_mut_doc *doc) {
  yyjson_write_err err{};
  size_t len = 0;
  char *out = doc ? yyjson_mut_write_opts(doc, 0, nullptr, &len, &err) : nullptr;
  if (!out) {
    std::fprintf(stderr, "orvo-bible: cannot write the JSON output: %s\n",
                 doc ? (err.msg ? err.msg : "unknown error") : "out of memory");
    return 2;
  }
  std::fwrite(out, 1, len, stdout);
  std::fputc('\n', stdout);
  // The text was allocated with yyjson's default allocator, which is malloc, so the caller
  // releases it with free.
  std::free(out);
  return 0;
}

int print_json_text(const char *json, const char *what) {
  size_t len = json ? std::strlen(json) : 0;
  yyjson_read_err err{};
  // Parsing is only a check, and the text is printed exactly as it came. The cast is allowed
  // because yyjson changes its input only when the in-place flag is set, and no flags are passed
  // here.
  yyjson_doc *doc = len ? yyjson_read_opts(const_cast<char *>(json), len, 0, nullptr, &err)
                        : nullptr;
  if (!doc) {
    std::fprintf(stderr, "orvo-bible: %s gave no valid JSON%s%s\n", what, len ? ": " : "",
                 len ? err.msg : "");
    return 2;
  }
  yyjson_doc_free(doc);
  std::fwrite(json, 1, len, stdout);
  std::fputc('\n', stdout);
  return 0;
}

int finish_output() {
  // An earlier write may have failed and left only the stream's error flag, with nothing for
  // fflush to do. Clearing errno keeps an unrelated old value from being named as the reason; the
  // message then says "write error".
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    int e = errno;
    std::fprintf(stderr, "orvo-bible: cannot write the output: %s\n",
                 e ? std::strerror(e) : "write error");
    return 2;
  }
  return 0;
}
