"""Tests of the binding of the 14 core functions against the real library."""

import threading

import pytest

import orvo_bible as ob
from orvo_bible import reader
from helpers import expect_error, fresh_thread, run_in_thread, run_on_threads

JOHN_3_16_KJV = ("For God so loved the world, that he gave his only begotten Son, that "
                 "whosoever believeth in him should not perish, but have everlasting life.")
JOHN_3_16_LSG = ("Car Dieu a tant aimé le monde qu'il a donné son Fils unique, afin que "
                 "quiconque croit en lui ne périsse point, mais qu'il ait la vie éternelle.")


# ---- state of a thread that has done nothing

@fresh_thread
def test_fresh_thread_state_is_empty():
    assert ob.last_error() == ""
    assert ob.text_last() == ""
    assert ob.chapter_text() == ""
    assert ob.crossrefs_json() == ""
    assert ob.search_count() == 0
    assert ob.last_error(raw=True) == b""


# ---- versions listing

@fresh_thread
def test_versions_listing():
    rows = ob.versions()
    assert len(rows) == 39
    assert [set(r) for r in rows] == [{"id", "name", "lang", "verses", "books"}] * 39
    ids = [r["id"] for r in rows]
    assert ids[0] == "kjv" and "lsg" in ids and len(set(ids)) == 39
    assert all(isinstance(r["verses"], int) and r["verses"] > 0 for r in rows)
    text = ob.versions_json()
    assert text.startswith('[{"id":"kjv",') and ob.versions_json(raw=True) == text.encode()


# ---- loading

@pytest.mark.parametrize("version_id, message", [
    ("no-such-version", "bible_load: unknown version"),
    ("", "bible_load: NULL/empty version"),
    (b"kjv2", "bible_load: unknown version"),
])
@fresh_thread
def test_load_errors_carry_the_library_message(version_id, message):
    err = expect_error(ob.OrvoBibleError, message, ob.load, version_id)
    assert not isinstance(err, ob.NotFound)
    assert ob.last_error() == message


@fresh_thread
def test_arguments_that_cannot_reach_the_library():
    with pytest.raises(ValueError):
        ob.load("kjv\0extra")
    with pytest.raises(TypeError):
        ob.load(None)
    with pytest.raises(ValueError):
        ob.text("John", 2 ** 40, 1)
    assert ob.last_error() == ""  # nothing was called


# ---- retrieval

@fresh_thread
def test_load_and_read_john_3_16():
    expect_error(ob.OrvoBibleError,
                 "bible_lookup: no version loaded \u2014 call bible_load first",
                 ob.lookup, "John 3:16")
    ob.load("kjv")
    assert ob.lookup("John 3:16") == JOHN_3_16_KJV
    assert ob.text_last() == JOHN_3_16_KJV
    assert ob.lookup(b"jn 3:16", raw=True) == JOHN_3_16_KJV.encode()
    assert ob.text("John", 3, 16) == JOHN_3_16_KJV
    ob.load("LSG")  # another version becomes current; text is UTF-8
    assert ob.text("John", 3, 16) == JOHN_3_16_LSG
    assert ob.text("John", 3, 16, raw=True) == JOHN_3_16_LSG.encode("utf-8")


@fresh_thread
def test_chapters():
    ob.load("kjv")
    psalm = ob.chapter("Ps", 23)
    assert psalm.startswith("1\nThe LORD is my shepherd; I shall not want.2\nHe maketh me")
    assert ob.chapter_text() == psalm
    whole = ob.lookup("Psalms 23")
    assert whole == psalm and ob.chapter_text() == psalm


@fresh_thread
def test_chapter_verses_list_the_numbered_chapter():
    ob.load("kjv")
    psalm = ob.chapter_verses("Ps", 23)
    assert [n for n, _ in psalm] == list(range(1, 7))
    assert psalm[0] == (1, "The LORD is my shepherd; I shall not want.")
    assert psalm[5][1].endswith("dwell in the house of the LORD for ever.")
    assert ob.chapter_verses("Ps", 23, raw=True)[0] == (1, psalm[0][1].encode())
    ob.load("lsg")
    assert ob.chapter_verses("John", 3)[15] == (16, JOHN_3_16_LSG)
    # A verse the version leaves empty (asv has no Matthew 17:21) is "".
    ob.load("asv")
    matthew = dict(ob.chapter_verses("Matthew", 17))
    assert matthew[21] == "" and matthew[22].startswith("And while they abode in Galilee")
    assert len(matthew) == 27
    expect_error(ob.NotFound, "bible_chapter: chapter out of range",
                 ob.chapter_verses, "Matthew", 29)


