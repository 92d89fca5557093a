/*
 * Checks a parsed request head and the If-None-Match list that may come with it. serve_check_head
 * first looks at the target, then, if the library's pointers still lie in its read buffer, has
 * check_layout walk the NULs left between the strings. After that it checks each field by itself,
 * and last the rules that span fields: Host, Content-Length and Transfer-Encoding. The first rule
 * broken decides the status and message, so the order of the checks decides what the client is
 * told. Nothing is kept between calls.
 */
#include "request_head.h"

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

bool is_tchar(unsigned char c) {
  // strchr also finds the terminating NUL of its list, so c != 0 must be tested first or a NUL
  // would count as a name character.
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

// A byte a field value may hold: visible ASCII, space, tab and any byte from
// 0x80 up.
bool is_value_byte(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7f); }

// A byte a request target may hold as sent. Bytes from 0x80 up are let
// through (a client may send UTF-8 as typed); the path and parameters are
// checked as UTF-8 once decoded.
bool is_target_byte(unsigned char c) { return c > 0x20 && c != 0x7f; }

bool is_ows(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_ows(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ows(s.back())) s.remove_suffix(1);
  return s;
}

bool iequal(std::string_view a, const char *b) {
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// uri-host [":" port]: an IP literal in brackets, or a name or IPv4
// address of unreserved, percent-encoded and sub-delimiter characters.
bool valid_host(std::string_view v) {
  // Both branches leave i just past the host, at the end or at the ':' of a port. For "[::1]:8080"
  // close is 4 and i becomes 5, the colon. An empty value passes, and so does a colon with no
  // digits after it.
  size_t i = 0;
  if (!v.empty() && v[0] == '[') {
    size_t close = v.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (i = 1; i < close; ++i) {
      char c = v[i];
      bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      if (!hex && c != ':' && c != '.') return false;
    }
    i = close + 1;
  } else {
    for (; i < v.size() && v[i] != ':'; ++i) {
      unsigned char c = (unsigned char)v[i];
      bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (!alnum && (c == 0 || !std::strchr("-._~!$&'()*+,;=%", c))) return false;
    }
  }
  if (i == v.size()) return true;
  if (v[i] != ':') return false;
  for (++i; i < v.size(); ++i)
    if (v[i] < '0' || v[i] > '9') return false;
  return true;
}

bool inside(const RequestHead &h, const char *p) {
  // Compared as integers because the pointers may belong to different blocks, where < on the
  // pointers themselves has no defined order. The end of the block counts as inside.
  auto at = (uintptr_t)p, start = (uintptr_t)h.method;
  return p && h.method && at >= start && at <= start + h.size;
}

bool all_nul(const char *p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != '\0') return false;
  return true;
}

HeadVerdict refuse(int status, std::string why) { return HeadVerdict{status, std::move(why)}; }

// The block as the library left it: "METHOD\0TARGET\0VERSION\0\0", then
// "NAME\0 VALUE\0\0" for each field, then "\0\0". Anything else there (a
// byte after a NUL that ended a string early, one NUL where CRLF belongs, a
// line the library dropped or moved) is a head it read differently from
// what was sent.
HeadVerdict check_layout(const RequestHead &h) {
  // For "GET /x HTTP/1.1" the target must start at offset 4 and the version at 4 + 2 + 1 = 7. The
  // caller has already found the target and the version inside the block, which this arithmetic
  // relies on.
  const char *end = h.method + h.size;
  if (h.method + std::strlen(h.method) + 1 != h.target_at ||
      h.target_at + h.target.size() + 1 != h.version)
    return refuse(400,
                  "the request line must be a method, a target and a version, one space apart, "
                  "with no NUL byte");
  // From here p stands on the NUL that ends the last string read; the two NULs from p on are where
  // that line's CR and LF were.
  const char *p = h.version + std::strlen(h.version);
  for (size_t i = 0; i < h.field_count; ++i) {
    const HeadField &f = h.fields[i];
    // A string outside the block is one the library had to build elsewhere, as it does when it
    // joins folded lines. This test must come before any pointer arithmetic on the field.
    if (!inside(h, f.name) || !inside(h, f.value))
      return refuse(400, "a header line continues on the next line (obsolete line folding)");
    if (p + 2 != f.name || !all_nul(p, 2))
      return refuse(400, "each line of the head must end in CRLF and hold no NUL byte");
    // The NUL here took the colon's place. Between it and the value only spaces and tabs may
    // stand, so "Host: a" has its value at name + 6 with one space at name + 5.
    const char *colon = f.name + std::strlen(f.name);
    if (f.value <= colon) return refuse(400, "a header line could not be read");
    for (const char *q = colon + 1; q < f.value; ++q)
      if (!is_ows(*q)) return refuse(400, "each line of the head must hold no NUL byte");
    p = f.value + std::strlen(f.value);
  }
  // Four NULs must be left: the CRLF of the last line and that of the empty line. A line the
  // library passed over would leave more bytes than that before end.
  if (p + 4 != end || !all_nul(p, 4))
    return refuse(400,
                  "each line of the head must end in CRLF and hold no NUL byte, and each header "
                  "line must be NAME: VALUE");
  return {};
}

}  // namespace

