"""The reader library through orvo_bible.reader: typed results, errors as
exceptions carrying the reader's message, one per-thread state shared with
the core binding."""

import threading

import pytest

import orvo_bible as ob
from orvo_bible import reader
from helpers import expect_error, fresh_thread, require_reader, run_in_thread, run_on_threads
from test_core import JOHN_3_16_KJV, JOHN_3_16_LSG

require_reader()


def has(function):
    return hasattr(reader.library(), function)


# ---- books

@fresh_thread
def test_books_are_what_the_text_holds_not_what_the_catalogue_says():
    advertised = {r["id"]: r for r in ob.versions()}
    synodal = reader.books("synodal")
    assert synodal.version == "synodal"
    assert advertised["synodal"]["books"] == 66 and len(synodal.books) == 78
    first = synodal.books[0]
    assert (first.book, first.book_number, len(first.chapters)) == ("Genesis", 1, 50)
    assert first.chapters[:3] == (31, 25, 24) and first.verse_count == sum(first.chapters)
    numbers = [b.book_number for b in synodal.books]
    assert len(set(numbers)) == len(numbers)
    # an empty verse keeps its position: asv's Matthew 17 has no verse 21
    matthew = next(b for b in reader.books("asv").books if b.book == "Matthew")
    assert matthew.chapters[16] == 27


@fresh_thread
def test_books_of_the_current_version_and_of_an_import(tmp_path):
    path = tmp_path / "notes.txt"
    path.write_text("Ἐν ἀρχῇ ἦν ὁ λόγος\nבְּרֵאשִׁית\nВ начале\n太初有道\nlà où\n", encoding="utf-8")
    ob.import_file(path)
    user = reader.books()
    assert user.version == "user"
    assert [(b.book, b.chapters) for b in user.books] == [("Genesis", (5,))]
    ob.load("lsg")  # the core cannot name its current version
    current = reader.books()
    assert current.version == "current" and len(current.books) == 66


E = ob.ErrorCode


@pytest.mark.parametrize("version, message, code", [
    ("kvj", 'orvo_reader_books: unknown version "kvj"', E.UNKNOWN_VERSION),
    ("Ελληνικά", 'orvo_reader_books: unknown version "Ελληνικά"', E.UNKNOWN_VERSION),
    ("синодальный", 'orvo_reader_books: unknown version "синодальный"', E.UNKNOWN_VERSION),
    ("kjv,lsg", 'orvo_reader_books: one version id expected, not "kjv,lsg"', E.BAD_ARGUMENT),
])
@fresh_thread
def test_books_errors_carry_the_message(version, message, code):
    err = expect_error(ob.BadArgument, message, reader.books, version)
    assert isinstance(err, ValueError) and reader.last_error() == message
    assert err.code is code


@fresh_thread
def test_books_with_nothing_loaded_is_not_an_argument_error():
    with pytest.raises(ob.OrvoBibleError) as info:
        reader.books()
    assert not isinstance(info.value, ValueError)
    assert str(info.value) == "orvo_reader_books: no version loaded"
    assert info.value.code is E.NO_VERSION


# ---- passages

@pytest.mark.parametrize("typed, canonical, refs", [
    ("jn 3:16-17", "John 3:16–17", ["John 3:16", "John 3:17"]),
    ("Gen 1:1,3", "Genesis 1:1, 3", ["Genesis 1:1", "Genesis 1:3"]),
    ("John 3:16; Rom 5:8", "John 3:16; Romans 5:8", ["John 3:16", "Romans 5:8"]),
    ("Jude 5", "Jude 1:5", ["Jude 1:5"]),
])
@fresh_thread
def test_passage_rows(typed, canonical, refs):
    p = reader.passage(typed, "kjv")
    assert (p.passage, p.versions) == (canonical, ("kjv",))
    assert [r.ref for r in p.verses] == refs
    row = p.verses[0]
    assert isinstance(row, reader.Verse) and isinstance(row.texts, tuple) and row.texts[0]
    assert (row.book_number, row.chapter) == ({"John": 43, "Genesis": 1, "Jude": 65}[row.book],
                                              int(refs[0].split()[-1].split(":")[0]))


