#!/usr/bin/env python3
"""`orvo-bible serve` under hostile clients, on one machine.

1. Slow and idle clients: 4,096 connections that send a header byte every
   two seconds (reconnecting when closed) and 10,000 sockets that connect and
   send nothing, while /healthz is probed ten times a second and wrk drives
   the passage endpoint (the server with --max-connections 20000, so that
   the table holds them all: what is measured is whether they slow the
   others down). Goals: every probe answered within 100 ms; passages
   keep >= 90 % of their throughput without the hostile clients (measured in
   the same run).
2. A mixed hostile soak (--soak-minutes, default 1; the goal run is 30):
   slow clients, clients that never read their answers, blank and oversized
   parameters, beside well-behaved clients that each ask for a verse of their
   own and check that the answer is that verse. Goals: resident memory stays
   under the budget given with --max-memory; no answer carries another
   request's data.

usage: bench/serve_hostile.py [ORVO_BIBLE_BINARY] [--seconds N] [--soak-minutes M]
"""
import argparse
import http.client
import json
import os
import random
import re
import resource
import selectors
import shutil
import socket
import subprocess
import sys
import threading
import time

BUDGET = "1G"


def start_server(binary, *args):
    p = subprocess.Popen([binary, "serve", "--port", "0", "--max-connections", "20000", *args],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    m = re.search(r":(\d+)/", p.stdout.readline())
    if not m:
        raise SystemExit("server did not start")
    return p, int(m.group(1))


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1)) / 1024


def wrk_rps(port, path, seconds):
    out = subprocess.run(["wrk", "-t", "2", "-c", "64", "-d", "%ds" % seconds,
                          "http://127.0.0.1:%d%s" % (port, path)], capture_output=True, text=True).stdout
    m = re.search(r"Requests/sec:\s+([\d.]+)", out)
    return float(m.group(1)) if m else 0.0


class Hostile:
    """Slow-header clients kept at `slow` open connections, and `idle` sockets."""

    def __init__(self, port, slow, idle):
        self.port, self.slow, self.idle = port, slow, idle
        self.stop = threading.Event()
        self.reconnects = 0

    def connect(self):
        s = socket.socket()
        s.setblocking(False)
        try:
            s.connect(("127.0.0.1", self.port))
        except BlockingIOError:
            pass
        return s

    def run(self):
        sel = selectors.DefaultSelector()
        idle = [self.connect() for _ in range(self.idle)]
        slow = {}
        for _ in range(self.slow):
            s = self.connect()
            slow[s] = 0
        head = b"GET /healthz HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 4000
        while not self.stop.is_set():
            for s in list(slow):
                try:
                    s.send(head[slow[s]:slow[s] + 1])
                    slow[s] += 1
                except (BlockingIOError, InterruptedError):
                    pass
                except OSError:  # closed by the server: come back
                    s.close()
                    del slow[s]
                    slow[self.connect()] = 0
                    self.reconnects += 1
            self.stop.wait(2)
        for s in list(slow) + idle:
            s.close()
        sel.close()


def probe(port, seconds):
    worst, failures, n = 0.0, 0, 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        t0 = time.monotonic()
        try:
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
            c.request("GET", "/healthz")
            ok = c.getresponse().status == 200
            c.close()
        except OSError:
            ok = False
        dt = time.monotonic() - t0
        worst = max(worst, dt)
        failures += not ok
        n += 1
        time.sleep(max(0.0, 0.1 - dt))
    return n, failures, worst


def slow_and_idle(binary, seconds):
    print("1. slow and idle clients (%d s a run)" % seconds)
    p, port = start_server(binary, "--preload", "kjv")
    try:
        passage = "/v1/passage?ref=John+3:16&versions=kjv"
        base = wrk_rps(port, passage, seconds)
        h = Hostile(port, 4096, 10000)
        t = threading.Thread(target=h.run)
        t.start()
        time.sleep(3)
        result = {}
        pt = threading.Thread(target=lambda: result.update(probe=probe(port, seconds)))
        pt.start()
        loaded = wrk_rps(port, passage, seconds)
        pt.join()
        h.stop.set()
        t.join()
        n, failures, worst = result["probe"]
        ratio = loaded / base if base else 0
        print("  passages: %.0f req/s alone, %.0f req/s beside the hostile clients: %.2f x (goal >= 0.90): %s"
              % (base, loaded, ratio, "met" if ratio >= 0.9 else "MISSED"))
        print("  /healthz: %d probes, %d failed, slowest %.1f ms (goal: every one within 100 ms): %s"
              % (n, failures, worst * 1e3, "met" if failures == 0 and worst <= 0.1 else "MISSED"))
        print("  slow connections the server closed (and the client opened again): %d" % h.reconnects)
    finally:
        p.terminate()
        p.wait()


