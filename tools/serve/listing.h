// The body of /v1/versions: the built-in catalogue, each row with the counts
// the catalogue advertises ("books", "verses"), the counts of what the text
// really holds ("real_books", "real_verses", null without the reader) and
// the writing direction of its language ("ltr" or "rtl").
#pragma once

#include <string>

// Builds the catalogue once, on a thread of its own so that the versions it
// loads are freed when it is done. Call before the server starts.
void serve_build_catalogue();

// The catalogue built by serve_build_catalogue(), a JSON array.
const std::string &serve_catalogue();

// True for the languages written right to left (ISO 639-3 code: heb, ara, ...).
bool serve_lang_is_rtl(const char *lang);
