"""The reading page in headless Chromium against a running `orvo-bible serve`:
a passage in two versions, the next chapter, a Greek search and its hit, a
Hebrew passage right to left, a phone-width layout, nothing fetched from
elsewhere.

usage: test_serve_page.py ORVO_BIBLE_BINARY
Exits 77 (skipped) when Chromium, chromedriver or selenium is missing;
ORVO_CHROMIUM and ORVO_CHROMEDRIVER name them when they are not on PATH.
"""
import os
import shutil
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


def wait_ready(timeout=30):
    WebDriverWait(DRIVER, timeout).until(
        lambda d: d.execute_script("return document.body.dataset.ready === location.hash"))


def cells(version):
    return DRIVER.find_elements(By.CSS_SELECTOR, '#passage .text[data-version="%s"]' % version)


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