HeadVerdict serve_check_head(const RequestHead &h) {
  if (!h.method || !h.version) return refuse(400, "the request line could not be read");
  if (h.target.empty()) return refuse(400, "the request has no target");
  for (char c : h.target)
    if (!is_target_byte((unsigned char)c))
      return refuse(400, "the request target holds a space or a control character");
  // A head size of 0, passed when the library reports none, also makes this false, as the version
  // cannot then lie both inside the block and after the method.
  bool in_place = inside(h, h.target_at) && inside(h, h.version) &&
                  (uintptr_t)h.target_at > (uintptr_t)h.method &&
                  (uintptr_t)h.version > (uintptr_t)h.target_at;
  if (in_place) {
    if (HeadVerdict v = check_layout(h); v.status) return v;
  }

  bool http10 = std::strcmp(h.version, "HTTP/1.0") == 0;
  int hosts = 0, lengths = 0;
  // Several Transfer-Encoding fields are joined into one list in the order sent, so "gzip"
  // followed by "chunked" is judged as "gzip,chunked".
  std::string codings;
  for (size_t i = 0; i < h.field_count; ++i) {
    const HeadField &f = h.fields[i];
    std::string_view name = f.name ? f.name : "";
    std::string_view value = trim(f.value ? f.value : "");
    if (name.empty()) return refuse(400, "a header line has no name");
    for (char c : name)
      if (!is_tchar((unsigned char)c))
        return refuse(400,
                      "a header name holds whitespace or a character names may not hold; "
                      "no whitespace may come before the colon");
    for (char c : value)
      if (!is_value_byte((unsigned char)c))
        return refuse(400, "a header value holds a control character");
    if (iequal(name, "Host")) {
      ++hosts;
      if (!valid_host(value)) return refuse(400, "the Host header is not a host and port");
    } else if (iequal(name, "Content-Length")) {
      ++lengths;
    } else if (iequal(name, "Transfer-Encoding")) {
      if (!codings.empty()) codings += ',';
      codings += value;
    }
  }
  // HTTP/1.0 may leave Host out, but two are refused in either version.
  if (hosts > 1 || (!http10 && hosts == 0))
    return refuse(400, "an HTTP/1.1 request carries exactly one Host header");
  // Repeated lengths are refused even when they are equal; the values are not compared.
  if (lengths > 1) return refuse(400, "Content-Length is given more than once");
  if (!codings.empty()) {
    if (http10) return refuse(400, "an HTTP/1.0 request cannot carry Transfer-Encoding");
    if (lengths)
      return refuse(400, "a request cannot carry both Content-Length and Transfer-Encoding");
    // A list of codings; chunked must come last, once.
    std::string_view rest = codings, last;
    bool chunked = false, unknown = false, twice = false;
    while (!rest.empty()) {
      size_t comma = rest.find(',');
      std::string_view item = trim(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
      if (item.empty()) continue;
      if (iequal(item, "chunked")) {
        twice = twice || chunked;
        chunked = true;
      } else {
        unknown = true;
      }
      last = item;
    }
    // This comes before the 501, so a list in the wrong order is a 400 whatever it names:
    // "chunked, gzip" gets 400 and "gzip, chunked" gets 501. A list of commas alone leaves last
    // empty and is refused here as well.
    if (!iequal(last, "chunked") || twice)
      return refuse(400, "Transfer-Encoding must end in chunked, given once");
    if (unknown) return refuse(501, "the only transfer coding served is chunked");
  }
  return {};
}

bool serve_if_none_match(std::string_view field, std::string_view etag) {
  std::string_view s = trim(field);
  if (s == "*") return true;
  bool any = false, match = false;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (is_ows(s[i]) || s[i] == ',')) ++i;
    if (i == s.size()) break;
    // The weak mark is skipped before the comparison, so W/"a" matches the etag "a".
    if (s.compare(i, 2, "W/") == 0) i += 2;
    if (i >= s.size() || s[i] != '"') return false;
    size_t close = i + 1;
    // The search runs to the closing quote, so a comma inside a tag is part of it and does not
    // split the list.
    for (; close < s.size() && s[close] != '"'; ++close) {
      unsigned char c = (unsigned char)s[close];
      if (c < 0x21 || c == 0x7f) return false;  // not a tag character
    }
    if (close == s.size()) return false;
    // A match does not return at once: the rest of the list must still be read, as a malformed
    // item later on makes the whole field match nothing.
    if (s.substr(i, close + 1 - i) == etag) match = true;
    any = true;
    i = close + 1;
    while (i < s.size() && is_ows(s[i])) ++i;
    if (i < s.size() && s[i] != ',') return false;
  }
  return any && match;
}
