/* Resident memory of idle threads: starts N threads (default stacks) that
 * wait on a barrier, and prints how much the process's resident set grew
 * per thread. Built twice, linked against the library and not, so that the
 * two runs give the library's cost for threads that never call it (its
 * thread-local storage is part of every thread's static TLS block).
 *   idle_threads [N] [--call]   --call: each thread first asks for one
 *                               cross-reference list (its state is made) */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef WITH_LIBRARY
#include "orvo_bible.h"
#endif

static pthread_barrier_t ready, done;
static int call_library;

static long rss_kib(void) {
  FILE *f = fopen("/proc/self/status", "r");
  char line[256];
  long kib = -1;
  while (f && fgets(line, sizeof line, f))
    if (strncmp(line, "VmRSS:", 6) == 0) kib = strtol(line + 6, NULL, 10);
  if (f) fclose(f);
  return kib;
}

static void *idle(void *arg) {
  (void)arg;
#ifdef WITH_LIBRARY
  if (call_library && bible_crossrefs("John 3:16") != 0) abort();
#endif
  pthread_barrier_wait(&ready);
  pthread_barrier_wait(&done);
  return NULL;
}

int main(int argc, char **argv) {
  int n = argc > 1 ? atoi(argv[1]) : 1000;
  call_library = argc > 2 && strcmp(argv[2], "--call") == 0;
  pthread_t *t = calloc((size_t)n, sizeof *t);
  pthread_barrier_init(&ready, NULL, (unsigned)n + 1);
  pthread_barrier_init(&done, NULL, (unsigned)n + 1);
  long before = rss_kib();
  for (int i = 0; i < n; i++)
    if (pthread_create(&t[i], NULL, idle, NULL) != 0) return 1;
  pthread_barrier_wait(&ready);
  long after = rss_kib();
  pthread_barrier_wait(&done);
  for (int i = 0; i < n; i++) pthread_join(t[i], NULL);
  printf("%d threads: %ld KiB resident, %.1f KiB a thread\n", n, after - before,
         (double)(after - before) / n);
  free(t);
  return 0;
}
