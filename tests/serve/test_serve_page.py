"""The reading page in headless Chromium against a running `orvo-bible serve`:
a passage in two versions, the next chapter, a Greek search and its hit, a
Hebrew passage right to left, a phone-width layout, nothing fetched from
elsewhere; versions aligned by meaning and by their own numbers, each script's
language and direction, the search view, the display settings, the
chapter turns that stop at a version's last book, and the Hebrew and Greek
words under the text with each word's dictionary entry. Screenshots of each view at
desktop and phone size go to page-screenshots/ in the working folder (the
test's build folder under ctest), for looking at, not for comparing.

usage: test_serve_page.py ORVO_BIBLE_BINARY
Exits 77 (skipped) when Chromium, chromedriver or selenium is missing (scripts/setup.sh
installs them, and the Noto fonts the glyph check needs);
ORVO_CHROMIUM and ORVO_CHROMEDRIVER name them when they are not on PATH.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_harness import Server, sanitizer_report  # noqa: E402

SKIP = 77


def find(env, names):
    path = os.environ.get(env, "")
    if path:
        return path if os.access(path, os.X_OK) else None
    for n in names:
        p = shutil.which(n)
        if p:
            return p
    return None


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    webdriver = None

BINARY = None
SERVER = None
DRIVER = None
PROFILE = None


def setUpModule():
    global SERVER, DRIVER, PROFILE
    SERVER = Server(BINARY, "--threads", "2", "--preload", "kjv").start()
    PROFILE = tempfile.mkdtemp(prefix="orvo-page-")
    opts = webdriver.ChromeOptions()
    opts.binary_location = CHROMIUM
    for a in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
              "--disable-background-networking", "--disable-component-update", "--disable-sync",
              "--disable-dev-shm-usage", "--user-data-dir=" + PROFILE, "--window-size=1280,900"):
        opts.add_argument(a)
    if os.geteuid() == 0:
        opts.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    DRIVER = webdriver.Chrome(service=Service(executable_path=CHROMEDRIVER), options=opts)
    DRIVER.set_page_load_timeout(60)


def tearDownModule():
    try:
        if DRIVER:
            DRIVER.quit()
    finally:
        shutil.rmtree(PROFILE, ignore_errors=True)
        rc, err = SERVER.stop()
        assert sanitizer_report(err) is None, err
        assert rc == 0, "server exited %d: %s" % (rc, err)


def built(path):
    return SERVER.get(path)[0] != 501


def open_hash(h):
    """Loads the page at #h and waits until it has rendered that state."""
    DRIVER.get(SERVER.url("/") + h)
    wait_ready()
    close_options()


def wait_ready(timeout=30):
    WebDriverWait(DRIVER, timeout).until(
        lambda d: d.execute_script("return document.body.dataset.ready === location.hash"))


def cells(version):
    return DRIVER.find_elements(By.CSS_SELECTOR, '#passage .text[data-version="%s"]' % version)


def api(path):
    status, body = SERVER.get_json(path)
    assert status == 200, (path, status, body)
    return body


def passage(ref, versions, aligned=False):
    q = "/v1/passage?ref=%s&versions=%s" % (urllib.parse.quote(ref), versions)
    return api(q + ("&aligned=true" if aligned else ""))


def hash_now():
    return DRIVER.execute_script("return location.hash")


def wait_hash(pred, timeout=30):
    WebDriverWait(DRIVER, timeout).until(lambda d: pred(urllib.parse.unquote(hash_now()).replace("+", " ")))
    wait_ready()


def by_id(i):
    return DRIVER.find_element(By.ID, i)


def verse_text(cell):
    """A cell's text without its verse number."""
    return cell.find_element(By.CSS_SELECTOR, ".t").text


def open_options():
    if not DRIVER.execute_script("return document.getElementById('options').open"):
        DRIVER.find_element(By.CSS_SELECTOR, "#options summary").click()


def close_options():
    if DRIVER.execute_script("return document.getElementById('options').open"):
        DRIVER.find_element(By.CSS_SELECTOR, "#options summary").click()


SHOTS = os.path.join(os.getcwd(), "page-screenshots")


def screenshots(name):
    """Saves the page as it is at desktop and at phone size."""
    os.makedirs(SHOTS, exist_ok=True)
    DRIVER.get_screenshot_as_file(os.path.join(SHOTS, name + "-1280x900.png"))
    DRIVER.set_window_size(390, 844)
    try:
        DRIVER.get_screenshot_as_file(os.path.join(SHOTS, name + "-390x844.png"))
    finally:
        DRIVER.set_window_size(1280, 900)


def needs_passages(test):
    if not built("/v1/passage?ref=John+3:16"):
        test.skipTest("server built without the reader's passages")


def needs_search(test):
    if not built("/v1/search?q=love"):
        test.skipTest("server built without search")


HEBREW_MARKS = re.compile("[\u0591-\u05BD\u05BF\u05C1\u05C2\u05C4\u05C5\u05C7]")


