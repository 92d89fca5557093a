// Query strings and path segments of a request, decoded strictly: a bad
// percent escape, invalid UTF-8 or a control character is an error the
// client hears about (400), never something passed on to the library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct QueryParam {
  std::string name;
  std::string value;
};

struct Query {
  std::vector<QueryParam> params;
};

// Decodes %XX escapes (and '+' as a space when plus_is_space) from in into
// out. Returns false on a '%' not followed by two hex digits.
bool serve_percent_decode(std::string_view in, bool plus_is_space, std::string &out);

// True when s is valid UTF-8 holding no control character (C0, DEL or C1).
bool serve_valid_text(std::string_view s);

// Parses "a=1&b=x+y" into out. Returns "" on success, otherwise the reason,
// naming the parameter: a bad escape, invalid text, or a name given twice.
// Empty pieces ("a=1&&b=2") are skipped; "a" alone is a with value "".
std::string serve_parse_query(std::string_view qs, Query &out);

// Returns the value of the parameter with this name, or NULL.
const std::string *serve_query_get(const Query &q, std::string_view name);
