"""Starts `orvo-bible serve` on a free port for a test and stops it again.

Shared by the HTTP and the browser tests. The server is stopped with SIGTERM
and must exit 0 with nothing from a sanitizer on its standard error.
"""
import http.client
import json
import os
import re
import signal
import socket
import subprocess
import tempfile
import time


class Server:
    def __init__(self, binary, *args):
        self.binary = binary
        self.args = ["serve", "--bind", "127.0.0.1", "--port", "0", *args]
        self.proc = None
        self.signalled = False
        self.port = None
        self.stderr_file = tempfile.TemporaryFile()

    def start(self):
        self.proc = subprocess.Popen([self.binary, *self.args], stdout=subprocess.PIPE,
                                     stderr=self.stderr_file, text=True)
        line = self.proc.stdout.readline()
        m = re.search(r"http://127\.0\.0\.1:(\d+)/ \((\d+) threads\)", line)
        if not m:
            self.proc.kill()
            self.proc.wait()
            raise RuntimeError("server did not start: %r %r" % (line, self.stderr()))
        self.port = int(m.group(1))
        return self

    def stderr(self):
        self.stderr_file.seek(0)
        return self.stderr_file.read().decode("utf-8", "replace")

    def terminate(self):
        """Sends SIGTERM once."""
        self.signalled = True
        self.proc.send_signal(signal.SIGTERM)

    def stop(self, timeout=60):
        """SIGTERM; returns (exit status, standard error)."""
        if self.proc.poll() is None and not self.signalled:
            self.terminate()
        try:
            rc = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            rc = self.proc.wait()
        self.proc.stdout.close()
        err = self.stderr()
        self.stderr_file.close()
        return rc, err

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def get(self, path, method="GET", headers=None):
        """(status, headers dict with lower-case names, body bytes)."""
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        try:
            conn.request(method, path, headers=headers or {})
            r = conn.getresponse()
            body = r.read()
            return r.status, {k.lower(): v for k, v in r.getheaders()}, body
        finally:
            conn.close()

    def get_json(self, path):
        status, headers, body = self.get(path)
        return status, json.loads(body.decode("utf-8"))

    def raw(self, data, timeout=30):
        """Sends raw bytes on a new connection; returns all bytes read until close."""
        s = socket.create_connection(("127.0.0.1", self.port), timeout=timeout)
        try:
            s.sendall(data)
            chunks = []
            while True:
                try:
                    b = s.recv(65536)
                except (ConnectionResetError, socket.timeout):
                    break
                if not b:
                    break
                chunks.append(b)
            return b"".join(chunks)
        finally:
            s.close()


def sanitizer_report(stderr):
    """The first line a sanitizer wrote, or None."""
    for line in stderr.splitlines():
        if "Sanitizer" in line or "runtime error:" in line:
            return line
    return None
