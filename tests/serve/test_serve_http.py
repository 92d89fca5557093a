"""`orvo-bible serve` against a running server: endpoints, headers, errors,
and abuse (malformed and oversized requests, bad encodings, many and slow
connections, the connection limit, a graceful stop).

usage: test_serve_http.py ORVO_BIBLE_BINARY
"""
import json
import os
import resource
import selectors
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_harness import Server, sanitizer_report  # noqa: E402

BINARY = None
SERVER = None
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def q(s):
    return urllib.parse.quote(s, safe="")


def built(path):
    """False when the server was built without the endpoint's library (501)."""
    return SERVER.get(path)[0] != 501


def setUpModule():
    global SERVER
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))
    SERVER = Server(BINARY, "--threads", "4", "--preload", "kjv").start()


def tearDownModule():
    rc, err = SERVER.stop()
    assert sanitizer_report(err) is None, err
    assert rc == 0, "server exited %d: %s" % (rc, err)
    # Without --log the server writes nothing on standard error.
    assert err == "", err


class Endpoints(unittest.TestCase):
    def test_health_reports_every_thread_ready(self):
        status, body = SERVER.get_json("/healthz")
        self.assertEqual(status, 200)
        self.assertEqual(body, {"status": "ok", "threads": 4, "threads_ready": 4})

    def test_versions_catalogue(self):
        status, rows = SERVER.get_json("/v1/versions")
        self.assertEqual(status, 200)
        by_id = {r["id"]: r for r in rows}
        self.assertEqual(len(by_id), 39)
        self.assertEqual(by_id["wlc"]["direction"], "rtl")
        self.assertEqual(by_id["svd"]["direction"], "rtl")
        self.assertEqual(by_id["synodal"]["direction"], "ltr")
        for r in rows:
            self.assertIsInstance(r["verses"], int)
            self.assertIsInstance(r["books"], int)
            for k in ("real_books", "real_verses"):
                self.assertTrue(r[k] is None or (isinstance(r[k], int) and r[k] > 0), r)
        if by_id["kjv"]["real_books"] is not None:
            self.assertEqual(by_id["byz"]["real_books"], 27)

    def test_words_dictionary_and_word_study(self):
        # Greek words under a Cyrillic text, found through the alignment.
        status, body = SERVER.get_json("/v1/words?ref=%s&version=synodal" % q("Ин 3:16"))
        self.assertEqual(status, 200, body)
        self.assertIn("Open Scriptures Hebrew Bible", body["source"]["attribution"])
        row = body["verses"][0]
        self.assertRegex(row["text"], "[\u0400-\u04ff]")
        group = row["data"][0]
        self.assertEqual((group["edition"], group["ref"], group["agreement"]), ("TR1894", "John 3:16", "beside"))
        loved = group["words"][2]
        self.assertEqual((loved["surface"], loved["strongs"], loved["morph"]), ("ηγαπησεν", ["G25"], "V-AAI-3S"))
        self.assertEqual(loved["parsing"], "verb, aorist active indicative, 3rd person singular")
        # Hebrew words, with points, as wlc's own.
        status, body = SERVER.get_json("/v1/words?ref=Gen+1:1&version=wlc")
        self.assertEqual(status, 200, body)
        group = body["verses"][0]["data"][0]
        self.assertEqual(group["agreement"], "same")
        self.assertEqual([w["strongs"] for w in group["words"]][1:3], [["H1254"], ["H430"]])
        self.assertRegex(group["words"][0]["surface"], "[\u05b0-\u05bc]")
        # The dictionary by lemma, accents left out.
        status, body = SERVER.get_json("/v1/strongs/" + q("αγαπαω"))
        self.assertEqual(status, 200, body)
        self.assertEqual(body["entries"][0]["number"], "G25")
        self.assertEqual(SERVER.get_json("/v1/strongs/H9999")[0], 404)
        # A word study with texts in two versions.
        status, body = SERVER.get_json("/v1/wordstudy?key=G25&versions=kjv,luther&limit=2")
        self.assertEqual(status, 200, body)
        self.assertEqual(len(body["verses"]), 2)
        self.assertGreater(body["verse_count"], 100)
        self.assertEqual(body["versions"], ["kjv", "luther"])
        self.assertEqual(SERVER.get_json("/v1/wordstudy?key=G25&edition=OSHB")[0], 400)
        self.assertEqual(SERVER.get_json("/v1/wordstudy")[0], 400)
        self.assertEqual(SERVER.get_json("/v1/words?ref=John+3:16&version=kjv,lsg")[0], 400)

    def test_xref_with_texts_in_several_scripts(self):
        ref = "John 3:16"
        status, body = SERVER.get_json("/v1/xref?ref=%s&versions=kjv,synodal,byz,cuv&limit=3" % q(ref))
        self.assertEqual(status, 200, body)
        self.assertEqual(body["passage"], ref)
        self.assertEqual(body["versions"], ["kjv", "synodal", "byz", "cuv"])
        self.assertIn("OpenBible.info", body["source"]["attribution"])
        self.assertEqual(body["source"]["license"], "CC BY 4.0")
        row = body["verses"][0]
        self.assertEqual((row["total"], len(row["links"])), (23, 3))
        romans = row["links"][0]
        self.assertEqual((romans["ref"], romans["votes"]), ("Romans 5:8", 978))
        for i, v in enumerate(body["versions"]):  # each text as the passage endpoint reads it
            status, p = SERVER.get_json("/v1/passage?ref=Romans+5:8&versions=" + v)
            self.assertEqual(romans["texts"][i], p["verses"][0]["texts"][0], v)
        self.assertRegex(romans["texts"][1], "[\u0400-\u04ff]")
        self.assertRegex(romans["texts"][2], "[\u0370-\u03ff\u1f00-\u1fff]")
        self.assertRegex(romans["texts"][3], "[\u4e00-\u9fff]")
        # Hebrew, with its points, in its own numbering: English Psalm 33:6
        # is wlc's 33:6, Malachi 4:1 its 3:19.
        status, body = SERVER.get_json("/v1/xref?ref=Gen+1:1&versions=wlc&min_votes=1")
        self.assertEqual(status, 200, body)
        psalm = {e["ref"]: e["texts"][0] for e in body["verses"][0]["links"]}["Psalms 33:6"]
        self.assertRegex(psalm, "[\u05d0-\u05ea]")
        self.assertRegex(psalm, "[\u05b0-\u05bc]")
        status, body = SERVER.get_json("/v1/xref?ref=Mal+3:19&versions=wlc")
        self.assertEqual(body["verses"][0]["kjv_ref"], "Malachi 4:1")
        # Without versions=, references only; to=true: the verses that link to it.
        status, body = SERVER.get_json("/v1/xref?ref=jn+3:16")
        self.assertEqual(status, 200)
        self.assertEqual(set(body["verses"][0]["links"][0]), {"ref", "votes"})
        status, body = SERVER.get_json("/v1/xref?ref=1+John+4:10&to=true")
        links = {e["ref"]: e for e in body["verses"][0]["links"]}
        self.assertEqual((body["direction"], links["John 3:16"]["target"]), ("to", "1 John 4:9\u201310"))
        # The vote filter: Eph 6:17's negative pair shows only when asked for.
        refs = lambda path: [e["ref"] for e in SERVER.get_json(path)[1]["verses"][0]["links"]]
        self.assertNotIn("1 Samuel 17:58", refs("/v1/xref?ref=Eph+6:17"))
        self.assertIn("1 Samuel 17:58", refs("/v1/xref?ref=Eph+6:17&min_votes=-100"))

    def test_headers_etag_head_and_options(self):
        status, h, body = SERVER.get("/v1/xref?ref=John+3:16&versions=kjv")
        self.assertEqual(status, 200)
        self.assertEqual(h["content-type"], "application/json; charset=utf-8")
        self.assertEqual(h["access-control-allow-origin"], "*")
        self.assertEqual(h["cache-control"], "public, max-age=86400")
        etag = h["etag"]
        self.assertRegex(etag, r'^"[0-9a-f]{16}"$')
        # The same request gives the same tag; a different one another.
        self.assertEqual(SERVER.get("/v1/xref?ref=John+3:16&versions=kjv")[1]["etag"], etag)
        self.assertNotEqual(SERVER.get("/v1/xref?ref=Gen+1:1&versions=kjv")[1]["etag"], etag)
        status, h304, body304 = SERVER.get("/v1/xref?ref=John+3:16&versions=kjv", headers={"If-None-Match": etag})
        self.assertEqual((status, body304), (304, b""))
        self.assertEqual(h304["etag"], etag)
        status, _, _ = SERVER.get("/v1/xref?ref=John+3:16&versions=kjv", headers={"If-None-Match": '"0000000000000000"'})
        self.assertEqual(status, 200)
        # HEAD: the same status and headers, no body.
        status, hh, bh = SERVER.get("/v1/xref?ref=John+3:16&versions=kjv", method="HEAD")
        self.assertEqual((status, bh), (200, b""))
        self.assertEqual(hh["etag"], etag)
        self.assertEqual(int(hh["content-length"]), len(body))
        status, ho, _ = SERVER.get("/v1/passage", method="OPTIONS")
        self.assertEqual(status, 204)
        self.assertEqual(ho["access-control-allow-origin"], "*")
        self.assertIn("GET", ho["access-control-allow-methods"])
        # Health and errors are never cached.
        self.assertEqual(SERVER.get("/healthz")[1]["cache-control"], "no-store")
        status, he, _ = SERVER.get("/nowhere")
        self.assertEqual((status, he["cache-control"], he["access-control-allow-origin"]), (404, "no-store", "*"))

    def test_page_and_openapi_are_served_as_built(self):
        status, h, body = SERVER.get("/openapi.json")
        self.assertEqual(status, 200)
        with open(os.path.join(REPO, "docs", "openapi.json"), "rb") as f:
            self.assertEqual(body, f.read())
        for path, ctype, name in (("/", "text/html", "index.html"), ("/app.js", "text/javascript", "app.js"),
                                  ("/style.css", "text/css", "style.css")):
            status, h, body = SERVER.get(path)
            self.assertEqual(status, 200, path)
            self.assertTrue(h["content-type"].startswith(ctype), h)
            with open(os.path.join(REPO, "tools", "serve", "page", name), "rb") as f:
                self.assertEqual(body, f.read(), path)
        self.assertIn("default-src 'self'", SERVER.get("/")[1]["content-security-policy"])


