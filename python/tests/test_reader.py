"""The reader library through orvo_bible.reader: typed results, errors as
exceptions carrying the reader's message, one per-thread state shared with
the core binding."""

import os

import pytest

import orvo_bible as ob
from orvo_bible import reader
from helpers import expect_error, fresh_thread

try:
    reader.library()
except ob.LibraryNotFound:
    if os.environ.get("ORVO_BIBLE_REQUIRE_READER"):
        raise
    pytest.skip("liborvo_bible_reader.so.1 not built", allow_module_level=True)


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


@pytest.mark.parametrize("version, message", [
    ("kvj", 'orvo_reader_books: unknown version "kvj"'),
    ("Ελληνικά", 'orvo_reader_books: unknown version "Ελληνικά"'),
])
@fresh_thread
def test_books_errors_carry_the_message(version, message):
    err = expect_error(ob.BadArgument, message, reader.books, version)
    assert isinstance(err, ValueError) and reader.last_error() == message


@fresh_thread
def test_books_with_nothing_loaded_is_not_an_argument_error():
    with pytest.raises(ob.OrvoBibleError) as info:
        reader.books()
    assert not isinstance(info.value, ValueError)
    assert str(info.value) == "orvo_reader_books: no version loaded"