@fresh_thread
def test_chapter_verses_beyond_the_chapter_buffer(tmp_path):
    # 400 lines of 1,000 bytes (Greek, Hebrew, CJK, accented, digits at the
    # end): the library's chapter text is cut at 262,143 bytes, the list is not.
    words = ["λόγος", "שָׁלוֹם", "слово", "道", "éternelle"]
    lines = []
    for i in range(400):
        body = (" ".join(words) + " ") * 40
        lines.append((body[:900 - len(str(i))] + str(i)).encode())
    path = tmp_path / "long.txt"
    path.write_bytes(b"\n".join(lines) + b"\n")
    ob.import_file(path)
    assert len(ob.chapter("Genesis", 1, raw=True)) == 262_143
    verses = ob.chapter_verses("Genesis", 1, raw=True)
    assert [n for n, _ in verses] == list(range(1, 401))
    assert [t for _, t in verses] == lines


@pytest.mark.parametrize("ref, cls, message", [
    ("John 3:99", ob.NotFound, "bible_lookup: verse out of range"),
    ("John 99:1", ob.NotFound, "bible_lookup: chapter out of range"),
    ("Tobit 1:1", ob.NotFound, "bible_lookup: book not in this version"),
    ("John", ob.OrvoBibleError, "bible_lookup: expected 'Book ch[:v]'"),
    ("Nosuchbook 1:1", ob.OrvoBibleError, "bible_lookup: unknown book"),
])
@fresh_thread
def test_lookup_failures(ref, cls, message):
    ob.load("asv")  # 66 books: no Tobit (kjv carries the Apocrypha)
    ob.lookup("Gen 1:1")
    err = expect_error(cls, message, ob.lookup, ref)
    assert isinstance(err, ob.NotFound) == (cls is ob.NotFound)
    assert ob.text_last().startswith("In the beginning")  # buffer unchanged


@fresh_thread
def test_text_and_chapter_failures():
    ob.load("kjv")
    ob.lookup("John 3:16")
    expect_error(ob.OrvoBibleError, "bible_text: verse not found", ob.text, "John", 3, 99)
    expect_error(ob.OrvoBibleError, "bible_text: unknown book", ob.text, "Nosuch", 1, 1)
    expect_error(ob.OrvoBibleError, "bible_chapter: chapter out of range", ob.chapter, "John", 99)
    assert ob.text_last() == JOHN_3_16_KJV


# ---- kinds of failure

E = ob.ErrorCode


# Books and versions named in Greek, Hebrew, Cyrillic and Chinese: the core
# knows English names only, and its messages quote nothing.
@pytest.mark.parametrize("call, cls, code, message", [
    (lambda: ob.load("Ελληνικά"), ob.BadArgument, E.UNKNOWN_VERSION, "bible_load: unknown version"),
    (lambda: ob.load("עברית"), ob.BadArgument, E.UNKNOWN_VERSION, "bible_load: unknown version"),
    (lambda: ob.lookup("Иоанн 3:16"), ob.BadArgument, E.UNKNOWN_BOOK, "bible_lookup: unknown book"),
    (lambda: ob.lookup("約翰 3:16"), ob.BadArgument, E.UNKNOWN_BOOK, "bible_lookup: unknown book"),
    (lambda: ob.lookup("בראשית"), ob.BadArgument, E.MALFORMED,
     "bible_lookup: expected 'Book ch[:v]'"),
    (lambda: ob.text("Ἰωάννης", 3, 16), ob.BadArgument, E.UNKNOWN_BOOK, "bible_text: unknown book"),
    (lambda: ob.chapter("道", 1), ob.BadArgument, E.UNKNOWN_BOOK, "bible_chapter: unknown book"),
    (lambda: ob.crossrefs("Ιωάννης 3:16"), ob.BadArgument, E.UNKNOWN_BOOK,
     "bible_crossrefs: unknown book"),
    (lambda: ob.crossrefs("Ιωάννης"), ob.BadArgument, E.MALFORMED,
     "bible_crossrefs: expected 'Book ch:v'"),
    (lambda: ob.search_field(0, "ссылка"), ob.BadArgument, E.BAD_ARGUMENT,
     "bible_search_field: unknown field (want ref|version|text|snippet)"),
    (lambda: ob.text("John", 3, 16), ob.NotFound, E.NOT_IN_VERSION,
     "bible_text: book not in this version"),
    (lambda: ob.chapter("John", 3), ob.NotFound, E.NOT_IN_VERSION,
     "bible_chapter: book not in this version"),
    (lambda: ob.lookup("John 3:16"), ob.NotFound, E.NOT_IN_VERSION,
     "bible_lookup: book not in this version"),
])
@fresh_thread
def test_failure_kinds_whatever_the_script(call, cls, code, message):
    ob.load("wlc")  # the Hebrew Old Testament: no John
    genesis = ob.lookup("Gen 1:1")
    assert genesis.startswith("בְּרֵאשִׁ") and ob.search("אֱלֹהִ")
    err = expect_error(cls, message, call)
    assert err.code is code
    assert ob.search_count() > 0 and ob.text_last() == genesis  # failures leave both


