/* A host linked against the shared library (so its thread-local storage is
 * part of every thread's static TLS block) starts threads with 64 KiB
 * stacks, and each calls every one of the 14 functions. Before the library
 * kept its buffers on the heap, such a thread could not even be created.
 *   small_stacks IMPORT_FILE */
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include "orvo_bible.h"

enum { STACK = 64 * 1024, THREADS = 4 };

static const char *import_path;

#define CHECK(cond)                                                                             \
  do {                                                                                          \
    if (!(cond)) {                                                                              \
      fprintf(stderr, "small_stacks: %s failed (last error: %s)\n", #cond, bible_last_error()); \
      return (void *)1;                                                                         \
    }                                                                                           \
  } while (0)

static void *every_call(void *arg) {
  (void)arg;
  CHECK(strncmp(bible_versions_json(), "[{\"id\":\"kjv\"", 12) == 0);
  CHECK(bible_lookup("John 3:16") == -1); /* nothing loaded yet */
  CHECK(strstr(bible_last_error(), "no version loaded") != NULL);
  CHECK(bible_load("kjv") == 0);
  CHECK(bible_lookup("John 3:16") == 0);
  CHECK(strncmp(orvo_text_last(), "For God so loved", 16) == 0);
  CHECK(strncmp(bible_text("Genesis", 1, 1), "In the beginning", 16) == 0);
  CHECK(bible_chapter("Ps", 23) == 0);
  CHECK(strncmp(bible_chapter_text(), "1\nThe LORD is my shepherd", 25) == 0);
  CHECK(bible_search("only begotten") == 0);
  CHECK(bible_search_count() > 0);
  CHECK(strcmp(bible_search_field(0, "version"), "kjv") == 0);
  CHECK(bible_crossrefs("John 3:16") == 0);
  CHECK(orvo_crossrefs_json()[0] == '[');
  CHECK(bible_import_file(import_path) == 0);
  CHECK(strcmp(bible_text("Genesis", 1, 2), "second line") == 0);
  return NULL;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s IMPORT_FILE\n", argv[0]);
    return 2;
  }
  import_path = argv[1];
  FILE *f = fopen(import_path, "w");
  if (!f || fputs("first line\nsecond line\n", f) < 0 || fclose(f) != 0) return 2;

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (pthread_attr_setstacksize(&attr, STACK) != 0) return 2;
  pthread_t t[THREADS];
  for (int i = 0; i < THREADS; i++) {
    int rc = pthread_create(&t[i], &attr, every_call, NULL);
    if (rc != 0) {
      fprintf(stderr, "small_stacks: pthread_create with a %d-byte stack: %s\n", STACK,
              strerror(rc));
      return 1;
    }
  }
  int failed = 0;
  for (int i = 0; i < THREADS; i++) {
    void *r = NULL;
    pthread_join(t[i], &r);
    failed |= r != NULL;
  }
  if (!failed)
    printf("small_stacks: %d threads of %d KiB stacks called every function\n", THREADS,
           STACK / 1024);
  return failed;
}