class Page(unittest.TestCase):
    def test_loads_with_the_catalogue_and_nothing_from_elsewhere(self):
        open_hash("#/kjv")
        options = DRIVER.find_elements(By.CSS_SELECTOR, "#pickers select option")
        self.assertEqual(len(options), 39)
        self.assertIn("wlc", [o.get_attribute("value") for o in options])
        origin = SERVER.url("")
        urls = DRIVER.execute_script("return performance.getEntriesByType('resource').map(e => e.name)")
        self.assertTrue(urls)
        for u in urls:
            self.assertTrue(u.startswith(origin), u)

    def test_page_is_small(self):
        import gzip
        total = 0
        for path in ("/", "/app.js", "/style.css"):
            status, _, body = SERVER.get(path)
            self.assertEqual(status, 200, path)
            total += len(gzip.compress(body, 9))
        print("page: %d bytes with gzip -9" % total, file=sys.stderr)
        self.assertLess(total, 100 * 1024)

    def test_passage_in_two_versions_then_next_chapter(self):
        if not built("/v1/passage?ref=John+3:16"):
            self.skipTest("server built without the reader's passages")
        open_hash("#/kjv,lsg/John+3")
        self.assertEqual(DRIVER.find_element(By.ID, "title").text, "John 3")
        kjv, lsg = cells("kjv"), cells("lsg")
        self.assertEqual(len(kjv), 36)
        self.assertEqual(len(lsg), 36)
        self.assertIn("For God so loved the world", kjv[15].text)
        self.assertIn("Car Dieu a tant aimé le monde", lsg[15].text)
        # Side by side: verse 16 of both versions on one line.
        self.assertEqual(kjv[15].location["y"], lsg[15].location["y"])
        self.assertLess(kjv[15].location["x"], lsg[15].location["x"])
        DRIVER.find_element(By.ID, "next").click()
        WebDriverWait(DRIVER, 30).until(lambda d: "John+4" in d.execute_script("return location.hash"))
        wait_ready()
        self.assertEqual(DRIVER.find_element(By.ID, "title").text, "John 4")
        self.assertIn("kjv,lsg", DRIVER.execute_script("return location.hash"))
        self.assertEqual(len(cells("lsg")), 54)
        DRIVER.find_element(By.ID, "prev").click()
        WebDriverWait(DRIVER, 30).until(lambda d: "John+3" in d.execute_script("return location.hash"))
        wait_ready()
        self.assertEqual(DRIVER.find_element(By.ID, "title").text, "John 3")

    def test_greek_search_and_following_a_hit(self):
        if not built("/v1/search?q=love"):
            self.skipTest("server built without search")
        open_hash("#/byz")
        box = DRIVER.find_element(By.ID, "q")
        box.clear()
        box.send_keys("ΛΟΓΟΣ")
        DRIVER.find_element(By.ID, "search").click()
        WebDriverWait(DRIVER, 30).until(lambda d: "q=" in d.execute_script("return location.hash"))
        wait_ready()
        hits = DRIVER.find_elements(By.CSS_SELECTOR, "#hits li")
        self.assertTrue(hits, DRIVER.find_element(By.ID, "status").text)
        marks = [m.text for m in DRIVER.find_elements(By.CSS_SELECTOR, "#hits mark")]
        self.assertTrue(marks)
        for m in marks[:20]:
            self.assertRegex(m.lower(), "λ[οό]γ[οό]")
        link = DRIVER.find_element(By.CSS_SELECTOR, "#hits a.hit")
        ref = link.text
        link.click()
        WebDriverWait(DRIVER, 30).until(
            lambda d: urllib.parse.unquote(d.execute_script("return location.hash")).replace("+", " ").find(ref) >= 0)
        wait_ready()
        greek = cells("byz")
        self.assertTrue(greek)
        self.assertRegex(" ".join(c.text for c in greek).lower(), "λ[οό]γ")

    def test_hebrew_passage_right_to_left(self):
        if not built("/v1/passage?ref=John+3:16"):
            self.skipTest("server built without the reader's passages")
        open_hash("#/wlc,kjv/Gen+1")
        heb, eng = cells("wlc"), cells("kjv")
        self.assertEqual(len(heb), 31)
        self.assertIn("בְּרֵאשִׁ֖ית", heb[0].text)
        self.assertEqual(heb[0].value_of_css_property("direction"), "rtl")
        self.assertEqual(eng[0].value_of_css_property("direction"), "ltr")
        # Right to left: the Hebrew line ends on the left, so its text starts at the right edge.
        self.assertEqual(heb[0].value_of_css_property("text-align"), "start")

    def test_eight_versions_keep_their_names_to_two_lines(self):
        needs_passages(self)
        open_hash("#/kjv,lsg,synodal,cuv,kr,byz,wlc,svd/John+1")
        heads = DRIVER.find_elements(By.CSS_SELECTOR, "#passage .head")
        self.assertEqual(len(heads), 8)
        for h in heads:
            size = float(h.value_of_css_property("font-size").rstrip("px"))
            self.assertLessEqual(h.size["height"], 2 * 1.5 * size + 12, h.get_attribute("title"))
            self.assertTrue(h.get_attribute("title"))
        # One row for the eight: every first verse on one line.
        ys = {cells(v)[0].location["y"] for v in ("kjv", "lsg", "synodal", "cuv", "kr", "byz", "svd")}
        self.assertEqual(len(ys), 1)
        screenshots("eight-versions-john1")

    def test_phone_width(self):
        DRIVER.set_window_size(390, 844)
        try:
            h = "#/kjv,synodal/John+1" if built("/v1/passage?ref=John+3:16") else "#/kjv"
            open_hash(h)
            overflow = DRIVER.execute_script(
                "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
            self.assertLessEqual(overflow, 0)
            if h != "#/kjv":
                kjv, ru = cells("kjv"), cells("synodal")
                self.assertIn("В начале было Слово", ru[0].text)
                # One column: the Russian verse sits below the English one.
                self.assertGreater(ru[0].location["y"], kjv[0].location["y"])
                self.assertEqual(ru[0].location["x"], kjv[0].location["x"])
        finally:
            DRIVER.set_window_size(1280, 900)


class Alignment(unittest.TestCase):
    def test_psalm_23_beside_the_synodal_psalm_22_then_own_numbers(self):
        needs_passages(self)
        want = passage("Ps 23", "kjv,synodal", aligned=True)["verses"][0]
        own = passage("Ps 23", "kjv,synodal")["verses"][0]
        self.assertNotEqual(want["texts"][1], own["texts"][1])
        open_hash("#/kjv,synodal/Ps+23")
        kjv, ru = cells("kjv"), cells("synodal")
        self.assertIn("The LORD is my shepherd", verse_text(kjv[0]))
        self.assertEqual(verse_text(ru[0]), want["texts"][1])
        # Each column names its own verse where the numbering differs.
        self.assertIn("Psalms 23:1", kjv[0].text)
        self.assertIn(want["refs"][1], ru[0].text)
        self.assertIn("22:", want["refs"][1])
        self.assertEqual(kjv[0].location["y"], ru[0].location["y"])
        screenshots("aligned-kjv-synodal-ps23")
        by_id("aligned").click()
        wait_hash(lambda h: "own=1" in h)
        self.assertEqual(verse_text(cells("synodal")[0]), own["texts"][1])
        self.assertIn("The LORD is my shepherd", verse_text(cells("kjv")[0]))
        self.assertFalse(by_id("aligned").is_selected())
        by_id("aligned").click()
        wait_hash(lambda h: "own=1" not in h)
        self.assertEqual(verse_text(cells("synodal")[0]), want["texts"][1])

    def test_verses_left_out_are_named(self):
        needs_passages(self)
        want = passage("3 John 1:14-15", "kjv,synodal", aligned=True)
        open_hash("#/kjv,synodal/3+John+1:14-15")
        note = by_id("missing")
        if not want.get("missing"):
            self.assertFalse(note.is_displayed())
            self.skipTest("the answer names no verses left out")
        self.assertTrue(note.is_displayed())
        for ref in want["missing"]:
            self.assertIn(ref if isinstance(ref, str) else ref.get("ref", ""), note.text)
        # Synodal's 3 John 1:14 is two of its verses: both are named.
        self.assertIn("3 John 1:14", cells("synodal")[0].text)

    def test_a_verse_a_version_lacks_shows_as_such(self):
        needs_passages(self)
        want = passage("Rom 16:25-27", "kjv,byz", aligned=True)["verses"]
        if want[0]["texts"][1] is not None:
            self.skipTest("byz holds Romans 16:25 here")
        open_hash("#/kjv,byz/Rom+16:25-27")
        greek = cells("byz")
        self.assertEqual(len(greek), len(want))
        self.assertIn("missing", greek[0].get_attribute("class"))
        self.assertIn("Now to him that is of power", verse_text(cells("kjv")[0]))


class Scripts(unittest.TestCase):
    def test_language_and_direction_of_each_column(self):
        needs_passages(self)
        ids = "kjv,lsg,synodal,cuv,kr,byz"
        want = passage("John 1:1", ids)["verses"][0]["texts"]
        open_hash("#/%s/John+1:1" % ids)
        langs = {"kjv": "en", "lsg": "fr", "synodal": "ru", "cuv": "zh", "kr": "ko", "byz": "grc"}
        for i, v in enumerate(ids.split(",")):
            c = cells(v)[0]
            self.assertEqual(c.get_attribute("lang"), langs[v], v)
            self.assertEqual(c.get_attribute("dir"), "ltr", v)
            self.assertEqual(verse_text(c), want[i], v)
        self.assertIn("Au commencement était la Parole", verse_text(cells("lsg")[0]))
        self.assertIn("В начале было Слово", verse_text(cells("synodal")[0]))
        self.assertIn("太初有道", verse_text(cells("cuv")[0]))
        self.assertIn("태초에", verse_text(cells("kr")[0]))
        self.assertRegex(verse_text(cells("byz")[0]), "λ[οό]γος")
        screenshots("six-scripts-john1")

    def test_hebrew_and_arabic_right_to_left_with_numbers_first(self):
        needs_passages(self)
        want = passage("Gen 1:1-3", "wlc,svd")["verses"]
        open_hash("#/wlc,svd/Gen+1:1-3")
        for v, lang, i in (("wlc", "he", 0), ("svd", "ar", 1)):
            c = cells(v)[0]
            self.assertEqual(c.get_attribute("lang"), lang)
            self.assertEqual(c.get_attribute("dir"), "rtl")
            self.assertEqual(verse_text(c), want[0]["texts"][i])
            head = DRIVER.find_element(By.CSS_SELECTOR, '.head[data-version="%s"]' % v)
            self.assertEqual(head.get_attribute("dir"), "rtl")
            # The verse number starts the line: on its right.
            n, t = c.find_element(By.CSS_SELECTOR, ".vn"), c.find_element(By.CSS_SELECTOR, ".t")
            self.assertEqual(n.text, "1")
            self.assertGreater(n.location["x"], t.location["x"])
        # Both right to left: the first version's column is on the right.
        self.assertGreater(cells("wlc")[0].location["x"], cells("svd")[0].location["x"])
        # Left to right for comparison: the number on the left.
        open_hash("#/kjv/Gen+1:1")
        c = cells("kjv")[0]
        self.assertLess(c.find_element(By.CSS_SELECTOR, ".vn").location["x"],
                        c.find_element(By.CSS_SELECTOR, ".t").location["x"] + 1)
        screenshots("hebrew-arabic-gen1")

    def test_hebrew_points_hidden_for_display_only(self):
        needs_passages(self)
        want = passage("Gen 1:1", "wlc,kjv")["verses"][0]["texts"]
        self.assertTrue(HEBREW_MARKS.search(want[0]))
        open_hash("#/wlc,kjv/Gen+1:1")
        open_options()
        points = by_id("points")
        self.assertTrue(points.is_selected())
        points.click()
        try:
            bare = verse_text(cells("wlc")[0])
            self.assertEqual(bare, HEBREW_MARKS.sub("", want[0]))
            self.assertIn("בראשית", bare)
            self.assertEqual(verse_text(cells("kjv")[0]), want[1])
            screenshots("hebrew-without-points")
            # Kept across a reload.
            open_hash("#/wlc/Gen+1:1")
            self.assertEqual(verse_text(cells("wlc")[0]), HEBREW_MARKS.sub("", want[0]))
            open_options()
        finally:
            by_id("points").click()
            close_options()
        self.assertEqual(verse_text(cells("wlc")[0]), want[0])

    def test_text_size(self):
        needs_passages(self)
        open_hash("#/kjv/John+3:16")
        size = lambda: float(cells("kjv")[0].value_of_css_property("font-size").rstrip("px"))
        before = size()
        open_options()
        by_id("larger").click()
        by_id("larger").click()
        try:
            self.assertGreater(size(), before)
        finally:
            by_id("smaller").click()
            by_id("smaller").click()
            close_options()
        self.assertAlmostEqual(size(), before, delta=0.5)


def families_used(element):
    """The font families Chromium drew an element's text with (DevTools' platform fonts)."""
    DRIVER.execute_cdp_cmd("DOM.enable", {})
    DRIVER.execute_cdp_cmd("CSS.enable", {})
    root = DRIVER.execute_cdp_cmd("DOM.getDocument", {"depth": 0})["root"]["nodeId"]
    DRIVER.execute_script("arguments[0].setAttribute('data-probe', '1')", element)
    try:
        node = DRIVER.execute_cdp_cmd("DOM.querySelector", {"nodeId": root, "selector": "[data-probe]"})["nodeId"]
        fonts = DRIVER.execute_cdp_cmd("CSS.getPlatformFontsForNode", {"nodeId": node})["fonts"]
    finally:
        DRIVER.execute_script("arguments[0].removeAttribute('data-probe')", element)
    return {f["familyName"] for f in fonts if f.get("glyphCount", 0) > 0}


def charset(family):
    """The code points fontconfig says a family's faces hold, all styles together."""
    out = subprocess.run(["fc-list", "--format", "%{charset}\n", ":family=" + family],
                         capture_output=True, text=True, check=True).stdout
    points = set()
    for span in out.split():
        a, _, b = span.partition("-")
        points.update(range(int(a, 16), int(b or a, 16) + 1))
    return points


class Glyphs(unittest.TestCase):
    """Every character of a verse in Hebrew with cantillation, polytonic Greek,
    Arabic, Chinese and Korean is drawn from a font that holds it: no empty boxes."""

    def test_every_script_is_drawn_with_real_glyphs(self):
        needs_passages(self)
        if not shutil.which("fc-list"):
            self.skipTest("fc-list (fontconfig) is not installed")
        cases = [("wlc", "Gen 1:1", "he"), ("byz", "John 1:1", "grc"), ("tr", "John 1:1", "grc"),
                 ("svd", "Gen 1:1", "ar"), ("cuv", "John 1:1", "zh"), ("kr", "John 1:1", "ko"),
                 ("synodal", "John 1:1", "ru"), ("lsg", "John 1:1", "fr")]
        known = {v["id"] for v in api("/v1/versions")}
        for version, ref, lang in cases:
            if version not in known:
                continue
            with self.subTest(version=version):
                text = passage(ref, version)["verses"][0]["texts"][0]
                open_hash("#/%s/%s" % (version, urllib.parse.quote_plus(ref)))
                cell = cells(version)[0].find_element(By.CSS_SELECTOR, ".t")
                families = families_used(cell)
                self.assertTrue(families)
                held = set()
                for f in families:
                    held |= charset(f)
                lacking = sorted({c for c in text if not c.isspace() and ord(c) not in held})
                self.assertFalse(lacking, "%s drawn with %s lacks %s" % (
                    version, sorted(families), " ".join("U+%04X" % ord(c) for c in lacking)))
                if lang == "he":
                    self.assertTrue(HEBREW_MARKS.search(text))  # cantillation is there to be drawn
        # The same for the texts of cross-references, in a panel of their own.
        if not built("/v1/xref?ref=John+3:16"):
            return
        open_hash("#/wlc,cuv,kr/Gen+1")
        cells("wlc")[0].find_element(By.CSS_SELECTOR, ".vn").click()
        xref_panel()
        for lang in ("he", "zh", "ko"):
            with self.subTest(xref=lang):
                span = DRIVER.find_elements(By.CSS_SELECTOR, '#passage .xref .x-text[lang="%s"]' % lang)[0]
                held = set()
                for f in families_used(span):
                    held |= charset(f)
                text = span.get_attribute("textContent")
                lacking = sorted({c for c in text if not c.isspace() and ord(c) not in held})
                self.assertFalse(lacking, " ".join("U+%04X" % ord(c) for c in lacking))
        screenshots("glyphs-last")


class Search(unittest.TestCase):
    def test_results_at_the_top_naming_the_versions_then_all_versions(self):
        needs_search(self)
        needs_passages(self)
        open_hash("#/kjv,lsg/John+3")
        box = by_id("q")
        box.clear()
        box.send_keys("vie éternelle")
        by_id("search").click()
        wait_hash(lambda h: "q=vie éternelle" in h)
        results = by_id("results")
        self.assertTrue(results.is_displayed())
        self.assertLess(results.location["y"] + 10, DRIVER.execute_script("return innerHeight"))
        self.assertFalse(by_id("chapter-nav").is_displayed())
        self.assertFalse(cells("kjv"))
        versions = by_id("results-versions").text
        self.assertIn("King James", versions)
        self.assertIn("lsg", versions)
        self.assertIn("vie éternelle", DRIVER.title)
        self.assertNotIn("John 3", DRIVER.title)
        hits = DRIVER.find_elements(By.CSS_SELECTOR, "#hits li")
        self.assertTrue(hits)
        fr = [h for h in hits if h.find_element(By.CSS_SELECTOR, ".version").text == "lsg"]
        self.assertTrue(fr)
        self.assertEqual(fr[0].find_elements(By.CSS_SELECTOR, "[lang]")[0].get_attribute("lang"), "fr")
        screenshots("search-vie-eternelle")
        DRIVER.find_element(By.ID, "widen").click()
        wait_hash(lambda h: "all=1" in h)
        self.assertIn("all %d versions" % len(api("/v1/versions")), by_id("results-versions").text)
        self.assertFalse(by_id("widen").is_displayed())
        found = {e.text for e in DRIVER.find_elements(By.CSS_SELECTOR, "#hits .version")}
        self.assertGreater(len(found - {"kjv", "lsg"}), 0)
        by_id("close-search").click()
        wait_hash(lambda h: "q=" not in h)
        self.assertEqual(by_id("title").text, "John 3")

    def test_markup_in_a_query_or_book_is_shown_as_text(self):
        needs_search(self)
        q = '<img src=x onerror="window.__owned=1">λόγος'
        open_hash("#/kjv?" + urllib.parse.urlencode({"q": q, "books": "<b>John</b>"}))
        self.assertFalse(DRIVER.find_elements(By.CSS_SELECTOR, "#results img, #results b, #status img"))
        self.assertIsNone(DRIVER.execute_script("return window.__owned"))
        shown = by_id("results-title").text + by_id("status").text
        self.assertTrue("<img" in shown or "<b>" in shown, shown)

    def test_nothing_found_deep_link(self):
        needs_search(self)
        open_hash("#/kjv/John+3?q=zzqqxxjj")
        title = by_id("results-title")
        self.assertTrue(title.is_displayed())
        self.assertTrue(title.text.startswith("0 verses"), title.text)
        self.assertFalse(by_id("chapter-nav").is_displayed())
        self.assertIn("zzqqxxjj", DRIVER.title)
        screenshots("search-nothing")

    def test_a_hit_opens_its_chapter_at_the_verse(self):
        needs_search(self)
        needs_passages(self)
        open_hash("#/lsg?q=dieu+a+tant+aime")
        link = DRIVER.find_element(By.CSS_SELECTOR, "#hits a.hit")
        self.assertEqual(link.text, "John 3:16")
        link.click()
        wait_hash(lambda h: "at=John 3:16" in h)
        self.assertEqual(by_id("title").text, "John 3")
        self.assertEqual(len(cells("lsg")), 36)
        target = DRIVER.find_elements(By.CSS_SELECTOR, "#passage .text.target")
        self.assertEqual(len(target), 1)
        self.assertIn("Car Dieu a tant aimé le monde", target[0].text)
        self.assertFalse(by_id("results").is_displayed())


def xref_panel():
    return WebDriverWait(DRIVER, 30).until(
        lambda d: d.find_elements(By.CSS_SELECTOR, "#passage .xref .links-x li") or None)


class CrossReferences(unittest.TestCase):
    def test_a_verse_number_shows_its_links_in_the_versions_shown(self):
        needs_passages(self)
        if not built("/v1/xref?ref=John+3:16"):
            self.skipTest("server built without cross-references")
        # Synodal's Psalm 22 is the English Psalm 23: the links of the verse clicked.
        want = api("/v1/xref?ref=Psalms+22:1&versions=synodal,kjv&limit=10")
        links = want["verses"][0]["links"]
        open_hash("#/kjv,synodal/Ps+23")
        cells("synodal")[0].find_element(By.CSS_SELECTOR, ".vn").click()
        items = xref_panel()
        self.assertEqual(len(items), len(links))
        panel = DRIVER.find_element(By.CSS_SELECTOR, "#passage .xref")
        # Under the verse's row, across both columns.
        self.assertGreater(panel.location["y"], cells("synodal")[0].location["y"])
        self.assertLess(panel.location["y"], cells("kjv")[1].location["y"])
        self.assertLessEqual(panel.location["x"], cells("kjv")[0].location["x"])
        first = items[0]
        ru = first.find_element(By.CSS_SELECTOR, '.x-text[lang="ru"]')
        en = first.find_element(By.CSS_SELECTOR, '.x-text[lang="en"]')
        self.assertEqual(ru.get_attribute("textContent"), links[0]["texts"][0])
        self.assertEqual(en.get_attribute("textContent"), links[0]["texts"][1])
        self.assertIn(want["source"]["attribution"], panel.find_element(By.CSS_SELECTOR, ".credit").text)
        if want["verses"][0]["total"] > len(links):
            self.assertIn("All %d" % want["verses"][0]["total"], panel.text)
        screenshots("xref-ps23")
        # A link opens its chapter at the verse, in the same versions.
        a = first.find_element(By.TAG_NAME, "a")
        ref = a.text
        a.click()
        wait_hash(lambda h: "at=" in h)
        self.assertIn("kjv,synodal", hash_now())
        target = DRIVER.find_elements(By.CSS_SELECTOR, "#passage .text.target")
        self.assertTrue(target)
        self.assertTrue(ref.startswith(target[0].get_attribute("data-ref")), (ref, target[0].get_attribute("data-ref")))
        # A second click on the same number closes the panel.
        open_hash("#/kjv/John+3")
        n = cells("kjv")[15].find_element(By.CSS_SELECTOR, ".vn")
        n.click()
        xref_panel()
        self.assertEqual(n.get_attribute("aria-expanded"), "true")
        n.click()
        self.assertFalse(DRIVER.find_elements(By.CSS_SELECTOR, "#passage .xref"))

    def test_greek_hebrew_and_korean_links(self):
        needs_passages(self)
        if not built("/v1/xref?ref=John+3:16"):
            self.skipTest("server built without cross-references")
        want = api("/v1/xref?ref=Genesis+1:1&versions=wlc,kr,byz&limit=10")["verses"][0]["links"]
        open_hash("#/wlc,kr,byz/Gen+1")
        cells("wlc")[0].find_element(By.CSS_SELECTOR, ".vn").click()
        items = xref_panel()
        for i, link in enumerate(want):
            for k, (lang, d) in enumerate((("he", "rtl"), ("ko", "ltr"), ("grc", "ltr"))):
                shown = items[i].find_elements(By.CSS_SELECTOR, '.x-text[lang="%s"]' % lang)
                if link["texts"][k] is None:
                    self.assertFalse(shown)
                    continue
                self.assertEqual(shown[0].get_attribute("dir"), d)
                self.assertEqual(shown[0].get_attribute("textContent"), link["texts"][k], lang)
        screenshots("xref-gen1-hebrew-korean-greek")


def words_api(ref, version):
    return api("/v1/words?ref=%s&version=%s" % (urllib.parse.quote(ref), version))


def word_rows():
    return DRIVER.find_elements(By.CSS_SELECTOR, "#passage .grid .words")


def shown_words(row):
    """(surface, transliteration, gloss, Strong's) of each word under a verse, in order."""
    return [tuple(w.find_element(By.CSS_SELECTOR, c).get_attribute("textContent").strip() for c in (".sf", ".tr", ".gl", ".sn"))
            for w in row.find_elements(By.CSS_SELECTOR, ".il .wd")]


def data_words(d):
    return [(w["surface"], w["transliteration"], w["gloss"], " ".join(w["strongs"])) for w in d["words"]]


def needs_words(test):
    if not built("/v1/words?ref=John+3:16"):
        test.skipTest("server built without the word data")


def undrawn(element):
    """The characters of an element's own text that no font it was drawn with holds."""
    held = set()
    for f in families_used(element):
        held |= charset(f)
    return sorted({"U+%04X" % ord(c) for c in element.get_attribute("textContent") if not c.isspace() and ord(c) not in held})


def open_entry(button):
    button.click()
    return WebDriverWait(DRIVER, 30).until(lambda d: d.find_elements(By.CSS_SELECTOR, "#passage .entry .lex") or None)[0]


class Words(unittest.TestCase):
    """The Hebrew and Greek words under the text (il=1), each word's entry on
    a click, and the data's attribution wherever they are shown."""

    def tearDown(self):
        DRIVER.execute_script("localStorage.clear()")

    def test_greek_words_under_john_3_16_beside_two_versions(self):
        needs_words(self)
        data = words_api("John 3:16", "kjv")
        d = data["verses"][0]["data"][0]
        loved = next(w for w in d["words"] if w["strongs"] == ["G25"])
        self.assertEqual(loved["surface"], "ηγαπησεν")
        open_hash("#/kjv,lsg/John+3")
        self.assertFalse(word_rows())
        self.assertEqual(by_id("interlinear").get_attribute("aria-pressed"), "false")
        by_id("interlinear").click()
        wait_hash(lambda h: "il=1" in h)
        self.assertEqual(by_id("interlinear").get_attribute("aria-pressed"), "true")
        self.assertIn("Car Dieu a tant aimé le monde", verse_text(cells("lsg")[15]))
        rows = word_rows()
        self.assertEqual(len(rows), len(passage("John 3", "kjv")["verses"]))
        row = rows[15]
        self.assertEqual(shown_words(row), data_words(d))
        self.assertIn(("ηγαπησεν", loved["transliteration"], loved["gloss"], "G25"), shown_words(row))
        self.assertEqual(loved["transliteration"], "agapáō")  # an accented transliteration, drawn as is
        il = row.find_element(By.CSS_SELECTOR, ".il")
        self.assertEqual((il.get_attribute("lang"), il.get_attribute("dir")), ("grc", "ltr"))
        # The words row follows its verse across both columns.
        self.assertGreater(row.location["y"], cells("lsg")[15].location["y"])
        self.assertLess(row.location["y"], cells("kjv")[16].location["y"])
        credit = DRIVER.find_element(By.CSS_SELECTOR, "#passage .words-credit")
        self.assertIn(data["source"]["attribution"], credit.text)
        hrefs = {a.get_attribute("href") for a in credit.find_elements(By.TAG_NAME, "a")}
        for s in data["source"]["sources"]:
            self.assertIn(s["url"], hrefs)
        # The next chapter keeps the words; the switch takes them away.
        by_id("next").click()
        wait_hash(lambda h: "John 4" in h)
        self.assertIn("il=1", hash_now())
        self.assertEqual(shown_words(word_rows()[0]), data_words(words_api("John 4:1", "kjv")["verses"][0]["data"][0]))
        by_id("interlinear").click()
        wait_hash(lambda h: "il=1" not in h)
        self.assertFalse(word_rows())
        self.assertFalse(DRIVER.find_elements(By.CSS_SELECTOR, "#passage .words-credit"))

    def test_hebrew_words_right_to_left_with_their_points_setting(self):
        needs_words(self)
        d = words_api("Gen 1:1", "wlc")["verses"][0]["data"][0]
        self.assertEqual(d["agreement"], "same")
        open_hash("#/wlc/Gen+1?il=1")
        row = word_rows()[0]
        il = row.find_element(By.CSS_SELECTOR, ".il")
        self.assertEqual((il.get_attribute("lang"), il.get_attribute("dir")), ("he", "rtl"))
        self.assertEqual(shown_words(row), data_words(d))
        first, second = il.find_elements(By.CSS_SELECTOR, ".wd")[:2]
        self.assertGreater(first.location["x"], second.location["x"])  # the first word at the right
        self.assertTrue(HEBREW_MARKS.search(d["words"][0]["surface"]))
        if shutil.which("fc-list"):  # each word and transliteration in a font that holds it
            for part in il.find_elements(By.CSS_SELECTOR, ".sf, .tr"):
                self.assertFalse(undrawn(part), part.get_attribute("textContent"))
        open_options()
        by_id("points").click()
        close_options()
        try:
            surfaces = [w[0] for w in shown_words(word_rows()[0])]
            self.assertEqual(surfaces, [HEBREW_MARKS.sub("", w["surface"]) for w in d["words"]])
        finally:
            open_options()
            by_id("points").click()
            close_options()

    def test_a_word_opens_its_entry_and_a_search_for_its_number(self):
        needs_words(self)
        needs_search(self)
        entry = api("/v1/strongs/G25")["entries"][0]
        loved = next(w for w in words_api("John 3:16", "kjv")["verses"][0]["data"][0]["words"] if w["strongs"] == ["G25"])
        open_hash("#/kjv,lsg/John+3?il=1")
        button = next(b for b in word_rows()[15].find_elements(By.CSS_SELECTOR, "button.wd")
                      if b.find_element(By.CSS_SELECTOR, ".sn").text == "G25")
        lex = open_entry(button)
        self.assertEqual(button.get_attribute("aria-expanded"), "true")
        panel = DRIVER.find_element(By.CSS_SELECTOR, "#passage .entry")
        fields = dict(zip([e.text for e in lex.find_elements(By.TAG_NAME, "dt")],
                          [e.text for e in lex.find_elements(By.TAG_NAME, "dd")]))
        self.assertEqual(fields["Strong's"], "G25")
        self.assertEqual(fields["Lemma"], entry["lemma"])
        self.assertEqual(lex.find_element(By.CSS_SELECTOR, "dd [lang=grc]").text, entry["lemma"])
        for key, name in (("transliteration", "Transliteration"), ("pronunciation", "Pronunciation"),
                          ("gloss", "Gloss"), ("definition", "Definition"), ("kjv_usage", "KJV usage")):
            self.assertEqual(fields[name], entry[key], name)
        for edition, n in entry["occurrences"].items():
            if n:
                self.assertIn("%s %d" % (edition, n), fields["Occurrences"])
        self.assertIn(loved["parsing"], panel.text)
        self.assertIn(loved["morph"], panel.text)
        self.assertIn(api("/v1/strongs/G25")["source"]["attribution"], panel.text)
        screenshots("words-entry-john3")
        # A second click closes it; a word of no number is no button.
        button.click()
        self.assertFalse(DRIVER.find_elements(By.CSS_SELECTOR, "#passage .entry"))
        open_entry(button)
        link = DRIVER.find_element(By.CSS_SELECTOR, "#passage .entry .actions a")
        self.assertEqual(link.text, "Search strongs:G25 in kjv, lsg")
        link.click()
        wait_hash(lambda h: "q=strongs:G25" in h)
        found = search_api("strongs:G25", "kjv,lsg", offset=0, limit=25)
        self.assertEqual(hit_refs(), [h["ref"] for h in found["hits"]])
        self.assertIn("John 3:16", [h["ref"] for h in search_api("strongs:G25", "kjv", limit=1000)["hits"]])

    def test_word_study_in_the_entry_counts_books_and_opens_verses(self):
        needs_words(self)
        open_hash("#/byz,synodal/John+3?il=1")
        button = next(b for b in word_rows()[15].find_elements(By.CSS_SELECTOR, "button.wd")
                      if b.find_element(By.CSS_SELECTOR, ".sn").text == "G25")
        open_entry(button)
        DRIVER.find_element(By.CSS_SELECTOR, "#passage .entry .study-open").click()
        study = WebDriverWait(DRIVER, 30).until(
            lambda d: d.find_elements(By.CSS_SELECTOR, "#passage .entry .study .links-x li") or None)
        x = api("/v1/wordstudy?key=G25&edition=RP2018&versions=byz,synodal&limit=10")
        box = DRIVER.find_element(By.CSS_SELECTOR, "#passage .entry .study")
        self.assertIn("G25 in RP2018: %d times in %d verses" % (x["occurrences"], x["verse_count"]),
                      box.find_element(By.CSS_SELECTOR, ".study-sum").text)
        books = box.find_elements(By.CSS_SELECTOR, ".study-books a")
        self.assertEqual([b.text for b in books], ["%s %d" % (b["book"], b["verses"]) for b in x["books"]])
        self.assertEqual(len(study), len(x["verses"]))
        first = x["verses"][0]
        self.assertIn(first["texts"][1], study[0].text)  # Russian, beside the Greek
        self.assertEqual(study[0].find_element(By.CSS_SELECTOR, ".sf").text, " ".join(w["surface"] for w in first["words"]))
        study[0].find_element(By.TAG_NAME, "a").click()
        wait_hash(lambda h: "at=" + first["refs"][0] in h)
        self.assertIn("il=1", hash_now())
        self.assertTrue(word_rows())

    def test_hebrew_entry_and_the_note_where_text_and_words_differ(self):
        needs_words(self)
        d = words_api("Gen 14:17", "wlc")["verses"][0]["data"][0]
        self.assertEqual(d["agreement"], "differs")
        open_hash("#/wlc/Gen+14:17?il=1")
        row = word_rows()[0]
        self.assertIn(d["note"], row.find_element(By.CSS_SELECTOR, ".wnote").text)
        self.assertEqual(shown_words(row), data_words(d))
        w = d["words"][0]
        lex = open_entry(row.find_elements(By.CSS_SELECTOR, "button.wd")[0])
        entry = api("/v1/strongs/" + w["strongs"][0])["entries"][0]
        lemma = lex.find_element(By.CSS_SELECTOR, "dd [lang=he]")
        self.assertEqual((lemma.text, lemma.get_attribute("dir")), (entry["lemma"], "rtl"))
        self.assertEqual(DRIVER.find_element(By.CSS_SELECTOR, "#passage .entry").get_attribute("dir"), "ltr")
        screenshots("words-gen14")

    def test_aligned_rows_take_the_first_versions_own_verses(self):
        # synodal's Psalm 22 stands beside kjv's 23: its words are the OSHB's Psalm 23.
        needs_words(self)
        open_hash("#/synodal,kjv/Ps+23?il=1")
        rows = word_rows()
        p = passage("Ps 23", "synodal,kjv", aligned=True)
        self.assertEqual(len(rows), len(p["verses"]))
        d = words_api("Ps 22:1", "synodal")["verses"][0]["data"][0]
        self.assertEqual(d["ref"], "Psalms 23:1")
        self.assertEqual(shown_words(rows[0]), data_words(d))
        self.assertIn(p["verses"][0]["texts"][0], verse_text(cells("synodal")[0]))

    def test_words_beside_chinese_korean_and_french_texts(self):
        needs_words(self)
        known = {v["id"] for v in api("/v1/versions")}
        for version, ref, lang, edition in (("cuv", "John 3:16", "zh", "TR1894"), ("kr", "Gen 1:1", "ko", "OSHB"),
                                            ("lsg", "Gen 1:1", "fr", "OSHB")):
            if version not in known:
                continue
            with self.subTest(version=version):
                v = words_api(ref, version)["verses"][0]
                self.assertEqual([d["edition"] for d in v["data"]], [edition])
                open_hash("#/%s/%s?il=1" % (version, urllib.parse.quote_plus(ref)))
                self.assertEqual(verse_text(cells(version)[0]), v["text"])
                self.assertEqual(cells(version)[0].get_attribute("lang"), lang)
                self.assertEqual(shown_words(word_rows()[0]), data_words(v["data"][0]))
                self.assertEqual(word_rows()[0].find_element(By.CSS_SELECTOR, ".il").get_attribute("dir"),
                                 "rtl" if edition == "OSHB" else "ltr")

    def test_a_passage_without_words_says_so(self):
        needs_words(self)
        open_hash("#/kjv/Tob+1?il=1")
        self.assertFalse(word_rows())
        self.assertIn("No Hebrew or Greek words", by_id("status").text)
        self.assertTrue(cells("kjv"))


def npm_tool(env, rel):
    """A file of an npm package: from the setting env, else under `npm root -g`."""
    path = os.environ.get(env, "")
    if path:
        return path if os.path.exists(path) else None
    npm = shutil.which("npm")
    if not npm:
        return None
    root = subprocess.run([npm, "root", "-g"], capture_output=True, text=True).stdout.strip()
    path = os.path.join(root, rel)
    return path if root and os.path.exists(path) else None


def need_tool(test, path, what):
    """Skips without the tool, except under CI, where its absence is a failure."""
    if path:
        return
    msg = "%s is not installed (scripts/setup.sh installs it with npm)" % what
    if os.environ.get("CI"):
        test.fail(msg)
    test.skipTest(msg)


# The views the gates look at: a chapter, an aligned reading in several scripts,
# right-to-left columns, a search, the Greek and Hebrew words under the text,
# and the same at phone size.
VIEWS = ["#/kjv/John+3", "#/kjv,synodal,cuv,kr,byz/John+1", "#/wlc,svd,kjv/Gen+1", "#/kjv,lsg?q=love",
         "#/kjv,lsg/John+3?il=1", "#/wlc/Gen+14?il=1"]


class Quality(unittest.TestCase):
    def test_axe_finds_no_violation_in_any_view(self):
        needs_passages(self)
        axe = npm_tool("ORVO_AXE_CORE", os.path.join("axe-core", "axe.min.js"))
        need_tool(self, axe, "axe-core")
        with open(axe, encoding="utf-8") as f:
            source = f.read()
        run = ("const done = arguments[arguments.length - 1];"
               "axe.run(document, {resultTypes: ['violations']}).then(r => done(r.violations.map("
               "v => ({id: v.id, impact: v.impact, nodes: v.nodes.slice(0, 3).map(n => n.target.join(' '))}))),"
               " e => done([{id: 'axe failed', impact: String(e), nodes: []}]))")
        DRIVER.set_script_timeout(60)

        def check(name, prepare=None):
            if prepare:
                prepare()
            DRIVER.execute_script(source)
            found = DRIVER.execute_async_script(run)
            self.assertEqual(found, [], name)

        for size in ((1280, 900), (390, 844)):
            DRIVER.set_window_size(*size)
            try:
                for h in VIEWS:
                    open_hash(h)
                    check("%s at %dx%d" % ((h,) + size))
                open_hash("#/kjv,lsg/John+3")
                check("cross-references", lambda: (cells("kjv")[15].find_element(By.CSS_SELECTOR, ".vn").click(),
                                                   xref_panel()))
                if built("/v1/words?ref=John+3:16"):
                    open_hash("#/byz/John+3?il=1")
                    check("a word's entry", lambda: open_entry(word_rows()[15].find_element(By.CSS_SELECTOR, "button.wd")))
                    check("its word study", lambda: (
                        DRIVER.find_element(By.CSS_SELECTOR, "#passage .entry .study-open").click(),
                        WebDriverWait(DRIVER, 30).until(lambda d: d.find_elements(By.CSS_SELECTOR, ".study .links-x li"))))
                    open_hash("#/kjv,lsg/John+3")
                check("options menu", open_options)
                check("dark mode", lambda: by_id("theme").click())
                by_id("theme").click()
                close_options()
            finally:
                DRIVER.set_window_size(1280, 900)
                DRIVER.execute_script("localStorage.clear()")

    def test_lighthouse_on_phone_and_desktop(self):
        needs_passages(self)
        needs_search(self)
        lighthouse = shutil.which("lighthouse") if not os.environ.get("ORVO_LIGHTHOUSE") else os.environ["ORVO_LIGHTHOUSE"]
        need_tool(self, lighthouse, "lighthouse")
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        out = tempfile.mkdtemp(prefix="orvo-lighthouse-")
        try:
            for h in (VIEWS[0], VIEWS[1], VIEWS[3], VIEWS[4]):
                for preset in ("mobile", "desktop"):
                    report = os.path.join(out, "report.json")
                    cmd = [lighthouse, SERVER.url("/") + h, "--quiet", "--output=json", "--output-path=" + report,
                           "--only-categories=performance,accessibility,best-practices",
                           "--chrome-flags=" + " ".join(flags)]
                    if preset == "desktop":
                        cmd.append("--preset=desktop")
                    r = subprocess.run(cmd, capture_output=True, text=True, timeout=180,
                                       env=dict(os.environ, CHROME_PATH=CHROMIUM))
                    self.assertEqual(r.returncode, 0, r.stderr[-2000:])
                    with open(report, encoding="utf-8") as f:
                        lh = json.load(f)
                    scores = {k: c["score"] for k, c in lh["categories"].items()}
                    failing = sorted(a["id"] for a in lh["audits"].values()
                                     if a.get("score") is not None and a["score"] < 1
                                     and a.get("scoreDisplayMode") in ("binary", "numeric"))
                    print("lighthouse %s %s: %s" % (preset, h, scores), file=sys.stderr)
                    with self.subTest(view=h, preset=preset):
                        # Accessibility and best practices are rules: 100. Of
                        # performance, the part that is no clock reading: the
                        # page does not move while it loads. Its paint times
                        # follow the machine's load, so they are printed, not
                        # asserted.
                        self.assertEqual((scores["accessibility"], scores["best-practices"]), (1, 1), failing)
                        self.assertEqual(lh["audits"]["cumulative-layout-shift"]["score"], 1,
                                         lh["audits"]["cumulative-layout-shift"].get("displayValue"))
        finally:
            shutil.rmtree(out, ignore_errors=True)


def hit_refs():
    return [a.text for a in DRIVER.find_elements(By.CSS_SELECTOR, "#hits a.hit")]


def search_api(q, versions, **params):
    p = "/v1/search?q=%s&versions=%s" % (urllib.parse.quote(q), versions)
    return api(p + "".join("&%s=%s" % (k, urllib.parse.quote(str(v))) for k, v in params.items()))


class SearchView(unittest.TestCase):
    def test_chart_counts_the_hits_by_book_and_narrows_to_one(self):
        needs_search(self)
        want = search_api("love", "kjv", limit=1000)
        if "by_book" in want:
            counts = {b["book"]: b["total"] for b in want["by_book"]}
        else:
            self.assertLessEqual(want["total"], 1000)
            counts = {}
            for h in want["hits"]:
                counts[h["book"]] = counts.get(h["book"], 0) + 1
        open_hash("#/kjv?q=love")
        bars = DRIVER.find_elements(By.CSS_SELECTOR, "#chart .bar.on")
        self.assertEqual({b.get_attribute("title") for b in bars}, {"%s: %d" % kv for kv in counts.items()})
        # The bars follow the canon: Genesis's before John's.
        books = [b.get_attribute("data-book") for b in bars]
        self.assertLess(books.index("Genesis"), books.index("John"))
        tallest = max(counts, key=counts.get)
        heights = {b.get_attribute("data-book"): b.size["height"] for b in bars}
        self.assertEqual(max(heights.values()), heights[tallest])
        self.assertIn(tallest, by_id("chart").get_attribute("aria-label"))
        screenshots("search-chart-love")
        from selenium.webdriver.support.ui import Select
        Select(by_id("in-book")).select_by_value("John")
        wait_hash(lambda h: "books=John" in h)
        refs = hit_refs()
        self.assertEqual(len(refs), min(counts["John"], 25))
        self.assertTrue(all(r.startswith("John ") for r in refs), refs)
        self.assertIn("in John", by_id("results-title").text)

    def test_pages_of_results_in_order(self):
        needs_search(self)
        want = [h["ref"] for h in search_api("love", "kjv", limit=75)["hits"]]
        open_hash("#/kjv?q=love")
        self.assertEqual(hit_refs(), want[:25])
        self.assertIn("Page 1 of", by_id("pages").text)
        self.assertFalse(by_id("pages").find_element(By.CSS_SELECTOR, ".earlier").is_enabled())
        by_id("pages-bottom").find_element(By.CSS_SELECTOR, ".later").click()
        wait_hash(lambda h: "from=25" in h)
        self.assertEqual(hit_refs(), want[25:50])
        self.assertEqual(by_id("hits").get_attribute("start"), "26")
        self.assertIn("Page 2 of", by_id("pages").text)
        self.assertLess(by_id("results").location["y"], DRIVER.execute_script("return innerHeight"))
        by_id("pages").find_element(By.CSS_SELECTOR, ".earlier").click()
        wait_hash(lambda h: "from=" not in h)
        self.assertEqual(hit_refs(), want[:25])

    def test_every_match_is_marked_in_each_script(self):
        needs_search(self)
        cases = [("kjv", "loved", "Genesis"), ("synodal", "любовь", "1 Corinthians"),
                 ("byz", "αγαπη", "1 Corinthians"), ("cuv", "神", "John"), ("lsg", "aimé", "John"),
                 ("wlc", "אלהים", "Genesis")]
        for version, q, book in cases:
            with self.subTest(version=version):
                want = search_api(q, version, books=book, limit=25)
                if not want["hits"]:
                    continue
                open_hash("#/%s?%s" % (version, urllib.parse.urlencode({"q": q, "books": book})))
                items = DRIVER.find_elements(By.CSS_SELECTOR, "#hits li")
                self.assertEqual(len(items), len(want["hits"]))
                for li, h in list(zip(items, want["hits"]))[:10]:
                    b = h["text"].encode("utf-8")
                    ranges = h.get("matches") or [h["match"]]
                    marks = [m.get_attribute("textContent") for m in li.find_elements(By.TAG_NAME, "mark")]
                    self.assertEqual(marks, [b[x:y].decode("utf-8") for x, y in ranges], h["ref"])
                    text = li.find_element(By.CSS_SELECTOR, "span[lang]").get_attribute("textContent")
                    self.assertEqual(text, h["text"], h["ref"])
        screenshots("search-marks-last")


# The search answer as it is to be (offset, by_book, by_version, every match):
# the real answer with those fields added, made in the page before its script.
AGREED_SEARCH = r"""
window.__asked = [];
const realFetch = window.fetch.bind(window);
window.fetch = async (url, opts) => {
  const r = await realFetch(url, opts);
  if (!String(url).startsWith("/v1/search")) return r;
  window.__asked.push(String(url));
  const u = new URL(url, location.href), body = await r.json();
  body.offset = Number(u.searchParams.get("offset") || 0);
  body.by_version = body.versions.map((v) => ({ version: v, total: body.total }));
  body.by_book = [{ book: "Genesis", book_number: 1, total: 3 }, { book: "John", book_number: 43, total: 9 }];
  for (const h of body.hits) {
    const first = new TextEncoder().encode(Array.from(h.text)[0]).length;  // whole characters
    h.matches = h.match[0] >= first ? [[0, first], h.match] : [h.match];
  }
  return new Response(JSON.stringify(body), { status: 200, headers: { "Content-Type": "application/json" } });
};
"""


class AgreedSearchAnswer(unittest.TestCase):
    def test_the_page_uses_offset_by_book_and_every_match(self):
        needs_search(self)
        ident = DRIVER.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": AGREED_SEARCH})["identifier"]
        try:
            open_hash("#/synodal?q=" + urllib.parse.quote("любовь"))
            bars = DRIVER.find_elements(By.CSS_SELECTOR, "#chart .bar.on")
            self.assertEqual([b.get_attribute("title") for b in bars], ["Genesis: 3", "John: 9"])
            self.assertEqual(by_id("chart").find_element(By.CSS_SELECTOR, ".note").text, "Verses found, by book.")
            asked = DRIVER.execute_script("return window.__asked")
            self.assertEqual(len(asked), 1, asked)  # no wider request to count the books
            want = search_api("любовь", "synodal", limit=1)["hits"][0]
            li = DRIVER.find_element(By.CSS_SELECTOR, "#hits li")
            b = want["text"].encode("utf-8")
            marks = [m.get_attribute("textContent") for m in li.find_elements(By.TAG_NAME, "mark")]
            x, y = want["match"]
            self.assertGreater(x, 0)  # the verse does not start with the word: two ranges
            self.assertEqual(marks, [want["text"][0], b[x:y].decode("utf-8")])
            # A later page is asked for as that page alone.
            self.assertTrue(by_id("pages").is_displayed())
            by_id("pages").find_element(By.CSS_SELECTOR, ".later").click()
            wait_hash(lambda h: "from=25" in h)
            asked = DRIVER.execute_script("return window.__asked")
            self.assertIn("offset=25&limit=25", asked[-1])
        finally:
            DRIVER.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": ident})
            DRIVER.get("about:blank")  # the next test loads the page afresh, with the real fetch


class Comfort(unittest.TestCase):
    def tearDown(self):
        DRIVER.execute_script("localStorage.clear()")

    def test_dark_mode_toggle_kept_across_loads(self):
        open_hash("#/kjv")
        root = lambda: DRIVER.execute_script("return document.documentElement.className")
        dark = "dark" in root().split()
        open_options()
        by_id("theme").click()
        self.assertEqual("dark" in root().split(), not dark)
        bg = DRIVER.execute_script("return getComputedStyle(document.documentElement).backgroundColor")
        DRIVER.refresh()
        wait_ready()
        self.assertEqual("dark" in root().split(), not dark)
        if built("/v1/passage?ref=John+3:16"):
            open_hash("#/kjv,lsg/John+1")
            screenshots("dark-mode" if not dark else "light-mode")
        open_options()
        by_id("theme").click()
        self.assertEqual("dark" in root().split(), dark)
        self.assertNotEqual(DRIVER.execute_script("return getComputedStyle(document.documentElement).backgroundColor"), bg)

    def test_next_chapter_stops_at_the_versions_last_book(self):
        needs_passages(self)
        last = api("/v1/books/svd")["books"][-1]
        self.assertEqual(last["book"], "Revelation")
        open_hash("#/svd/Revelation+%d" % len(last["chapters"]))
        self.assertEqual(len(cells("svd")), last["chapters"][-1])
        for b in ("next", "next-bottom"):
            self.assertFalse(by_id(b).is_enabled(), b)
        before = hash_now()
        DRIVER.find_element(By.TAG_NAME, "body").send_keys("\ue014")  # the right arrow key
        self.assertEqual(hash_now(), before)
        self.assertIn("last chapter", by_id("status").text)
        # A version that holds more books goes on past Revelation to its next one.
        kjv = [b["book"] for b in api("/v1/books/kjv")["books"]]
        after = kjv[kjv.index("Revelation") + 1] if kjv.index("Revelation") + 1 < len(kjv) else None
        open_hash("#/kjv/Revelation+22")
        if after:
            by_id("next-bottom").click()
            wait_hash(lambda h: after in h)
            self.assertEqual(by_id("title").text, after + " 1")
        last = api("/v1/books/kjv")["books"][-1]
        open_hash("#/kjv/%s+%d" % (urllib.parse.quote_plus(last["book"]), len(last["chapters"])))
        self.assertFalse(by_id("next").is_enabled())

    def test_keys_turn_chapters_and_slash_goes_to_search(self):
        needs_passages(self)
        open_hash("#/kjv/John+3")
        body = DRIVER.find_element(By.TAG_NAME, "body")
        body.send_keys("\ue014")
        wait_hash(lambda h: "John 4" in h)
        body.send_keys("\ue012")  # left arrow
        wait_hash(lambda h: "John 3" in h)
        body.send_keys("/")
        self.assertEqual(DRIVER.switch_to.active_element.get_attribute("id"), "q")

    def test_bookmarks_and_recent_passages_stay_in_the_browser(self):
        needs_passages(self)
        open_hash("#/kjv/John+3")
        open_hash("#/synodal/John+1")
        self.assertIn("В начале было Слово", verse_text(cells("synodal")[0]))
        by_id("bookmark").click()
        self.assertEqual(by_id("bookmark").get_attribute("aria-pressed"), "true")
        open_options()
        marks = DRIVER.find_elements(By.CSS_SELECTOR, "#bookmarks a")
        self.assertEqual([m.text for m in marks], ["John 1 (synodal)"])
        recent = [a.text for a in DRIVER.find_elements(By.CSS_SELECTOR, "#recent a")]
        self.assertEqual(recent[:2], ["John 1 (synodal)", "John 3 (kjv)"])
        screenshots("options-menu")
        stored = json.loads(DRIVER.execute_script("return localStorage.getItem('orvo-bible.bookmarks')"))
        self.assertEqual(len(stored), 1)
        DRIVER.find_element(By.CSS_SELECTOR, "#recent a[href*='kjv']").click()
        wait_hash(lambda h: "John 3" in h)
        self.assertEqual(by_id("bookmark").get_attribute("aria-pressed"), "false")
        close_options()

    def test_one_version_has_no_labels_on_a_phone_and_print_hides_controls(self):
        needs_passages(self)
        DRIVER.set_window_size(390, 844)
        try:
            open_hash("#/kjv/John+1")
            label = DRIVER.execute_script(
                "return getComputedStyle(document.querySelector('#passage .text'), '::before').content")
            self.assertIn(label, ("none", "normal"))
            header = by_id("search-form")
            self.assertLess(header.location["y"] + header.size["height"], 200)
            open_hash("#/kjv,synodal/John+1")
            label = DRIVER.execute_script(
                "return getComputedStyle(document.querySelector('#passage .text'), '::before').content")
            self.assertIn("kjv", label)
        finally:
            DRIVER.set_window_size(1280, 900)
        DRIVER.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        try:
            self.assertFalse(DRIVER.find_element(By.TAG_NAME, "header").is_displayed())
            self.assertFalse(by_id("chapter-nav").is_displayed())
            self.assertTrue(cells("kjv")[0].is_displayed())
        finally:
            DRIVER.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})

    def test_phone_header_is_compact_and_opens_the_versions(self):
        needs_passages(self)
        DRIVER.set_window_size(390, 844)
        try:
            open_hash("#/kjv,lsg,synodal,cuv,kr,byz/John+1")
            header = DRIVER.find_element(By.TAG_NAME, "header")
            self.assertLess(header.size["height"], 0.2 * DRIVER.execute_script("return innerHeight"))
            self.assertFalse(DRIVER.find_element(By.CSS_SELECTOR, "#pickers select").is_displayed())
            summary = by_id("shown-versions")
            self.assertIn("synodal", summary.text)
            summary.click()
            pickers = DRIVER.find_elements(By.CSS_SELECTOR, "#pickers select")
            self.assertEqual([p.get_attribute("value") for p in pickers], ["kjv", "lsg", "synodal", "cuv", "kr", "byz"])
            self.assertTrue(all(p.is_displayed() for p in pickers))
            os.makedirs(SHOTS, exist_ok=True)
            DRIVER.get_screenshot_as_file(os.path.join(SHOTS, "phone-versions-open-390x844.png"))
            by_id("q").click()
            WebDriverWait(DRIVER, 10).until(lambda d: not pickers[0].is_displayed())
        finally:
            DRIVER.set_window_size(1280, 900)

    def test_copy_a_verse_with_its_reference_and_version(self):
        needs_passages(self)
        open_hash("#/lsg/John+3")
        DRIVER.execute_script(
            "window.__copied = null; navigator.clipboard.writeText = (t) => { window.__copied = t; return Promise.resolve(); }")
        cells("lsg")[15].find_element(By.CSS_SELECTOR, ".vn").click()
        DRIVER.find_element(By.CSS_SELECTOR, "#passage .xref button.copy").click()
        WebDriverWait(DRIVER, 10).until(lambda d: d.execute_script("return window.__copied"))
        text = DRIVER.execute_script("return window.__copied")
        self.assertIn("Car Dieu a tant aimé le monde", text)
        self.assertIn("Jean 3:16", text)
        self.assertIn(next(v["name"] for v in api("/v1/versions") if v["id"] == "lsg"), text)

    def test_highlights_stay_in_the_browser(self):
        needs_passages(self)
        open_hash("#/kr,synodal/John+3")
        cell = cells("synodal")[15]
        cell.find_element(By.CSS_SELECTOR, ".vn").click()
        DRIVER.find_element(By.CSS_SELECTOR, "#passage .xref button.hl-toggle").click()
        self.assertIn("hl", cells("synodal")[15].get_attribute("class"))
        self.assertNotIn("hl", cells("kr")[15].get_attribute("class"))
        self.assertEqual(json.loads(DRIVER.execute_script("return localStorage.getItem('orvo-bible.highlights')")),
                         ["synodal John 3:16"])
        open_hash("#/synodal/John+3")
        self.assertIn("hl", cells("synodal")[15].get_attribute("class"))
        self.assertNotIn("hl", cells("synodal")[14].get_attribute("class"))

    def test_favicon_is_inline(self):
        open_hash("#/kjv")
        icon = DRIVER.find_element(By.CSS_SELECTOR, "link[rel=icon]").get_attribute("href")
        self.assertTrue(icon.startswith("data:image/svg+xml,"), icon)


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    CHROMIUM = find("ORVO_CHROMIUM", ("chromium", "chromium-browser"))
    CHROMEDRIVER = find("ORVO_CHROMEDRIVER", ("chromedriver",))
    missing = [n for n, p in (("chromium", CHROMIUM), ("chromedriver", CHROMEDRIVER),
                              ("python3-selenium", webdriver)) if not p]
    if missing:
        print("skipped: the browser test needs %s (Debian: chromium chromium-driver python3-selenium)"
              % ", ".join(missing))
        sys.exit(SKIP)
    unittest.main(verbosity=2)
