/* A C host: opens the library at run time, resolves the 14 functions and
 * calls the versions listing, as a plain C application would. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

/* Runs as a pass or fail check whose exit status is 2 without a library argument, 1 at the first
   failed check and 0 at the end. Every name is resolved before anything is called, so the later
   calls can rely on their symbols. */
static const char *const names[] = {"bible_load",       "bible_versions_json", "bible_lookup",
                                    "bible_text",       "bible_chapter",       "bible_chapter_text",
                                    "bible_search",     "bible_search_count",  "bible_search_field",
                                    "bible_crossrefs",  "orvo_crossrefs_json", "bible_import_file",
                                    "bible_last_error", "orvo_text_last"};

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
    return 2;
  }
  /* RTLD_NOW makes unresolved references fail here instead of at a later call. */
  void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  for (size_t i = 0; i < sizeof names / sizeof names[0]; i++) {
    if (!dlsym(lib, names[i])) {
      fprintf(stderr, "missing symbol %s\n", names[i]);
      return 1;
    }
  }
  /* The pointers are filled through void ** because ISO C defines no conversion from dlsym's void
     * to a function pointer. */
  const char *(*versions_json)(void);
  const char *(*last_error)(void);
  int (*load)(const char *);
  *(void **)&versions_json = dlsym(lib, "bible_versions_json");
  *(void **)&last_error = dlsym(lib, "bible_last_error");
  *(void **)&load = dlsym(lib, "bible_load");

  /* Must precede the failing load below, which sets the error text. */
  if (strcmp(last_error(), "") != 0) {
    fprintf(stderr, "fresh thread has an error text\n");
    return 1;
  }
  const char *json = versions_json();
  size_t len = strlen(json);
  /* The length is exact, so any change to the listing's size must be matched here; 13 is the
     prefix's length without its escapes. */
  if (len != 3354 || strncmp(json, "[{\"id\":\"kjv\",", 13) != 0) {
    fprintf(stderr, "unexpected listing (%zu bytes)\n", len);
    return 1;
  }
  if (load("no-such-version") != -1 || strcmp(last_error(), "bible_load: unknown version") != 0) {
    fprintf(stderr, "unexpected result for an unknown version: %s\n", last_error());
    return 1;
  }
  printf("c host: %zu-byte listing, 14 symbols resolved\n", len);
  dlclose(lib);
  return 0;
}
