// What the tool writes: JSON that is always valid UTF-8, text cleaned the
// same way, padding by display width, and the check that standard output
// really took what was written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <yyjson.h>

// s with each byte that does not start a valid UTF-8 character replaced by
// U+FFFD, as the reader library writes its JSON.
std::string utf8_clean(std::string_view s);

// An excerpt cut by bytes (the core's search snippet): the partial
// characters at its two ends are dropped, then what remains is cleaned.
std::string utf8_trim_cut(std::string_view s);

// The core's search excerpt: a "." at either end marks a cut there; the
// partial characters next to each cut are dropped, the dots are kept.
std::string utf8_trim_excerpt(std::string_view s);

// The width of s on a terminal (East Asian wide characters count 2,
// combining marks 0), and s padded with blanks to width w.
size_t display_width(std::string_view s);
std::string pad_right(std::string_view s, size_t w);
std::string pad_left(std::string_view s, size_t w);

// Writes a document as one line of JSON and a line feed, and frees it.
// Returns the exit status: 0, or 2 with a message on standard error when the
// document cannot be written (no output is printed then).
int print_json_doc(yyjson_mut_doc *doc);

// The same for a document the caller keeps (and frees).
int print_json_doc_kept(yyjson_mut_doc *doc);

// Writes JSON text produced elsewhere (the core's or the reader's) after
// checking that it parses; 2 with a message when it does not.
int print_json_text(const char *json, const char *what);

// Called once at the end: 0 when everything written to standard output
// reached it, else 2 after a message naming the reason.
int finish_output();