@fresh_thread
def test_passage_in_several_versions_keeps_one_text_per_version():
    # wlc has no New Testament; each version keeps its own numbering here.
    p = reader.passage("John 3:16; Ps 23:6", ["kjv", "synodal", "WLC"], align=False)
    assert p.versions == ("kjv", "synodal", "wlc") and not p.aligned
    john, psalm = p.verses
    assert john.texts[0] == JOHN_3_16_KJV
    assert john.texts[1].startswith("Ибо так возлюбил Бог мир")
    assert john.texts[2] is None
    assert psalm.texts[0].startswith("Surely goodness and mercy")
    assert "בְּבֵית" in psalm.texts[2]
    assert p.column("synodal")[0] == ("John 3:16", john.texts[1])
    # an empty verse is "", not None: asv leaves Matthew 17:21 empty
    (row,) = reader.passage("Matt 17:21", "asv,kjv").verses
    assert row.texts[0] == "" and row.texts[1].startswith("Howbeit this kind")


@fresh_thread
def test_passage_reads_an_import_made_through_the_core(tmp_path):
    path = tmp_path / "mixed.txt"
    path.write_bytes("Ἐν ἀρχῇ ἦν ὁ λόγος\nבְּרֵאשִׁית בָּרָא\n".encode() + b"caf\xe9 \xe5\xa4\n" + "太初有道\n".encode())
    ob.import_file(path)
    p = reader.passage("Gen 1:1-4")
    assert p.versions == ("user",)
    assert [r.texts[0] for r in p.verses] == [
        "Ἐν ἀρχῇ ἦν ὁ λόγος", "בְּרֵאשִׁית בָּרָא", "caf\ufffd \ufffd\ufffd", "太初有道"]
    assert ob.lookup("Genesis 1:4") == "太初有道"  # the core's state is the same thread's


@pytest.mark.parametrize("typed, versions, cls, code, message", [
    ("Jhx 3:16", "kjv", ob.BadArgument, E.UNKNOWN_BOOK,
     'orvo_reader_passage: unknown book "Jhx" at position 1'),
    ("Ps 119:175-", "kjv", ob.BadArgument, E.MALFORMED,
     'orvo_reader_passage: open range "119:175-" at position 4: give its last verse'),
    ("John 3:16", "kjv,xyz", ob.BadArgument, E.UNKNOWN_VERSION,
     'orvo_reader_aligned: unknown version "xyz"'),
    ("John 30", "kjv", ob.NotFound, E.NOT_IN_VERSION,
     'orvo_reader_passage: "John 30" is not in kjv'),
    ("Matt 1:1", "wlc", ob.NotFound, E.NOT_IN_VERSION,
     'orvo_reader_passage: "Matthew 1:1" is not in wlc'),
    # the message quotes the input in its own script
    ("Κατα 3:16", "kjv", ob.BadArgument, E.UNKNOWN_BOOK,
     'orvo_reader_passage: unknown book "Κατα" at position 1'),
    ("Ионн 3:16", "kjv", ob.BadArgument, E.UNKNOWN_BOOK,
     'orvo_reader_passage: unknown book "Ионн" at position 1'),
    ("約翰 3:16", "kjv", ob.BadArgument, E.UNKNOWN_BOOK,
     'orvo_reader_passage: unknown book "約翰" at position 1'),
    ("John 3:16 καὶ 17", "kjv", ob.BadArgument, E.MALFORMED,
     'orvo_reader_passage: unexpected text at position 11: "καὶ 17"'),
    ("John 3:16 ו 17", "kjv", ob.BadArgument, E.MALFORMED,
     'orvo_reader_passage: unexpected text at position 11: "ו 17"'),
    ("John 3:16 и 17", "kjv", ob.BadArgument, E.MALFORMED,
     'orvo_reader_passage: unexpected text at position 11: "и 17"'),
    (b"\xff\xfe 3:16", "kjv", ob.BadArgument, E.UNKNOWN_BOOK,
     'orvo_reader_passage: unknown book "\\xff\\xfe" at position 1'),
    ("Иоанна 30", "synodal", ob.NotFound, E.NOT_IN_VERSION,
     'orvo_reader_passage: "John 30" is not in synodal'),
    ("Ju 1", "kjv", ob.BadArgument, E.AMBIGUOUS_BOOK,
     'orvo_reader_passage: ambiguous book "Ju" at position 1: Jude or Judges'),
    ("", "kjv", ob.BadArgument, E.BAD_ARGUMENT, "orvo_reader_passage: empty passage"),
    ("John 3:16", "聖經", ob.BadArgument, E.UNKNOWN_VERSION,
     'orvo_reader_passage: unknown version "聖經"'),
    ("John 3:16", "עברית,kjv", ob.BadArgument, E.UNKNOWN_VERSION,
     'orvo_reader_aligned: unknown version "עברית"'),
    ("John 3:16", "kjv,,lsg", ob.BadArgument, E.BAD_ARGUMENT,
     'orvo_reader_aligned: empty version id at position 5 of "kjv,,lsg"'),
    # over a limit: the caller asked too much, an argument error
    ("John 3:16", ["kjv"] * 65, ob.BadArgument, E.LIMIT, "orvo_reader_aligned: too many versions"),
    ("John 3:16; " * 6000, "kjv", ob.BadArgument, E.LIMIT,
     "orvo_reader_passage: passage too long (over 65,536 bytes)"),
])
@fresh_thread
def test_passage_errors(typed, versions, cls, code, message):
    err = expect_error(cls, message, reader.passage, typed, versions)
    assert isinstance(err, ValueError if cls is ob.BadArgument else LookupError)
    assert err.code is code and reader.last_error() == message