class Errors(unittest.TestCase):
    def check_error(self, path, status, contains=None, method="GET", headers=None):
        got, h, body = SERVER.get(path, method=method, headers=headers)
        self.assertEqual(got, status, (path, body[:200]))
        self.assertEqual(h["content-type"], "application/json; charset=utf-8", path)
        doc = json.loads(body.decode("utf-8"))
        self.assertEqual(set(doc), {"error", "status"}, path)
        self.assertEqual(doc["status"], status, path)
        if contains:
            self.assertIn(contains, doc["error"], path)
        return doc, h

    def test_status_codes(self):
        cases = [
            ("/nowhere", 404, "no such path"),
            ("/v1/books/", 404, None),
            ("/v1/xref", 400, "missing parameter 'ref'"),
            ("/v1/xref?ref=John+3:16&limit=ten", 400, "parameter 'limit'"),
            ("/v1/xref?ref=John+3:16&min_votes=1.5", 400, "parameter 'min_votes'"),
            ("/v1/xref?ref=John+3:16&to=maybe", 400, "parameter 'to'"),
            ("/v1/xref?ref=John+3:16&min_votes=100000", 404, "no cross-references"),
            ("/v1/xref?ref=John+30", 404, "not in English numbering"),
            ("/v1/xref?ref=" + q("Βιβλίο 3:16"), 400, "unknown book"),
            ("/v1/xref?ref=John+3:16&versions=nosuch", 404, "unknown version"),
            ("/v1/xref?ref=John+3:16&versions=" + ",".join(["kjv"] * 9), 400, "too many versions"),
            ("/v1/xref?ref=John+3:16&ref=John+3:17", 400, "given twice"),
            ("/v1/search?q=love&limit=0", 400, "limit"),
            ("/v1/search?q=love&limit=1001", 400, "limit"),
            ("/v1/search?q=love&limit=ten", 400, "limit"),
            ("/v1/search?q=love&mode=fuzzy", 400, "mode"),
            ("/v1/search?q=love&words=some", 400, "words"),
            ("/v1/passage?ref=John+3:16&aligned=maybe", 400, "aligned"),
        ]
        for path, status, contains in cases:
            with self.subTest(path=path):
                self.check_error(path, status, contains)

    def test_methods_other_than_get_head_options(self):
        for method in ("POST", "PUT", "DELETE", "PATCH", "TRACE", "BREW"):
            with self.subTest(method=method):
                _, h = self.check_error("/v1/versions", 405, method=method)
                self.assertEqual(h["allow"], "GET, HEAD, OPTIONS")

    def test_bad_percent_encoding_and_invalid_utf8(self):
        cases = [
            "/v1/xref?ref=%ZZ", "/v1/xref?ref=John%2", "/v1/xref?ref=%",
            "/v1/xref?ref=%C3%28", "/v1/xref?ref=%ED%A0%80", "/v1/xref?ref=%FF%FE", "/v1/xref?ref=%C0%AF",
            "/v1/xref?ref=John%003:16", "/v1/xref?ref=%1B%5B31m", "/v1/search?q=%CE",
            "/v1/books/%FF", "/v1/books/%ZZ", "/v1/%E2%28%A1",
        ]
        for path in cases:
            with self.subTest(path=path):
                self.check_error(path, 400)

    def test_oversized_target_and_headers(self):
        self.check_error("/v1/xref?ref=" + "a" * 9000, 414, "8 KiB")
        self.check_error("/healthz", 431, "16 KiB", headers={"X-Filler": "a" * 17000})
        self.check_error("/healthz", 431, "16 KiB", headers={"X-F%d" % i: "b" * 100 for i in range(200)})
        # Just under the limits is served.
        self.assertEqual(SERVER.get("/v1/xref?ref=John+3:16&pad=" + "a" * 8000)[0], 200)
        self.assertEqual(SERVER.get("/healthz", headers={"X-Filler": "a" * 15000})[0], 200)
        # Far over them, the HTTP layer refuses the request before it is read whole.
        for data, status in ((b"GET /" + b"a" * 200000 + b" HTTP/1.1\r\nHost: x\r\n\r\n", b"414"),
                             (b"GET / HTTP/1.1\r\nHost: x\r\nX-A: " + b"a" * 200000 + b"\r\n\r\n", b"431")):
            reply = SERVER.raw(data)
            self.assertTrue(reply.startswith(b"HTTP/1.1 " + status), reply[:100])

    def test_malformed_requests_then_still_serving(self):
        junk = [
            b"HELLO\r\n\r\n",
            b"GET\r\n\r\n",
            b"GET / HTTP/1.1\r\nHost x\r\n\r\n",  # header without colon
            b"GET / HTTP/7.0\r\nHost: x\r\n\r\n",
            b"\x00\xff\xfe\r\n\r\n",
            b"GET /v1/versions HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n",
            b"GET /v1/versions HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nZZ\r\n",
            b"\r\n" * 5000,
        ]
        for data in junk:
            with self.subTest(data=data[:40]):
                reply = SERVER.raw(data, timeout=15)
                if reply:
                    self.assertRegex(reply[:12], rb"^HTTP/1\.[01] [45]\d\d")
        # A body on a GET is read and dropped; a large one is refused.
        reply = SERVER.raw(b"GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello")
        self.assertTrue(reply.startswith(b"HTTP/1.1 200"), reply[:100])
        reply = SERVER.raw(b"GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 20000\r\n\r\n" + b"x" * 20000)
        self.assertTrue(reply.startswith(b"HTTP/1.1 413"), reply[:100])
        self.assertEqual(SERVER.get("/healthz")[0], 200)

    def test_one_byte_query(self):
        if not built("/v1/search?q=love"):
            self.skipTest("server built without search")
        for query in ("a", "λ", " "):
            with self.subTest(query=query):
                status, h, body = SERVER.get("/v1/search?q=" + q(query))
                self.assertIn(status, (200, 400), body[:200])
                doc = json.loads(body)
                if status == 400:
                    self.assertEqual(doc["status"], 400)

    def test_reader_errors(self):
        if not built("/v1/passage?ref=John+3:16"):
            self.skipTest("server built without the reader")
        self.check_error("/v1/passage", 400, "missing parameter 'ref'")
        self.check_error("/v1/passage?ref=" + q("John 3:16") + "&versions=nosuch", 404)
        self.check_error("/v1/passage?ref=" + q("Ιωάννης !!"), 400)
        self.check_error("/v1/passage?ref=" + q("John 99:1"), 404)
        self.check_error("/v1/books/nosuch", 404)

