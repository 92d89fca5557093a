/*
 * Turns the raw query string into decoded name and value pairs, or into a message for the error
 * reply. It cuts the string at '&' and '=' first and decodes each half after that, so an escaped
 * %26 or %3D stays inside its name or value. The text check runs on the decoded bytes, since an
 * escape such as %00 or %FF brings in bytes the raw string does not show.
 */
#include "query.h"

#include <utf8proc.h>

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parameter names are quoted in messages, cut to 40 bytes and printable.
std::string quoted_name(std::string_view raw) {
  std::string out = "'";
  for (size_t i = 0; i < raw.size() && i < 40; ++i) {
    unsigned char c = (unsigned char)raw[i];
    out += (c >= 0x20 && c < 0x7f && c != '\'') ? (char)c : '?';
  }
  return out + "'";
}

}  // namespace

bool serve_percent_decode(std::string_view in, bool plus_is_space, std::string &out) {
  out.clear();
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '%') {
      // Two more bytes must follow the '%': "%4" is refused here, while "%41" gives 4 * 16 + 1 =
      // 65, an 'A'.
      if (i + 2 >= in.size()) return false;
      int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out += (char)(hi * 16 + lo);
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return true;
}

bool serve_valid_text(std::string_view s) {
  const auto *p = reinterpret_cast<const utf8proc_uint8_t *>(s.data());
  utf8proc_ssize_t left = (utf8proc_ssize_t)s.size();
  while (left > 0) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
    if (n <= 0 || cp < 0) return false;
    if (utf8proc_category(cp) == UTF8PROC_CATEGORY_CC) return false;
    p += n;
    left -= n;
  }
  return true;
}

std::string serve_parse_query(std::string_view qs, Query &out) {
  out.params.clear();
  size_t pos = 0;
  while (pos <= qs.size()) {
    size_t amp = qs.find('&', pos);
    if (amp == std::string_view::npos) amp = qs.size();
    std::string_view piece = qs.substr(pos, amp - pos);
    pos = amp + 1;
    if (piece.empty()) continue;
    size_t eq = piece.find('=');
    std::string_view raw_name = piece.substr(0, eq);
    std::string_view raw_value = eq == std::string_view::npos ? std::string_view{}
                                                              : piece.substr(eq + 1);
    QueryParam p;
    // The raw name is quoted here because decoding may have stopped halfway; the later messages
    // quote p.name, which has passed both checks.
    if (!serve_percent_decode(raw_name, true, p.name) || !serve_valid_text(p.name))
      return "bad parameter name " + quoted_name(raw_name);
    if (!serve_percent_decode(raw_value, true, p.value))
      return "bad percent-encoding in parameter " + quoted_name(p.name);
    if (!serve_valid_text(p.value))
      return "parameter " + quoted_name(p.name) + " holds invalid UTF-8 or a control character";
    // Names are compared once decoded, so "a=1&%61=2" is a repeat too. On an error, out keeps the
    // parameters read before it.
    if (serve_query_get(out, p.name)) return "parameter " + quoted_name(p.name) + " given twice";
    out.params.push_back(std::move(p));
  }
  return "";
}

// The pointer leads into q.params and holds only until q is changed or destroyed. A parameter
// given without a value yields a pointer to an empty string, not nullptr.
const std::string *serve_query_get(const Query &q, std::string_view name) {
  for (const QueryParam &p : q.params)
    if (p.name == name) return &p.value;
  return nullptr;
}