@fresh_thread
def test_passage_arguments_checked_before_the_call():
    with pytest.raises(ValueError):
        reader.passage("John 3:16\0", "kjv")
    with pytest.raises(TypeError):
        reader.passage("John 3:16", b"kjv")
    with pytest.raises(TypeError):
        reader.passage("John 3:16", ["kjv", 1])
    assert reader.last_error() == ""


def test_threads_read_passages_each_in_its_own_state():
    results = {}
    barrier = threading.Barrier(6)

    def worker(i):
        vid = ["kjv", "lsg", "synodal"][i % 3]
        barrier.wait()
        for _ in range(10):
            (row,) = reader.passage("John 3:16", vid).verses
            results[i] = row.texts[0]

    run_on_threads(6, worker, barrier)
    assert results[0] == results[3] == JOHN_3_16_KJV
    assert results[1] == results[4] == JOHN_3_16_LSG
    assert results[2].startswith("Ибо так возлюбил Бог мир")
    assert run_in_thread(reader.last_error) == ""


# ---- aligned passages, local names

@fresh_thread
def test_several_versions_align_by_meaning_unless_asked_not_to():
    aligned = reader.passage("Ps 23:1", "kjv,synodal")
    (row,) = aligned.verses
    assert aligned.aligned and row.ref == "Psalms 23:1"
    assert row.refs == ("Psalms 23:1", "Psalms 22:1")
    assert row.local_refs == ("Psalms 23:1", "Псалтирь 22:1")
    assert row.texts[0].startswith("The LORD is my shepherd")
    assert row.texts[1].startswith("Господь")
    by_number = reader.passage("Ps 23:1", "kjv,synodal", align=False)
    assert not by_number.aligned and by_number.verses[0].refs is None
    assert by_number.verses[0].texts[1] != row.texts[1]
    assert reader.books("lsg").books[0].local_name == "Genèse"


# ---- search

@pytest.mark.parametrize("query, versions, options, ref, matched", [
    ('"dieu a tant aime"', "lsg", {"marks": True}, "John 3:16", "Dieu a tant aimé"),
    ('"ВОЗЛЮБИЛ БОГ"', "synodal", {}, "John 3:16", "возлюбил Бог"),
    ('"ο λογος"', "ubsgreek", {"books": "John", "limit": 1}, "John 1:1", "ὁ λόγος"),
    ('"Duc Chua Troi"', "vi_vietnamese", {"books": "Gen", "limit": 1}, "Genesis 1:1", "Đức Chúa Trời"),
    ("dieu a tant aime", "lsg", {"syntax": "phrase"}, "John 3:16", "Dieu a tant aimé"),
    ("ΛΟΓΟΣ", "byz", {"books": "John", "limit": 1, "marks": False}, "John 1:1", "λογος"),
    ("ΛΟΓΟΣ", "byz", {"books": "John", "limit": 1}, "John 1:1", "λογος"),
    ("太初有道", "cuv", {}, "John 1:1", "太初有道"),
    ("charity hope", "kjv", {"all_words": True, "whole_words": True, "books": ["1 Cor"],
                             "syntax": "phrase"},
     "1 Corinthians 13:13", "charity"),  # all words: the match is the first word's
    ("charity hope", "kjv", {"books": ["1 Cor"]}, "1 Corinthians 13:13", "hope"),  # the first range
])
@fresh_thread
def test_search_hits_with_character_spans(query, versions, options, ref, matched):
    result = reader.search(query, versions, **options)
    assert result.total >= 1 and len(result.hits) >= 1
    hit = next(h for h in result.hits if h.ref == ref)
    assert isinstance(hit, reader.SearchHit) and hit.matched == matched
    a, b = hit.span
    assert hit.text[a:b] == matched
    assert hit.text.encode()[hit.match[0]:hit.match[1]].decode() == matched
    # case and marks are ignored unless asked otherwise
    assert "case" in result.flags and (("marks" in result.flags) == options.get("marks", True))


