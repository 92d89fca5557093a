/* A program built against an installed liborvo_bible_reader: it reads a
 * passage in two versions and a book list, as a packaged application would,
 * and checks that the header's version macros agree with one another. */
#include <stdio.h>
#include <string.h>

#include <orvo_bible_reader.h>

#define STR2(x) #x
#define STR(x) STR2(x)

int main(int argc, char **argv) {
  const char *how = argc > 1 ? argv[1] : "reader consumer";
  const char *joined = STR(ORVO_READER_VERSION_MAJOR) "." STR(ORVO_READER_VERSION_MINOR) "." STR(
      ORVO_READER_VERSION_PATCH);
  if (strcmp(joined, ORVO_READER_VERSION_STRING) != 0) {
    fprintf(stderr, "%s: version macros disagree: %s and %s\n", how, joined,
            ORVO_READER_VERSION_STRING);
    return 1;
  }
  if (orvo_reader_passage("kjv,lsg", "Jn 3:16-18") != 0) {
    fprintf(stderr, "%s: orvo_reader_passage failed: %s\n", how, orvo_reader_last_error());
    return 1;
  }
  const char *json = orvo_reader_json();
  size_t len = strlen(json);
  if (!strstr(json,
              "\"passage\":\"John 3:16\xE2\x80\x93"
              "18\"") ||
      !strstr(json, "God so loved the world") || !strstr(json, "Car Dieu a tant aim\xC3\xA9")) {
    fprintf(stderr, "%s: unexpected passage: %.200s\n", how, json);
    return 1;
  }
  if (orvo_reader_books("kjv") != 0 || !strstr(orvo_reader_json(), "\"book\":\"Jude\"")) {
    fprintf(stderr, "%s: orvo_reader_books failed: %s\n", how, orvo_reader_last_error());
    return 1;
  }
  /* json is no longer valid here: the books call replaced the result */
  printf("%s: John 3:16-18 in kjv and lsg, %zu bytes of JSON\n", how, len);
  return 0;
}