class ReaderEndpoints(unittest.TestCase):
    def test_passage_and_books_in_several_scripts(self):
        if not built("/v1/passage?ref=John+3:16"):
            self.skipTest("server built without the reader")
        status, body = SERVER.get_json("/v1/passage?ref=" + q("Jn 1:1") + "&versions=kjv,synodal,byz,cuv,lsg,wlc")
        self.assertEqual(status, 200, body)
        self.assertEqual(body["versions"], ["kjv", "synodal", "byz", "cuv", "lsg", "wlc"])
        texts = body["verses"][0]["texts"]
        self.assertIn("В начале было Слово", texts[1])
        self.assertIn("ο λογος", texts[2])
        self.assertRegex(texts[3], "[\u4e00-\u9fff]")
        self.assertIn("était la Parole", texts[4])
        self.assertIsNone(texts[5])  # no New Testament in the Hebrew Bible
        # A reference typed in Greek, answered from the reader's grammar.
        status, body = SERVER.get_json("/v1/passage?ref=" + q("Ιωάννης 3:16") + "&versions=byz")
        self.assertEqual(status, 200, body)
        self.assertEqual(body["verses"][0]["ref"], "John 3:16")
        status, body = SERVER.get_json("/v1/books/wlc")
        self.assertEqual(status, 200)
        self.assertEqual(body["books"][0]["chapters"][0], 31)
        if built("/v1/passage?ref=John+3:16&aligned=true"):
            status, body = SERVER.get_json("/v1/passage?ref=" + q("Ps 51:1") + "&versions=kjv,wlc&aligned=true")
            self.assertEqual(status, 200, body)
            self.assertIn("refs", body["verses"][0])

    def test_search_folds_case_and_marks_by_default(self):
        if not built("/v1/search?q=love"):
            self.skipTest("server built without search")
        cases = [
            # query, versions, mode, a ref that must be among the hits ("-ref": must not
            # be; None: no hits at all)
            ("ΛΟΓΟΣ", "byz", None, "John 1:1"),
            ("ΛΟΓΟΣ", "byz", "exact", None),
            ("בראשית", "wlc", None, "Genesis 1:1"),
            ("בראשית", "wlc", "case", None),          # points count when only case is ignored
            ("в начале было слово", "synodal", None, "John 1:1"),
            ("神愛世人", "cuv", None, "John 3:16"),
            ("ο λογος", "el_greek", "marks", "-John 1:1"),  # case counts: John 1:1 writes Λογος
            ("ο λογος", "el_greek", None, "John 1:1"),
            ("Dieu a tant aime", "lsg", None, "John 3:16"),
            ("Dieu a tant aime", "lsg", "marks", "John 3:16"),
            ("dieu a tant aime", "lsg", "marks", None),  # case counts when only marks are ignored
        ]
        for query, versions, mode, ref in cases:
            with self.subTest(query=query, mode=mode):
                path = "/v1/search?q=%s&versions=%s&limit=1000" % (q(query), versions)
                if mode:
                    path += "&mode=" + mode
                status, body = SERVER.get_json(path)
                self.assertEqual(status, 200, body)
                refs = [h["ref"] for h in body["hits"]]
                if ref and ref.startswith("-"):
                    self.assertNotIn(ref[1:], refs)
                elif ref:
                    self.assertIn(ref, refs)
                    hit = body["hits"][refs.index(ref)]
                    start, end = hit["match"]
                    self.assertTrue(hit["text"].encode("utf-8")[start:end].decode("utf-8"))
                else:
                    self.assertEqual(refs, [])
                    self.assertEqual(body["total"], 0)
        status, body = SERVER.get_json("/v1/search?q=love&versions=kjv&books=" + q("1 John") + "&words=whole&limit=3")
        self.assertEqual(status, 200)
        self.assertEqual(len(body["hits"]), 3)
        self.assertTrue(all(h["book"] == "1 John" for h in body["hits"]))
        self.assertGreater(body["total"], 3)

    def test_search_language_pages_ranks_and_groups(self):
        if not built("/v1/search?q=love"):
            self.skipTest("server built without search")
        # The language in every script, each hit marking every term it matched.
        cases = [
            ('"ο λογος" θεον', "byz", "John 1:1", ["ο λογος", "ο λογος", "θεον", "ο λογος"]),
            ("בראשית -ארץ", "wlc", "Genesis 1:1", ["בְּרֵאשִׁ֖ית"]),
            ("слово NEAR/3 бог", "synodal", "John 1:1", None),
            ("世人 獨生子", "cuv", "John 3:16", ["世人", "獨生子"]),
            ("aim* Dieu monde", "lsg", "John 3:16", ["Dieu", "aimé", "monde"]),
            ('"in the beginning"', "darby", "John 1:1", ["In [the] beginning"]),
        ]
        for query, versions, ref, marked in cases:
            with self.subTest(query=query):
                status, body = SERVER.get_json("/v1/search?q=%s&versions=%s&limit=1000" % (q(query), versions))
                self.assertEqual(status, 200, body)
                hit = next(h for h in body["hits"] if h["ref"] == ref)
                text = hit["text"].encode("utf-8")
                got = [text[a:b].decode("utf-8") for a, b in hit["matches"]]
                if marked:
                    self.assertEqual(got, marked)
                self.assertEqual(hit["match"], hit["matches"][0])
                self.assertEqual(sum(b["total"] for b in body["by_book"]), body["total"])
                self.assertEqual(body["by_version"], [{"version": versions, "total": body["total"]}])
        # Pages join up to the whole.
        status, whole = SERVER.get_json("/v1/search?q=%s&versions=kjv&limit=1000" % q("faith NEAR/3 works"))
        refs = []
        for offset in range(0, whole["total"], 4):
            status, page = SERVER.get_json("/v1/search?q=%s&versions=kjv&limit=4&offset=%d" % (q("faith NEAR/3 works"), offset))
            self.assertEqual((page["offset"], page["limit"]), (offset, 4))
            refs += [h["ref"] for h in page["hits"]]
        self.assertEqual(refs, [h["ref"] for h in whole["hits"]])
        # Relevance: scores fall; the phrase ranks above its words apart.
        status, body = SERVER.get_json("/v1/search?q=%s&versions=kjv&order=relevance" % q('"love one another" OR (love one another)'))
        self.assertEqual(body["order"], "relevance")
        scores = [h["score"] for h in body["hits"]]
        self.assertEqual(scores, sorted(scores, reverse=True))
        self.assertIn("love one another", body["hits"][0]["text"].lower())
        # Groups: one row per English verse, each version's hit in it.
        status, body = SERVER.get_json("/v1/search?q=%s&versions=kjv,lsg,synodal&books=John&group=1&limit=2" % q("word OR parole OR слово"))
        self.assertEqual(status, 200, body)
        row = body["groups"][0]
        self.assertEqual(row["kjv_ref"], "John 1:1")
        self.assertEqual([h["version"] for h in row["hits"]], ["kjv", "lsg", "synodal"])
        self.assertGreaterEqual(body["total_groups"], 2)
        # The phrase search of before, and words found inside words.
        status, body = SERVER.get_json("/v1/search?q=%s&versions=kjv&syntax=phrase" % q("love one"))
        self.assertNotIn("query", body["flags"])
        self.assertGreater(body["total"], 0)
        status, parts = SERVER.get_json("/v1/search?q=lov&versions=kjv&words=parts")
        status, whole_words = SERVER.get_json("/v1/search?q=lov&versions=kjv")
        self.assertGreater(parts["total"], 0)
        self.assertEqual(whole_words["total"], 0)
        # Refusals: parse errors name the position; bad parameters.
        for path, want in [
            ("/v1/search?q=" + q("(faith"), "unclosed ( at position 1"),
            ("/v1/search?q=" + q("love OR"), "OR without a term after it at position 6"),
            ("/v1/search?q=" + q("nosuch:x"), "unknown field"),
            ("/v1/search?q=love&offset=-1", "offset"),
            ("/v1/search?q=love&order=best", "order"),
            ("/v1/search?q=love&group=yes", "group"),
            ("/v1/search?q=love&syntax=regex", "syntax"),
        ]:
            with self.subTest(path=path):
                status, body = SERVER.get_json(path)
                self.assertEqual(status, 400, body)
                self.assertIn(want, body["error"])

    def test_huge_passage_is_refused_within_the_response_cap(self):
        if not built("/v1/passage?ref=John+3:16"):
            self.skipTest("server built without the reader")
        # The Psalms 41 times over: 100,901 verses.
        # The reader refuses over 100,000 verses; under that, the server
        # refuses a result over its 4 MiB response cap.
        for times in (41, 20):
            ref = ";".join(["Ps 1-150"] * times)
            status, h, body = SERVER.get("/v1/passage?ref=" + q(ref) + "&versions=kjv")
            self.assertLessEqual(len(body), 4 << 20)
            self.assertEqual(status, 400, body[:200])
            if times == 20:
                self.assertIn("4 MiB", json.loads(body)["error"])
        # Under the cap, a long passage is served whole.
        status, h, body = SERVER.get("/v1/passage?ref=" + q("Ps 1-150") + "&versions=kjv")
        self.assertEqual(status, 200)
        self.assertEqual(len(json.loads(body)["verses"]), 2461)
        self.assertEqual(SERVER.get("/healthz")[0], 200)