@fresh_thread
def test_each_failure_has_its_own_kind_not_the_last_one():
    # The core's kinds are told from its own error text, not from what the
    # reader met last, and they follow the core's latest failure.
    ob.load("kjv")
    with pytest.raises(ob.BadArgument) as reader_err:
        reader.passage("Κατα 3:16", "kjv")
    assert reader_err.value.code is E.UNKNOWN_BOOK
    assert expect_error(ob.BadArgument, "bible_load: unknown version",
                        ob.load, "Ελληνικά").code is E.UNKNOWN_VERSION
    assert expect_error(ob.NotFound, "bible_text: verse not found",
                        ob.text, "John", 3, 99).code is E.NOT_IN_VERSION
    assert ob.lookup("John 3:16") == JOHN_3_16_KJV  # a success: the error text stays
    assert expect_error(ob.BadArgument, "bible_chapter: unknown book",
                        ob.chapter, "Иоанн", 3).code is E.UNKNOWN_BOOK
    with pytest.raises(ob.BadArgument) as reader_err:
        reader.passage("Ju 1", "kjv")  # and a reader failure has the reader's kind
    assert reader_err.value.code is E.AMBIGUOUS_BOOK


def test_threads_failing_at_once_each_get_their_kind():
    barrier = threading.Barrier(6)
    cases = [(lambda: ob.load("Ελληνικά"), E.UNKNOWN_VERSION),
             (lambda: ob.text("Иоанн", 3, 16), E.UNKNOWN_BOOK),
             (lambda: ob.chapter("John", 99), E.NOT_IN_VERSION)]

    def worker(i):
        call, code = cases[i % 3]
        ob.load("kjv")
        barrier.wait()
        for _ in range(50):
            with pytest.raises(ob.OrvoBibleError) as info:
                call()
            assert info.value.code is code

    run_on_threads(6, worker, barrier)


# ---- search

@fresh_thread
def test_search_hits():
    ob.load("kjv")
    hits = ob.search("SO LOVED the world")
    assert ob.search_count() == len(hits) >= 1
    john = [h for h in hits if h.ref == "John 3:16"]
    assert len(john) == 1
    assert john[0].version == "kjv" and john[0].text == JOHN_3_16_KJV
    assert "so loved the world" in john[0].snippet
    i = hits.index(john[0])
    assert ob.search_field(i, "ref") == "John 3:16"
    assert ob.search_field(i, "text", raw=True) == JOHN_3_16_KJV.encode()
    raw_hits = ob.search("so loved the world", raw=True)
    assert raw_hits[i].ref == b"John 3:16"


@fresh_thread
def test_search_across_loaded_versions_and_errors():
    assert ob.search("beginning") == []  # nothing loaded: no hits, no error
    ob.load("kjv")
    ob.load("lsg")
    hits = ob.search("aimé le monde")
    assert hits and {h.version for h in hits} == {"lsg"}
    assert ob.search("zzqqxxyy") == [] and ob.search_count() == 0
    expect_error(ob.OrvoBibleError, "bible_search: query too short", ob.search, "a")
    expect_error(ob.OrvoBibleError, "bible_search: NULL/empty query", ob.search, "")
    ob.search("loved")
    expect_error(ob.OrvoBibleError,
                 "bible_search_field: unknown field (want ref|version|text|snippet)",
                 ob.search_field, 0, "Ref")
    expect_error(ob.OrvoBibleError, "bible_search_field: index out of range",
                 ob.search_field, ob.search_count(), "ref")