@fresh_thread
def test_search_without_hits_and_refusals():
    none = reader.search("zzzqqq", "kjv")
    assert none.total == 0 and none.hits == () and none.versions == ("kjv",)
    for query in ("λόγος", "слово", "道"):  # nothing found is no error in any script
        assert reader.search(query, "kjv").hits == ()
    expect_error(ob.BadArgument, 'orvo_reader_search: unknown book "Xyz"',
                 reader.search, "God", "kjv", books="Xyz")
    for limit in (0, 100_001):
        with pytest.raises(ValueError):
            reader.search("God", "kjv", limit=limit)
    limited = reader.search("God", "kjv", limit=3)
    assert len(limited.hits) == 3 and limited.total > 3


WORDS_33 = " ".join("слово%d" % i for i in range(33))


@pytest.mark.parametrize("query, versions, ref, marked", [
    ('"ο λογος" θεον', "byz", "John 1:1", ("ο λογος", "ο λογος", "θεον", "ο λογος")),
    ("בראשית -ירמיהו", "wlc", "Genesis 1:1", ("בְּרֵאשִׁ֖ית",)),
    ("возлюб* NEAR/1 бог", "synodal", "John 3:16", ("возлюбил Бог",)),
    ("世人 獨生子", "cuv", "John 3:16", ("世人", "獨生子")),
    ("aim* Dieu monde", "lsg", "John 3:16", ("Dieu", "aimé", "monde")),
    ('"in the beginning"', "darby", "John 1:1", ("In [the] beginning",)),
])
@fresh_thread
def test_search_language_marks_every_term(query, versions, ref, marked):
    result = reader.search(query, versions, limit=1000)
    hit = next(h for h in result.hits if h.ref == ref)
    assert hit.marked == marked
    assert hit.match == hit.matches[0]
    assert sum(b.total for b in result.by_book) == result.total
    assert result.by_version == ((versions, result.total),)


@fresh_thread
def test_search_pages_relevance_and_groups():
    whole = reader.search("faith NEAR/3 works", "kjv")
    pages = [reader.search("faith NEAR/3 works", "kjv", offset=o, limit=3)
             for o in range(0, whole.total, 3)]
    assert [h.ref for p in pages for h in p.hits] == [h.ref for h in whole.hits]
    assert pages[-1].offset == 3 * (len(pages) - 1)
    ranked = reader.search('"love one another" OR (love one another)', "kjv", order="relevance")
    scores = [h.score for h in ranked.hits]
    assert ranked.order == "relevance" and scores == sorted(scores, reverse=True)
    assert "love one another" in ranked.hits[0].text.lower()
    grouped = reader.search("word OR parole OR слово", ["kjv", "lsg", "synodal"], books="John",
                            group=True, limit=2)
    assert grouped.hits == () and len(grouped.groups) == 2 and grouped.total_groups >= 2
    assert grouped.groups[0].kjv_ref == "John 1:1"
    assert [h.version for h in grouped.groups[0].hits] == ["kjv", "lsg", "synodal"]
    assert reader.search("lov", "kjv", parts=True).total > reader.search("lov", "kjv").total
    for bad in ({"offset": -1}, {"order": "best"}, {"syntax": "regex"}):
        with pytest.raises(ValueError):
            reader.search("love", "kjv", **bad)


@pytest.mark.parametrize("query, code, message", [
    ("(faith", E.MALFORMED, 'orvo_reader_search: unclosed ( at position 1 of "(faith"'),
    ("λόγος OR", E.MALFORMED,
     'orvo_reader_search: OR without a term after it at position 12 of "λόγος OR"'),
    ("nosuch:x", E.MALFORMED, 'orvo_reader_search: unknown field "nosuch" at position 1 of "nosuch:x"'),
])
@fresh_thread
def test_search_language_refusals(query, code, message):
    err = expect_error(ob.BadArgument, message, reader.search, query, "kjv")
    assert err.code is code
    with pytest.raises(ob.OrvoBibleError) as info:
        reader.search("a " * 1001, "kjv")
    assert info.value.code is E.LIMIT and "more than 1000 terms" in str(info.value)


