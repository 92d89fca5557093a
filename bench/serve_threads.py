#!/usr/bin/env python3
"""What a server's threads cost: the same search load on `orvo-bible serve`
with --threads 1 and with --threads N (default 15), in one run.

The load: searches for "love" over all 39 built-in versions, five requests of
at most eight versions each, rotated, from 16 clients at once, 3,000 requests
in all. For each server it prints the resident memory after start-up and
after the load, and the CPU time the server spent on the first round over
the 39 versions (where each version is read and folded) and on the whole
load. Goals: the N-thread server ends at <= 1.3 x the RSS of the one-thread
server, and its CPU time for the first round is <= 1.3 x that of the
one-thread server (folding is paid once per process).

usage: bench/serve_threads.py [ORVO_BIBLE_BINARY] [THREADS] [REQUESTS]
       (default build/orvo-bible, 15, 3000)
"""
import concurrent.futures
import http.client
import json
import os
import re
import subprocess
import sys
import time
import urllib.parse

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/orvo-bible"
THREADS = int(sys.argv[2]) if len(sys.argv) > 2 else 15
REQUESTS = int(sys.argv[3]) if len(sys.argv) > 3 else 3000
CLIENTS = 16
TICKS = os.sysconf("SC_CLK_TCK")


def version_ids():
    out = subprocess.run([BIN, "versions", "--json"], capture_output=True, text=True, check=True).stdout
    return [v["id"] for v in json.loads(out)]


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        kb = int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))
    return kb / 1024


def cpu_s(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def get(port, path):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    c.request("GET", path)
    r = c.getresponse()
    r.read()
    c.close()
    return r.status


def measure(threads, paths):
    p = subprocess.Popen([BIN, "serve", "--port", "0", "--threads", str(threads)],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        line = p.stdout.readline()
        m = re.search(r":(\d+)/", line)
        if not m:
            raise SystemExit("server did not start: " + line + p.stderr.read())
        port = int(m.group(1))
        time.sleep(0.2)
        start_rss, start_cpu = rss_mb(p.pid), cpu_s(p.pid)
        # The first round: every version read and folded, one request at a
        # time spread over the pool (each on a new connection).
        with concurrent.futures.ThreadPoolExecutor(len(paths)) as ex:
            statuses = list(ex.map(lambda q: get(port, q), paths))
        first_cpu = cpu_s(p.pid) - start_cpu
        with concurrent.futures.ThreadPoolExecutor(CLIENTS) as ex:
            statuses += list(ex.map(lambda i: get(port, paths[i % len(paths)]), range(REQUESTS)))
        bad = sum(1 for s in statuses if s != 200)
        return {"rss_start": start_rss, "rss_end": rss_mb(p.pid), "cpu_first": first_cpu,
                "cpu_all": cpu_s(p.pid) - start_cpu, "bad": bad}
    finally:
        p.terminate()
        p.wait(timeout=30)


def main():
    ids = version_ids()
    paths = ["/v1/search?q=love&limit=20&versions=" + urllib.parse.quote(",".join(ids[i:i + 8]))
             for i in range(0, len(ids), 8)]
    print("load: %d requests of %d rotated searches for \"love\" over %d versions, %d clients"
          % (REQUESTS, len(paths), len(ids), CLIENTS))
    one = measure(1, paths)
    many = measure(THREADS, paths)
    print("%-10s %10s %10s %12s %10s %6s" % ("threads", "rss_start", "rss_end", "cpu_first_s", "cpu_all_s", "non200"))
    for n, r in ((1, one), (THREADS, many)):
        print("%-10d %8.0fMB %8.0fMB %12.2f %10.2f %6d"
              % (n, r["rss_start"], r["rss_end"], r["cpu_first"], r["cpu_all"], r["bad"]))
    rss_ratio = many["rss_end"] / one["rss_end"]
    cpu_ratio = many["cpu_first"] / one["cpu_first"] if one["cpu_first"] > 0 else float("inf")
    print("RSS after the load, %d threads / 1 thread: %.2f x (goal <= 1.3): %s"
          % (THREADS, rss_ratio, "met" if rss_ratio <= 1.3 else "MISSED"))
    print("CPU of the first round, %d threads / 1 thread: %.2f x (goal <= 1.3): %s"
          % (THREADS, cpu_ratio, "met" if cpu_ratio <= 1.3 else "MISSED"))


if __name__ == "__main__":
    main()
