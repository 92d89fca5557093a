/*
 * orvo_bible_cold_probe: one measured load in a process of its own, linked
 * against the shared object the way a host links it. The cold-load driver
 * (cold_load.cpp) runs it with fork + exec, once per sample, so that every
 * sample starts from an untouched heap.
 *
 *   orvo_bible_cold_probe process ID   first load of ID on the main thread
 *   orvo_bible_cold_probe thread ID    first load of ID on a new thread
 *   orvo_bible_cold_probe warm ID N    N threads one after another, each
 *                                      loading ID and ending (releasing it);
 *                                      reports the median of threads 2..N
 *   orvo_bible_cold_probe all          every built-in version on one thread
 *
 * Prints one line: "ns=<load time> minflt=<page faults> anon_kb=<anonymous
 * resident memory the load added>", faults counted for the loading thread.
 */
#define _GNU_SOURCE
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#include "orvo_bible.h"

typedef struct Sample {
  long long ns;
  long minflt;
  long anon_kb;
} Sample;

static long long now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static long thread_minflt(void) {
  struct rusage ru;
  getrusage(RUSAGE_THREAD, &ru);
  return ru.ru_minflt;
}

/* RssAnon of /proc/self/status in kB: the heap and stacks, without the
 * pages of the mapped files (the shared object's containers among them). */
static long anon_kb(void) {
  FILE *f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, "RssAnon:", 8) == 0) {
      kb = strtol(line + 8, NULL, 10);
      break;
    }
  }
  fclose(f);
  return kb;
}

/* The ids of the built-in versions, read from the listing. */
static int version_ids(char ids[][64], int max) {
  const char *json = bible_versions_json();
  int n = 0;
  for (const char *p = strstr(json, "\"id\":\""); p && n < max; p = strstr(p, "\"id\":\"")) {
    p += 6;
    const char *e = strchr(p, '"');
    if (!e || e - p >= 64) break;
    memcpy(ids[n], p, (size_t)(e - p));
    ids[n][e - p] = '\0';
    n++;
    p = e;
  }
  return n;
}

typedef struct Job {
  const char *id; /* null: every version */
  Sample s;
  int rc;
} Job;

static void *run_job(void *arg) {
  Job *job = (Job *)arg;
  static char ids[128][64];
  int n = 0;
  if (!job->id) n = version_ids(ids, 128); /* outside the timed part */
  long a0 = anon_kb();
  long f0 = thread_minflt();
  long long t0 = now_ns();
  job->rc = 0;
  if (job->id) {
    job->rc = bible_load(job->id);
  } else {
    for (int i = 0; i < n && job->rc == 0; i++) job->rc = bible_load(ids[i]);
  }
  long long t1 = now_ns();
  job->s.minflt = thread_minflt() - f0;
  job->s.anon_kb = anon_kb() - a0;
  job->s.ns = t1 - t0;
  return NULL;
}

static int on_thread(Job *job) {
  pthread_t t;
  if (pthread_create(&t, NULL, run_job, job) != 0) return -1;
  pthread_join(t, NULL);
  return job->rc;
}

static int by_ns(const void *a, const void *b) {
  long long x = ((const Sample *)a)->ns, y = ((const Sample *)b)->ns;
  return (x > y) - (x < y);
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s process|thread|warm|all [ID [N]]\n", argv[0]);
    return 2;
  }
  const char *mode = argv[1];
  const char *id = argc > 2 ? argv[2] : "kjv";
  Job job = {id, {0, 0, 0}, -1};
  Sample out;
  if (strcmp(mode, "process") == 0) {
    run_job(&job);
    out = job.s;
  } else if (strcmp(mode, "thread") == 0) {
    if (on_thread(&job) != 0) job.rc = -1;
    out = job.s;
  } else if (strcmp(mode, "all") == 0) {
    job.id = NULL;
    run_job(&job);
    out = job.s;
  } else if (strcmp(mode, "warm") == 0) {
    int n = argc > 3 ? atoi(argv[3]) : 21;
    if (n < 2 || n > 1000) n = 21;
    Sample *s = (Sample *)calloc((size_t)n, sizeof *s);
    if (!s) return 1;
    for (int i = 0; i < n; i++) {
      if (on_thread(&job) != 0) break;
      s[i] = job.s;
    }
    qsort(s + 1, (size_t)(n - 1), sizeof *s, by_ns);
    out = s[1 + (n - 1) / 2];
    free(s);
  } else {
    fprintf(stderr, "unknown mode %s\n", mode);
    return 2;
  }
  if (job.rc != 0) {
    fprintf(stderr, "bible_load failed: %s\n", bible_last_error());
    return 1;
  }
  printf("ns=%lld minflt=%ld anon_kb=%ld\n", out.ns, out.minflt, out.anon_kb);
  return 0;
}