@pytest.mark.parametrize("args, options, code, message", [
    (("λόγος", "byz"), {"books": "Κατα"}, E.UNKNOWN_BOOK,
     'orvo_reader_search: unknown book "Κατα"'),
    (("слово", "synodal"), {"books": "Иоанн-Лука"}, E.UNKNOWN_BOOK,
     'orvo_reader_search: unknown book "Иоанн"'),
    (("道", "cuv"), {"books": "約翰,,Acts"}, E.UNKNOWN_BOOK,
     'orvo_reader_search: unknown book "約翰"'),
    (("ΛΟΓΟΣ", "byz"), {"books": "John-Luke"}, E.MALFORMED,
     'orvo_reader_search: backward book range "John-Luke"'),
    (("שָׁלוֹם", "wlc"), {"books": "Gen,,Exod"}, E.MALFORMED,
     'orvo_reader_search: empty book at position 5 of "Gen,,Exod"'),
    (("λόγος", "Ελληνικά"), {}, E.UNKNOWN_VERSION,
     'orvo_reader_search: unknown version "Ελληνικά"'),
    (("", "kjv"), {}, E.BAD_ARGUMENT, "orvo_reader_search: empty query"),
    ((WORDS_33, "synodal"), {"all_words": True, "syntax": "phrase"}, E.LIMIT,
     'orvo_reader_search: more than 32 words in "слово0 слово1 слово2 сл"...'),
])
@fresh_thread
def test_search_refusals_and_their_kinds(args, options, code, message):
    err = expect_error(ob.BadArgument, message, reader.search, *args, **options)
    assert err.code is code and isinstance(err, ValueError)


@fresh_thread
def test_search_with_nothing_read_is_a_state_error():
    with pytest.raises(ob.OrvoBibleError) as info:
        reader.search("λόγος")
    assert not isinstance(info.value, (ValueError, LookupError))
    assert info.value.code is E.NO_VERSION


@fresh_thread
def test_named_versions_leave_the_cores_state_alone():
    ob.load("kjv")
    assert ob.lookup("John 3:16") == JOHN_3_16_KJV
    hits = len(ob.search("loved"))
    with pytest.raises(ob.BadArgument):
        ob.load("Ελληνικά")

    assert reader.passage("John 3:16", "lsg").verses[0].texts == (JOHN_3_16_LSG,)
    assert reader.passage("Ps 23:1", "kjv,synodal").aligned
    assert reader.books("byz").version == "byz"
    assert reader.search("Dieu a tant aimé", "lsg").total >= 1
    with pytest.raises(ob.BadArgument):
        reader.passage("Κατα 3:16", "wlc")

    # kjv is still current, nothing else is loaded, buffers and error text stay
    assert ob.text_last() == JOHN_3_16_KJV and ob.search_count() == hits
    assert ob.last_error() == "bible_load: unknown version"
    assert ob.search("tant aim") == []  # lsg was not loaded on the core
    assert ob.lookup("John 3:16") == JOHN_3_16_KJV
    current = reader.books()
    assert current.version == "current" and len(current.books) == len(reader.books("kjv").books)
    # with no versions named, search reads what this thread read through the reader
    assert reader.search("Dieu").versions == ("lsg", "kjv", "synodal", "byz")


# ---- a passage in the numbering of one of its versions

@pytest.mark.skipif(not has("orvo_reader_aligned_in"), reason="reader without numberings")
def test_passage_in_the_numbering_of_the_first_version():
    p = reader.passage_in_numbering("Пс 22:1", "synodal,kjv")
    assert (p.passage, p.numbering, p.missing) == ("Psalms 22:1", "synodal", ())
    assert [(v.ref, v.refs) for v in p.verses] == [("Psalms 22:1", ("Psalms 22:1", "Psalms 23:1"))]
    by_number = reader.passage("Ps 22:1", "synodal").verses[0].texts[0]
    assert p.verses[0].texts[0] == by_number
    assert p.verses[0].texts[1] == reader.passage("Ps 23:1", "kjv").verses[0].texts[0]
    # another version of the list, and the parts no version holds
    q = reader.passage_in_numbering("Ps 23:1-7", "synodal,kjv", numbering="kjv")
    assert q.numbering == "kjv" and q.missing == ("Psalms 23:7",)
    assert (q.verses[0].ref, q.verses[0].refs) == ("Psalms 23:1", ("Psalms 22:1", "Psalms 23:1"))
    one = reader.passage_in_numbering("Rom 3:1; 23", "kjv")
    assert (one.numbering, one.missing, len(one.verses)) == ("", ("Romans 23",), 1)
    with pytest.raises(ob.OrvoBibleError):
        reader.passage_in_numbering("Ps 23:1", "kjv,lsg", numbering="synodal")
