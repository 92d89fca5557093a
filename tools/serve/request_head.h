// The request line and headers, checked as HTTP/1.1 wants them before any
// handler runs. The HTTP library is lenient: it truncates a target or a
// value at a NUL, joins folded lines, keeps whitespace before a colon and
// lets a request carry two lengths. What it hands over, though, points into
// its read buffer, where it parsed the head in place (each separator,
// CR and LF overwritten with a NUL): so the bytes around those pointers tell
// what the client really sent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct HeadField {
  const char *name;
  const char *value;
};

struct RequestHead {
  const char *method = nullptr;       // the request line's start, in the library's buffer
  size_t size = 0;                    // bytes of the head, up to the end of its empty line
  const char *target_at = nullptr;    // where the library holds the target (rewritten later)
  std::string_view target;            // the target as it first stood there, up to any NUL
  const char *version = nullptr;      // "HTTP/1.1"
  const HeadField *fields = nullptr;  // the header fields in the order sent
  size_t field_count = 0;
};

struct HeadVerdict {
  int status = 0;   // 0: fine; else 400, or 501 for a transfer coding the server does not know
  std::string why;  // for the error body
};

// Checks a request head. When the pointers do not lie in one block the
// library keeps its own copies, and only what the strings themselves show is
// checked.
HeadVerdict serve_check_head(const RequestHead &head);

// Whether an If-None-Match field value (several fields joined with ", ")
// matches etag, a strong tag such as "\"0123abcd\"": "*" does, and so does a
// list naming the tag, weak (W/"…") or not. A malformed list matches nothing.
bool serve_if_none_match(std::string_view field, std::string_view etag);
