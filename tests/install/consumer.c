/* A program built against an installed liborvo_bible: it lists the versions,
 * loads one and reads a verse, the way a packaged application would. */
#include <stdio.h>
#include <string.h>

#include <orvo_bible.h>

int main(int argc, char **argv) {
  const char *how = argc > 1 ? argv[1] : "consumer";
  const char *json = bible_versions_json();
  size_t len = strlen(json);
  if (len == 0 || json[0] != '[' || strstr(json, "\"id\":\"kjv\"") == NULL) {
    fprintf(stderr, "%s: unexpected versions listing (%zu bytes)\n", how, len);
    return 1;
  }
  if (bible_load("kjv") != 0) {
    fprintf(stderr, "%s: bible_load failed: %s\n", how, bible_last_error());
    return 1;
  }
  if (bible_lookup("John 3:16") != 0) {
    fprintf(stderr, "%s: bible_lookup failed: %s\n", how, bible_last_error());
    return 1;
  }
  const char *verse = orvo_text_last();
  if (strstr(verse, "God so loved the world") == NULL) {
    fprintf(stderr, "%s: unexpected text for John 3:16: %s\n", how, verse);
    return 1;
  }
  printf("%s: %zu-byte listing; John 3:16 (kjv): %s\n", how, len, verse);
  return 0;
}
