"""`orvo-bible serve` against hostile and broken clients: request heads that
HTTP/1.1 forbids, bodies over the limit, conditional requests, clients that
dribble or stall (headers, bodies, reading answers), a full house of idle
keep-alive connections, and a stop while requests are under way.

usage: test_serve_hostile.py ORVO_BIBLE_BINARY
"""
import json
import os
import resource
import select
import socket
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_harness import Server, sanitizer_report  # noqa: E402

BINARY = None
SERVER = None


def setUpModule():
    global SERVER
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))
    SERVER = Server(BINARY, "--threads", "2", "--preload", "kjv").start()


def tearDownModule():
    rc, err = SERVER.stop()
    assert sanitizer_report(err) is None, err
    assert rc == 0, "server exited %d: %s" % (rc, err)
    assert err == "", err


def read_reply(sock, timeout=20, linger=0.5):
    """Reads one answer: (status or None, headers with lower-case names, body,
    whether the server closed the connection within linger seconds of it)."""
    sock.settimeout(timeout)
    data = b""
    closed = False
    while b"\r\n\r\n" not in data:
        try:
            b = sock.recv(65536)
        except (ConnectionResetError, socket.timeout):
            b = b""
        if not b:
            closed = True
            break
        data += b
    if b"\r\n\r\n" not in data:
        return None, {}, data, True
    head, body = data.split(b"\r\n\r\n", 1)
    lines = head.split(b"\r\n")
    status = int(lines[0].split(b" ")[1])
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(b":")
        headers[name.strip().lower().decode()] = value.strip().decode()
    length = int(headers.get("content-length", "0"))
    while len(body) < length and not closed:
        try:
            b = sock.recv(65536)
        except (ConnectionResetError, socket.timeout):
            b = b""
        if not b:
            closed = True
            break
        body += b
    if not closed:
        # Closed straight after the answer, or kept open for the next request.
        sock.settimeout(linger)
        try:
            closed = sock.recv(1) == b""
        except ConnectionResetError:
            closed = True
        except socket.timeout:
            closed = False
    return status, headers, body, closed


def exchange(port, data):
    s = socket.create_connection(("127.0.0.1", port), timeout=20)
    try:
        try:
            s.sendall(data)
        except (BrokenPipeError, ConnectionResetError):
            pass
        return read_reply(s)
    finally:
        s.close()


def closed_by_server(sock, timeout):
    """Waits up to timeout seconds for the server to close sock (EOF or reset)."""
    sock.settimeout(timeout)
    try:
        while True:
            b = sock.recv(65536)
            if not b:
                return True
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def request(target=b"/healthz", headers=b"Host: x\r\n", version=b"HTTP/1.1", method=b"GET"):
    return method + b" " + target + b" " + version + b"\r\n" + headers + b"Connection: close\r\n\r\n"


H = b"Host: x\r\n"
BIG_CHUNKED = b"".join(b"1000\r\n" + b"x" * 4096 + b"\r\n" for _ in range(5)) + b"0\r\n\r\n"