# ---- cross-references

@fresh_thread
def test_crossrefs():
    refs = ob.crossrefs("John 3:16")
    assert refs[:2] == ["Isaiah 53:5", "Isaiah 53:6"] and refs[-1] == "1 John 5:13"
    assert len(refs) == 11
    assert len(ob.crossrefs_json(raw=True)) == 156
    assert ob.crossrefs("jn 3:16") == refs
    expect_error(ob.NotFound, "bible_crossrefs: no cross-references for this verse",
                 ob.crossrefs, "1 John 3:16")
    assert ob.crossrefs_json(raw=True)[:1] == b"["  # unchanged by the miss
    expect_error(ob.OrvoBibleError, "bible_crossrefs: unknown book", ob.crossrefs, "Xyz 1:1")


# ---- import

@fresh_thread
def test_import_file(tmp_path):
    path = tmp_path / "notes.txt"
    path.write_bytes(b"  First line\n\ngen 1 9\tsecond line\r\ncaf\xe9 latin-1\n")
    ob.import_file(path)
    assert ob.lookup("Genesis 1:1") == "First line"
    assert ob.lookup("gen 1:2") == "second line"
    assert ob.lookup("Genesis 1:3") == "caf\ufffd latin-1"
    assert ob.lookup("Genesis 1:3", raw=True) == b"caf\xe9 latin-1"
    expect_error(ob.NotFound, "bible_lookup: verse out of range", ob.lookup, "Genesis 1:4")
    hits = ob.search("second")
    assert [(h.ref, h.version) for h in hits] == [("Genesis 1:2", "user")]
    ob.import_file(str(path).encode())  # bytes path; a second user version
    assert len(ob.search("second")) == 2


@fresh_thread
def test_import_failures(tmp_path):
    empty = tmp_path / "empty.txt"
    empty.write_bytes(b"")
    blank = tmp_path / "blank.txt"
    blank.write_bytes(b"\n \t\r\n")
    for path, message, cls, code in [
        # a file that cannot be read (missing, empty, a folder) is not an argument error
        (tmp_path / "missing.txt", "bible_import_file: cannot open file", ob.OrvoBibleError,
         ob.ErrorCode.IO),
        (empty, "bible_import_file: bad size", ob.OrvoBibleError, ob.ErrorCode.IO),
        (tmp_path, "bible_import_file: bad size", ob.OrvoBibleError, ob.ErrorCode.IO),
        (blank, "bible_import_file: no verses found", ob.BadArgument, ob.ErrorCode.MALFORMED),
    ]:
        err = expect_error(cls, message, ob.import_file, path)
        assert isinstance(err, ValueError) == (cls is ob.BadArgument) and err.code is code
    with pytest.raises(TypeError):
        ob.import_file(42)


# ---- threads

def test_thread_state_is_isolated():
    """Each thread has its own versions and error text; several read at once."""
    def main_side():
        ob.load("kjv")
        assert ob.lookup("John 3:16") == JOHN_3_16_KJV

        def other():
            # kjv is not loaded here: this thread has nothing loaded.
            expect_error(ob.OrvoBibleError,
                         "bible_lookup: no version loaded \u2014 call bible_load first",
                         ob.lookup, "John 3:16")
            ob.load("lsg")
            return ob.lookup("John 3:16")

        assert run_in_thread(other) == JOHN_3_16_LSG
        assert ob.last_error() == ""  # the other thread's failure is not ours
        assert ob.text_last() == JOHN_3_16_KJV  # nor was our buffer touched

    run_in_thread(main_side)


def test_threads_reading_at_the_same_time():
    expected = {"kjv": JOHN_3_16_KJV, "lsg": JOHN_3_16_LSG}
    barrier = threading.Barrier(8)
    results = [None] * 8

    def worker(i):
        vid = "kjv" if i % 2 == 0 else "lsg"
        ob.load(vid)
        barrier.wait()
        for _ in range(20):
            assert ob.lookup("John 3:16") == expected[vid]
            hits = ob.search("John" if vid == "kjv" else "Jean")
            assert hits and all(h.version == vid for h in hits)
        results[i] = vid

    run_on_threads(8, worker, barrier)
    assert results == ["kjv", "lsg"] * 4