def soak(binary, minutes):
    print("2. mixed hostile load for %g minutes, --max-memory %s" % (minutes, BUDGET))
    p, port = start_server(binary, "--max-memory", BUDGET)
    budget_mb = int(BUDGET[:-1]) * 1024
    ids = ["kjv", "synodal", "cuv", "luther", "lsg", "byz", "wlc", "kr", "svd", "vulgate"]
    refs = ["John 3:%d" % v for v in range(1, 37)] + ["Genesis 1:%d" % v for v in range(1, 32)]
    stop = threading.Event()
    stats = {"answered": 0, "wrong": 0, "busy": 0, "peak_rss": 0.0}
    lock = threading.Lock()

    def good():
        rnd = random.Random()
        while not stop.is_set():
            ref, vid = rnd.choice(refs), rnd.choice(ids)
            try:
                c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
                c.request("GET", "/v1/passage?ref=%s&versions=%s" % (ref.replace(" ", "+"), vid))
                r = c.getresponse()
                body = r.read()
                c.close()
            except OSError:
                continue
            with lock:
                if r.status == 503:
                    stats["busy"] += 1
                    continue
                stats["answered"] += 1
                if r.status == 200:
                    doc = json.loads(body)
                    if doc["versions"] != [vid] or doc["verses"][0]["ref"] != ref:
                        stats["wrong"] += 1

    def nasty():
        rnd = random.Random()
        while not stop.is_set():
            kind = rnd.randrange(4)
            try:
                s = socket.create_connection(("127.0.0.1", port), timeout=5)
                if kind == 0:  # asks for a lot and never reads it
                    s.sendall(b"GET /v1/passage?ref=Ps+119&versions=kjv,synodal,luther,cuv,lsg,kr,svd,byz "
                              b"HTTP/1.1\r\nHost: x\r\n\r\n")
                    time.sleep(rnd.uniform(1, 5))
                elif kind == 1:  # blank parameters
                    s.sendall(b"GET /v1/search?q=love&versions=%20 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                    s.recv(65536)
                elif kind == 2:  # oversized target
                    s.sendall(b"GET /v1/passage?ref=" + b"a" * 20000 + b" HTTP/1.1\r\nHost: x\r\n\r\n")
                    s.recv(65536)
                else:  # a search over every version in every mode
                    mode = rnd.choice(["case", "marks", "case,marks", "exact"])
                    s.sendall(("GET /v1/search?q=%s&versions=%s&mode=%s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"
                               % (rnd.choice(["love", "god", "word"]), ",".join(rnd.sample(ids, 8)), mode)).encode())
                    s.recv(65536)
                s.close()
            except OSError:
                pass

    def watch():
        while not stop.is_set():
            with lock:
                stats["peak_rss"] = max(stats["peak_rss"], rss_mb(p.pid))
            stop.wait(1)

    threads = [threading.Thread(target=good) for _ in range(8)] + \
              [threading.Thread(target=nasty) for _ in range(16)] + [threading.Thread(target=watch)]
    for t in threads:
        t.start()
    stop.wait(minutes * 60)
    stop.set()
    for t in threads:
        t.join()
    p.terminate()
    p.wait()
    print("  answered %d passages (%d answered 503 at the budget); wrong answers: %d (goal 0): %s"
          % (stats["answered"], stats["busy"], stats["wrong"], "met" if stats["wrong"] == 0 else "MISSED"))
    print("  peak RSS %.0f MB, budget %d MB: %s" % (stats["peak_rss"], budget_mb,
                                                     "met" if stats["peak_rss"] < budget_mb else "MISSED"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary", nargs="?", default="build/orvo-bible")
    ap.add_argument("--seconds", type=int, default=10)
    ap.add_argument("--soak-minutes", type=float, default=1)
    a = ap.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    if not shutil.which("wrk"):
        subprocess.run(["apt-get", "install", "-y", "-qq", "wrk"], check=False)
    slow_and_idle(a.binary, a.seconds)
    soak(a.binary, a.soak_minutes)


if __name__ == "__main__":
    main()