class RequestHead(unittest.TestCase):
    def test_malformed_heads_and_bodies_get_their_status(self):
        cases = [
            # what, raw request, expected status
            ("NUL in the path", request(b"/healthz\x00x"), 400),
            ("NUL ending the target", request(b"/healthz\x00"), 400),
            ("NUL in the query", request(b"/v1/versions?a=\x00b"), 400),
            ("NUL in the method", b"GE\x00T /healthz HTTP/1.1\r\nHost: x\r\n\r\n", 400),
            ("control byte in the path", request(b"/healthz\x01"), 400),
            ("escape in the query", request(b"/v1/xref?ref=John\x1b3:16"), 400),
            ("DEL in the target", request(b"/healthz\x7f"), 400),
            ("tab in the target", request(b"/healthz\tx"), 400),
            ("space in the target", request(b"/healthz x"), 400),
            ("two spaces after the method", b"GET  /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 400),
            ("NUL inside a header value", request(headers=H + b"X-A: a\x00b\r\n"), 400),
            ("NUL ending a header value", request(headers=H + b"X-A: a\x00\r\n"), 400),
            ("NUL in a header name", request(headers=H + b"X-A\x00: a\r\n"), 400),
            ("control byte in a header value", request(headers=H + b"X-A: a\x01b\r\n"), 400),
            ("DEL in a header value", request(headers=H + b"X-A: a\x7fb\r\n"), 400),
            ("bare CR in a header value", request(headers=H + b"X-A: a\rb\r\n"), 400),
            ("control byte in a header name", request(headers=H + b"X\x01A: a\r\n"), 400),
            ("Content-Length twice, same value", request(headers=H + b"Content-Length: 1\r\nContent-Length: 1\r\n") + b"x", 400),
            ("Content-Length twice, different values", request(headers=H + b"Content-Length: 1\r\nContent-Length: 2\r\n") + b"xx", 400),
            ("Content-Length as a list", request(headers=H + b"Content-Length: 1, 1\r\n") + b"x", 400),
            ("Content-Length with Transfer-Encoding",
             request(headers=H + b"Content-Length: 3\r\nTransfer-Encoding: chunked\r\n") + b"0\r\n\r\n", 400),
            ("Transfer-Encoding not ending in chunked", request(headers=H + b"Transfer-Encoding: gzip\r\n"), 400),
            ("chunked twice", request(headers=H + b"Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n") + b"0\r\n\r\n", 400),
            ("a coding the server does not know", request(headers=H + b"Transfer-Encoding: gzip, chunked\r\n") + b"0\r\n\r\n", 501),
            ("Transfer-Encoding in HTTP/1.0", request(headers=b"Transfer-Encoding: chunked\r\n", version=b"HTTP/1.0") + b"0\r\n\r\n", 400),
            ("space before the colon", request(headers=H + b"X-A : b\r\n"), 400),
            ("tab before the colon", request(headers=H + b"X-A\t: b\r\n"), 400),
            ("line folded with a space", request(headers=H + b"X-A: b\r\n c\r\n"), 400),
            ("line folded with a tab", request(headers=H + b"X-A: b\r\n\tc\r\n"), 400),
            ("first header line indented", request(headers=b" Host: x\r\n"), 400),
            ("header line without a name", request(headers=H + b": b\r\n"), 400),
            ("lines ending in a bare LF", b"GET /healthz HTTP/1.1\nHost: x\nConnection: close\n\n", 400),
            ("HTTP/1.1 without Host", request(headers=b""), 400),
            ("Host twice", request(headers=b"Host: a\r\nHost: b\r\n"), 400),
            ("Host with a space", request(headers=b"Host: a b\r\n"), 400),
            ("Host with user info", request(headers=b"Host: u@x\r\n"), 400),
            ("chunked body over 16 KiB", request(headers=H + b"Transfer-Encoding: chunked\r\n") + BIG_CHUNKED, 413),
            ("Content-Length over 16 KiB", request(headers=H + b"Content-Length: 20000\r\n") + b"x" * 20000, 413),
            # What HTTP/1.1 allows is still served.
            ("empty Host", request(headers=b"Host:\r\n"), 200),
            ("Host with a port", request(headers=b"Host: [::1]:8080\r\n"), 200),
            ("HTTP/1.0 without Host", b"GET /healthz HTTP/1.0\r\n\r\n", 200),
            ("small chunked body", request(headers=H + b"Transfer-Encoding: chunked\r\n") + b"5\r\nhello\r\n0\r\n\r\n", 200),
            ("Content-Length 0", request(headers=H + b"Content-Length: 0\r\n"), 200),
            ("whitespace around a value", request(headers=H + b"X-A: \t a b \t\r\n"), 200),
            ("UTF-8 in a header value", request(headers=H + "X-A: λόγος\r\n".encode()), 200),
            ("no space after the colon", request(headers=b"Host:x\r\nX-A:b\r\n"), 200),
        ]
        for what, data, status in cases:
            with self.subTest(what):
                got, headers, body, closed = exchange(SERVER.port, data)
                self.assertEqual(got, status, (data[:80], body[:200]))
                if status >= 400:
                    # A refused request ends its connection; the server's own
                    # refusals say why in its JSON error body.
                    self.assertTrue(closed)
                    if headers.get("content-type", "").startswith("application/json"):
                        self.assertEqual(json.loads(body)["status"], status)
        self.assertEqual(SERVER.get("/healthz")[0], 200)

    def test_if_none_match_compares_tags_weakly(self):
        path = b"/v1/xref?ref=John+3:16&versions=kjv"
        status, headers, body, _ = exchange(SERVER.port, request(path))
        self.assertEqual(status, 200)
        tag = headers["etag"].encode()
        cases = [
            (b"If-None-Match: " + tag + b"\r\n", 304),
            (b"If-None-Match: W/" + tag + b"\r\n", 304),
            (b'If-None-Match: "0000000000000000", ' + tag + b"\r\n", 304),
            (b'If-None-Match: W/"0000000000000000",W/' + tag + b' , "1"\r\n', 304),
            (b'If-None-Match: "0000000000000000"\r\nIf-None-Match: ' + tag + b"\r\n", 304),
            (b"If-None-Match: *\r\n", 304),
            (b'If-None-Match: "0000000000000000"\r\n', 200),
            (b"If-None-Match: " + tag.strip(b'"') + b"\r\n", 200),      # not a tag: no quotes
            (b"If-None-Match: " + tag[:-1] + b'0"\r\n', 200),          # a longer tag
            (b"If-None-Match: w/" + tag + b"\r\n", 200),               # W/ is upper case
            (b"If-None-Match: " + tag[:-1] + b", " + tag[1:] + b"\r\n", 200),
        ]
        for header, want in cases:
            with self.subTest(header=header):
                got, h, b, _ = exchange(SERVER.port, request(path, headers=H + header))
                self.assertEqual(got, want, b[:200])
                self.assertEqual(h["etag"], tag.decode())
                self.assertEqual(b, b"" if want == 304 else body)


def slow_server(*args):
    threads = [] if "--threads" in args else ["--threads", "2"]
    return Server(BINARY, *threads, "--preload", "kjv", *args).start()


def stop_cleanly(test, server):
    rc, err = server.stop()
    test.assertIsNone(sanitizer_report(err), err)
    test.assertEqual(rc, 0, err)


class SlowClients(unittest.TestCase):
    def test_headers_must_arrive_within_the_header_timeout(self):
        server = slow_server("--header-timeout", "2")
        try:
            # Sent in pieces well inside the deadline: served.
            s = socket.create_connection(("127.0.0.1", server.port), timeout=30)
            for piece in (b"GET /healthz HT", b"TP/1.1\r\nHost: x\r\n", b"Connection: close\r\n\r\n"):
                s.sendall(piece)
                time.sleep(0.2)
            self.assertEqual(read_reply(s)[0], 200)
            s.close()
            # One header byte a second: closed at the deadline, however
            # steadily the bytes come.
            dribble = socket.create_connection(("127.0.0.1", server.port), timeout=30)
            start = time.monotonic()
            dribble.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\nX-Pad: ")
            closed = False
            for i in range(30):
                if i == 1:
                    # Meanwhile everybody else is answered.
                    self.assertEqual(server.get("/healthz")[0], 200)
                try:
                    dribble.sendall(b"a")
                except (BrokenPipeError, ConnectionResetError):
                    closed = True
                    break
                if select.select([dribble], [], [], 1.0)[0]:
                    closed = closed_by_server(dribble, 1)
                    if closed:
                        break
            elapsed = time.monotonic() - start
            dribble.close()
            self.assertTrue(closed, "a client sending a header byte a second was never closed")
            self.assertGreater(elapsed, 1.0)
            self.assertLess(elapsed, 15)
            self.assertEqual(server.get("/healthz")[0], 200)
        finally:
            stop_cleanly(self, server)

    def test_a_body_must_keep_the_minimum_rate(self):
        server = slow_server("--header-timeout", "1", "--min-rate", "1000")
        try:
            s = socket.create_connection(("127.0.0.1", server.port), timeout=30)
            s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 10000\r\n\r\n")
            start = time.monotonic()
            sent = 0
            closed = False
            while sent < 10000 and time.monotonic() - start < 30:
                try:
                    s.sendall(b"x" * 10)  # 50 bytes a second
                except (BrokenPipeError, ConnectionResetError):
                    closed = True
                    break
                sent += 10
                if select.select([s], [], [], 0.2)[0]:
                    closed = closed_by_server(s, 1)
                    if closed:
                        break
            s.close()
            self.assertTrue(closed, "a body sent at 50 bytes a second was never cut")
            self.assertLess(sent, 2000)
            self.assertEqual(server.get("/healthz")[0], 200)
        finally:
            stop_cleanly(self, server)

    def test_a_client_reading_too_slowly_is_cut(self):
        server = slow_server("--header-timeout", "1", "--min-rate", "400000")
        path = "/v1/passage?ref=Ps+1-150;Ps+1-150;Ps+1-150;Ps+1-150&versions=kjv"
        try:
            status, h, whole = server.get(path)
            if status == 501:
                self.skipTest("server built without the reader")
            self.assertEqual(status, 200)
            self.assertGreater(len(whole), 2000000)  # well over what the kernel holds for a client
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            s.connect(("127.0.0.1", server.port))
            s.sendall(("GET %s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" % path).encode())
            got = 0
            closed = False
            start = time.monotonic()
            s.settimeout(5)
            while time.monotonic() - start < 30:
                try:
                    b = s.recv(1024)  # about 10 KB a second
                except (ConnectionResetError, socket.timeout):
                    b = b""
                if not b:
                    closed = True
                    break
                got += len(b)
                time.sleep(0.1)
            s.close()
            self.assertTrue(closed)
            self.assertLess(got, len(whole), "the slow reader was given the whole answer")
            # A client reading at full speed gets it whole meanwhile.
            self.assertEqual(server.get(path)[2], whole)
        finally:
            stop_cleanly(self, server)

    def test_idle_keep_alive_connections_make_room_for_new_clients(self):
        # Long timeouts: no connection is closed for being idle meanwhile.
        server = slow_server("--max-connections", "20", "--timeout", "120", "--header-timeout", "120")
        try:
            kept = []
            for _ in range(20):
                s = socket.create_connection(("127.0.0.1", server.port), timeout=30)
                s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n")
                status, _, _, closed = read_reply(s, linger=0.1)
                self.assertEqual((status, closed), (200, False))
                kept.append(s)
            # The server is full of connections that each had an answer and
            # wait for their next request: a new client is served, not refused.
            for _ in range(3):
                status, _, body = server.get("/healthz")
                self.assertEqual(status, 200, body)
            # The ones that made room were those idle longest.
            self.assertTrue(closed_by_server(kept[0], 5))
            for s in kept:
                s.close()
        finally:
            stop_cleanly(self, server)


class Stop(unittest.TestCase):
    def test_sigterm_answers_every_request_already_sent(self):
        server = slow_server("--threads", "1")
        path = b"/v1/xref?ref=John+3:16&versions=kjv"
        want = server.get(path.decode())[2]
        # A request whose headers end after the signal.
        late = socket.create_connection(("127.0.0.1", server.port), timeout=30)
        late.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n")
        socks = []
        for _ in range(300):
            s = socket.create_connection(("127.0.0.1", server.port), timeout=30)
            s.sendall(b"GET " + path + b" HTTP/1.1\r\nHost: x\r\n\r\n")
            socks.append(s)
        server.terminate()
        time.sleep(0.3)
        late.sendall(b"\r\n")
        replies = [read_reply(s) for s in socks]
        late_reply = read_reply(late)
        for s in socks + [late]:
            s.close()
        rc, err = server.stop()
        self.assertIsNone(sanitizer_report(err), err)
        self.assertEqual(rc, 0, err)
        statuses = [r[0] for r in replies]
        self.assertEqual(statuses.count(200), 300, statuses)
        self.assertTrue(all(r[2] == want for r in replies))
        # Answered during the stop, a kept-alive connection is closed after
        # its answer.
        self.assertEqual(late_reply[0], 200)
        self.assertEqual(late_reply[1].get("connection"), "close")
        self.assertTrue(late_reply[3])
        with self.assertRaises(OSError):
            socket.create_connection(("127.0.0.1", server.port), timeout=5)

    def test_the_stop_waits_no_longer_than_the_grace(self):
        server = slow_server("--grace", "2", "--header-timeout", "60")
        s = socket.create_connection(("127.0.0.1", server.port), timeout=30)
        s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n")  # and never the end of the headers
        time.sleep(0.3)
        start = time.monotonic()
        server.terminate()
        rc, err = server.stop()
        elapsed = time.monotonic() - start
        s.close()
        self.assertEqual(rc, 0, err)
        self.assertIsNone(sanitizer_report(err), err)
        self.assertLess(elapsed, 8)


class MemoryBudget(unittest.TestCase):
    def test_past_the_budget_what_reads_versions_gets_503_and_the_rest_is_served(self):
        # 40 MB: the listing's counts at start read versions until the budget
        # is reached, so every request that needs a version is refused.
        server = Server(BINARY, "--threads", "2", "--max-memory", "40M").start()
        try:
            for path in ("/v1/passage?ref=John+3:16", "/v1/passage?ref=%D0%98%D0%BD+3:16&versions=synodal",
                         "/v1/search?q=%CE%BB%CF%8C%CE%B3%CE%BF%CF%82&versions=byz", "/v1/books/cuv"):
                status, h, body = server.get(path)
                self.assertEqual(status, 503, (path, body))
                self.assertEqual(h.get("retry-after"), "5", path)
                self.assertIn("memory budget", json.loads(body)["error"])
            for path in ("/healthz", "/v1/versions", "/"):
                self.assertEqual(server.get(path)[0], 200, path)
        finally:
            stop_cleanly(self, server)

    def test_within_the_budget_every_script_is_answered(self):
        server = Server(BINARY, "--threads", "2", "--max-memory", "2G").start()
        try:
            status, body = server.get_json("/v1/passage?ref=John+3:16&versions=synodal,cuv,el_greek")
            self.assertEqual(status, 200, body)
            texts = body["verses"][0]["texts"]
            self.assertTrue(texts[0].startswith("Ибо так возлюбил Бог мир"), texts)
            self.assertIn("神愛世人", texts[1])
            status, body = server.get_json("/v1/search?q=%CE%BB%CF%8C%CE%B3%CE%BF%CF%82&versions=byz&limit=1")
            self.assertEqual(status, 200, body)
            self.assertGreater(body["total"], 0)
        finally:
            stop_cleanly(self, server)


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main(verbosity=2)
