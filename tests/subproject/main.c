/* Reads John 3:16 from the library built as a subproject, and checks that
 * the header's version macros agree with one another. */
#include <stdio.h>
#include <string.h>

#include "orvo_bible.h"

#define STR2(x) #x
#define STR(x) STR2(x)

int main(void) {
  const char *joined = STR(ORVO_BIBLE_VERSION_MAJOR) "." STR(ORVO_BIBLE_VERSION_MINOR) "." STR(
      ORVO_BIBLE_VERSION_PATCH);
  if (strcmp(joined, ORVO_BIBLE_VERSION_STRING) != 0) {
    fprintf(stderr, "version macros disagree: %s and %s\n", joined, ORVO_BIBLE_VERSION_STRING);
    return 1;
  }
  if (bible_load("kjv") != 0 || bible_lookup("John 3:16") != 0) {
    fprintf(stderr, "%s\n", bible_last_error());
    return 1;
  }
  printf("%s\n", orvo_text_last());
  return 0;
}