def open_connections(port, n):
    socks = []
    for _ in range(n):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.settimeout(30)
        s.connect(("127.0.0.1", port))
        socks.append(s)
    return socks


def exchange_all(socks, request, timeout=120):
    """Sends request on every socket at once; returns the response bytes of each."""
    sel = selectors.DefaultSelector()
    replies = {}
    for s in socks:
        s.sendall(request)
        s.setblocking(False)
        sel.register(s, selectors.EVENT_READ)
        replies[s] = b""
    open_count = len(socks)
    deadline = time.monotonic() + timeout
    while open_count and time.monotonic() < deadline:
        for key, _ in sel.select(timeout=1):
            s = key.fileobj
            try:
                b = s.recv(65536)
            except (BlockingIOError, InterruptedError):
                continue
            except ConnectionResetError:
                b = b""
            if b:
                replies[s] += b
            else:
                sel.unregister(s)
                open_count -= 1
    sel.close()
    return [replies[s] for s in socks]


class Load(unittest.TestCase):
    def test_thousand_concurrent_connections(self):
        socks = open_connections(SERVER.port, 1000)
        try:
            req = b"GET /v1/xref?ref=John+3:16&versions=kjv HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"
            replies = exchange_all(socks, req)
        finally:
            for s in socks:
                s.close()
        statuses = [r[:12] for r in replies]
        self.assertEqual(statuses.count(b"HTTP/1.1 200"), 1000, set(statuses))
        bodies = {r.split(b"\r\n\r\n", 1)[1] for r in replies}
        self.assertEqual(len(bodies), 1)
        self.assertEqual("Romans 5:8", json.loads(bodies.pop())["verses"][0]["links"][0]["ref"])

    def test_connection_limit_gives_503_then_recovers(self):
        server = Server(BINARY, "--threads", "2", "--max-connections", "20").start()
        try:
            idle = open_connections(server.port, 20)
            time.sleep(0.3)  # let the server accept them
            reply = server.raw(b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n")
            self.assertTrue(reply.startswith(b"HTTP/1.1 503"), reply[:100])
            body = json.loads(reply.split(b"\r\n\r\n", 1)[1])
            self.assertEqual(body["status"], 503)
            for s in idle:
                s.close()
            for _ in range(100):
                status = server.get("/healthz")[0]
                if status == 200:
                    break
                time.sleep(0.05)
            self.assertEqual(status, 200)
        finally:
            rc, err = server.stop()
        self.assertIsNone(sanitizer_report(err), err)
        self.assertEqual(rc, 0, err)

    def test_slow_clients_time_out_and_others_are_served(self):
        server = Server(BINARY, "--threads", "2", "--timeout", "2").start()
        try:
            # Clients that send half a request and go quiet.
            slow = open_connections(server.port, 200)
            for s in slow:
                s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n")
            # A client that trickles its headers one byte at a time.
            trickle = socket.create_connection(("127.0.0.1", server.port), timeout=30)
            trickle.sendall(b"GET /healthz HTTP/1.1\r\n")
            # Meanwhile everybody else is answered.
            for i in range(20):
                self.assertEqual(server.get("/healthz")[0], 200)
                trickle.sendall(b"X"[:1])
            # The silent ones are closed by the server once the timeout passes.
            for s in slow:
                s.settimeout(30)
                try:
                    self.assertEqual(s.recv(100), b"")
                except ConnectionResetError:
                    pass
                s.close()
            trickle.close()
            self.assertEqual(server.get("/healthz")[0], 200)
        finally:
            rc, err = server.stop()
        self.assertIsNone(sanitizer_report(err), err)
        self.assertEqual(rc, 0, err)

    def test_stop_lets_the_request_in_flight_finish(self):
        server = Server(BINARY, "--threads", "2", "--log").start()
        s = socket.create_connection(("127.0.0.1", server.port), timeout=30)
        s.sendall(b"GET /v1/versions HTTP/1.1\r\nHost: x\r\n")  # request line in, headers not ended
        time.sleep(0.3)
        server.terminate()
        time.sleep(0.3)
        s.sendall(b"Connection: close\r\n\r\n")
        reply = b""
        while True:
            b = s.recv(65536)
            if not b:
                break
            reply += b
        s.close()
        rc, err = server.stop()
        self.assertTrue(reply.startswith(b"HTTP/1.1 200"), reply[:100])
        self.assertEqual(len(json.loads(reply.split(b"\r\n\r\n", 1)[1])), 39)
        self.assertIsNone(sanitizer_report(err), err)
        self.assertEqual(rc, 0, err)
        # --log: one line per request.
        self.assertRegex(err, r'127\.0\.0\.1 "/v1/versions" 200 \d+ ')
        # Once stopped, no new connection is accepted.
        with self.assertRaises(OSError):
            socket.create_connection(("127.0.0.1", server.port), timeout=5)


class CommandLine(unittest.TestCase):
    def test_refused_configurations_exit_2_with_the_reason(self):
        cases = [
            (["--preload", "kjv,nosuch"], "--preload 'nosuch': unknown version"),
            (["--max-memory", "12X"], "--max-memory '12X' is not a size such as 512M or 2G"),
            (["--max-memory", "0"], "--max-memory '0' is not a size"),
            (["--bind", "localhost"], "--bind 'localhost' is not an IPv4 or IPv6 address"),
            (["--port", str(SERVER.port)], "cannot listen on 127.0.0.1 port %d" % SERVER.port),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                base = [] if "--port" in args else ["--port", "0"]
                p = subprocess.run([BINARY, "serve", *base, *args],
                                   capture_output=True, text=True, timeout=60)
                self.assertEqual(p.returncode, 2, p.stderr)
                self.assertIn(message, p.stderr)
                self.assertEqual(p.stdout, "")

    def test_the_tool_hands_every_argument_to_the_server_program(self):
        # --help and usage errors after `serve` are the server's, not the tool's.
        p = subprocess.run([BINARY, "serve", "--help"], capture_output=True, text=True, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertIn("Usage: orvo-bible serve [OPTIONS]", p.stdout)
        for option in ("--bind", "--port", "--threads", "--preload", "--log",
                       "--max-connections", "--timeout"):
            self.assertIn(option, p.stdout)
        p = subprocess.run([BINARY, "serve", "--port", "70000"],
                           capture_output=True, text=True, timeout=60)
        self.assertEqual(p.returncode, 2, p.stderr)
        self.assertIn("--port: Value 70000 not in range", p.stderr)

    def test_only_the_server_program_links_the_http_library(self):
        try:
            needed = subprocess.run(["readelf", "-d", BINARY], capture_output=True,
                                    text=True, check=True).stdout
        except (OSError, subprocess.CalledProcessError):
            self.skipTest("no readelf here")
        self.assertIn("liborvo_bible.so", needed)
        self.assertNotIn("libmicrohttpd", needed)

    def test_missing_server_program_is_reported(self):
        # A copy of the tool alone in a folder finds no server beside it.
        with tempfile.TemporaryDirectory() as d:
            tool = os.path.join(d, "orvo-bible")
            shutil.copy(BINARY, tool)
            p = subprocess.run([tool, "serve", "--port", "0"],
                               capture_output=True, text=True, timeout=60)
            alone = subprocess.run([tool, "show", "kjv", "John 11:35"],
                                   capture_output=True, text=True, timeout=60)
        self.assertEqual(p.returncode, 2, p.stderr)
        self.assertIn("cannot run orvo-bible-serve", p.stderr)
        self.assertIn(os.path.join(d, "orvo-bible-serve"), p.stderr)
        self.assertEqual(p.stdout, "")
        # Every other command works without it.
        self.assertEqual(alone.returncode, 0, alone.stderr)
        self.assertIn("Jesus wept.", alone.stdout)

    def test_ipv6_loopback(self):
        try:
            socket.socket(socket.AF_INET6, socket.SOCK_STREAM).bind(("::1", 0))
        except OSError:
            self.skipTest("no IPv6 loopback here")
        p = subprocess.Popen([BINARY, "serve", "--bind", "::1", "--port", "0", "--threads", "2"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            line = p.stdout.readline()
            port = int(line.split("]:")[1].split("/")[0])
            s = socket.create_connection(("::1", port), timeout=30)
            s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
            reply = b""
            while True:
                b = s.recv(4096)
                if not b:
                    break
                reply += b
            s.close()
            self.assertTrue(reply.startswith(b"HTTP/1.1 200"), reply[:100])
        finally:
            p.terminate()
            out, err = p.communicate(timeout=60)
        self.assertEqual(p.returncode, 0, err)
        self.assertIsNone(sanitizer_report(err), err)


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main(verbosity=2)
