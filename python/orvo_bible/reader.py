"""The reader library: passages as readers type them, book lists, and search
that folds case and marks in every script.

    from orvo_bible import reader
    p = reader.passage("John 3:16-18; Rom 5:8", "kjv,lsg")
    for row in p.verses:
        print(row.ref, row.texts)
    for hit in reader.search("dieu a tant aime", "lsg", marks=True).hits:
        print(hit.ref, hit.matched)

Each function calls one function of liborvo_bible_reader.so.1 and turns its
JSON into frozen dataclasses. The reader library is found as the core is
(next to the package, ``ORVO_BIBLE_READER_LIBRARY``, the system path); the
core library is opened first, so that the reader binds to the same core and
its per-thread state: a version loaded or imported through
:mod:`orvo_bible.core` is the current version the reader reads when
``versions`` is None.

Versions are named by a comma-separated id string ("kjv,lsg") or a sequence
of ids. Reading a named version leaves the thread's core state alone: it is
not loaded through the core, the core's current version stays current, and
the core's buffers, search hits and error text are as they were (the reader
reads each built-in version once per process, for every thread).

A failure raises :class:`~orvo_bible.OrvoBibleError` with the reader's
message (e.g. ``orvo_reader_passage: unknown book "Jhn" at position 1``) and
its kind as ``code`` (an :class:`~orvo_bible.ErrorCode`), which chooses the
class: :class:`~orvo_bible.BadArgument` (a ValueError) for input the reader
could not read or that is over one of its limits (an unknown version or book,
an ambiguous book, a malformed passage or book list, a passage too long, too
many versions or words); :class:`~orvo_bible.NotFound` (a LookupError) for a
well-formed passage that no version holds; OrvoBibleError itself for no
version current, no memory, or a version's data that cannot be read. A
search without hits returns a result with no hits.
"""

from __future__ import annotations

import ctypes
import json
import threading
from dataclasses import dataclass
from typing import Any, Dict, Iterable, List, Optional, Tuple, Union

from ._errors import NotFound, OrvoBibleError, error
from ._library import open_library
from . import core

__all__ = [
    "Verse", "Passage", "Book", "BookList", "SearchHit", "SearchResult",
    "passage", "books", "search", "json_text", "last_error", "library", "library_path",
    "CASE", "MARKS", "ALL_WORDS", "WHOLE_WORDS", "QUERY", "RELEVANCE", "GROUP",
    "SearchGroup", "BookTotal",
]

SONAME = "liborvo_bible_reader.so.1"
ENV_VAR = "ORVO_BIBLE_READER_LIBRARY"

CASE = 0x1
MARKS = 0x2
ALL_WORDS = 0x4
WHOLE_WORDS = 0x8
QUERY = 0x10       # the query is in the search language
RELEVANCE = 0x20   # hits by relevance
GROUP = 0x40       # hits of one verse across versions in one row
LIMIT_MAX = 100_000  # ORVO_READER_SEARCH_LIMIT_MAX: the most hits one search returns
OFFSET_MAX = 10_000_000  # ORVO_READER_SEARCH_OFFSET_MAX: the largest offset of a page

Names = Union[str, Iterable[str], None]
# A version's own reference of an aligned row: one, several (a split or
# joined verse), or None where the version has none.
OwnRef = Union[str, Tuple[str, ...], None]


# ---- results

@dataclass(frozen=True)
class Verse:
    """One row of a passage: a verse and its text in each version read.

    ``texts[i]`` belongs to ``Passage.versions[i]``: the text, "" for a verse
    that version leaves empty, None where the version lacks the verse.
    ``local_refs[i]`` is the reference in that version's own language
    ("Jean 3:16"), when the reader library provides it. ``refs[i]`` is set in
    an aligned reading: the version's own reference(s) for this English verse.
    A psalm title is a row with verse 0.
    """

    ref: str
    book: str
    book_number: int
    chapter: int
    verse: int
    texts: Tuple[Optional[str], ...]
    local_refs: Optional[Tuple[str, ...]] = None
    refs: Optional[Tuple[OwnRef, ...]] = None


@dataclass(frozen=True)
class Passage:
    """A passage read in one or more versions: the canonical form of what was
    asked ("John 3:16–18; Romans 5:8"), the version ids, the rows in passage
    order, and whether the rows are aligned by the English numbering."""

    passage: str
    versions: Tuple[str, ...]
    verses: Tuple[Verse, ...]
    aligned: bool = False

    def column(self, version: str) -> List[Tuple[str, Optional[str]]]:
        """(reference, text) of every row for one of the versions read."""
        i = [v.lower() for v in self.versions].index(version.lower())
        return [(row.ref, row.texts[i]) for row in self.verses]


@dataclass(frozen=True)
class Book:
    """A book a version really holds: its English name and number (1-86), the
    verse count of each chapter (0 for an empty chapter) and, when the reader
    library provides it, the name in the version's language."""

    book: str
    book_number: int
    chapters: Tuple[int, ...]
    local_name: Optional[str] = None

    @property
    def verse_count(self) -> int:
        return sum(self.chapters)


@dataclass(frozen=True)
class BookList:
    """The books of one version ("user" for an import), in its order."""

    version: str
    books: Tuple[Book, ...]


@dataclass(frozen=True)
class SearchHit:
    """One matching verse. ``match`` is the byte range of the first match
    within the UTF-8 ``text``; ``span`` and ``matched`` give it in characters.
    ``kjv_ref`` is the reference in the English numbering and ``local_ref`` the
    reference in the version's language, when the reader library gives them."""

    version: str
    ref: str
    book: str
    book_number: int
    chapter: int
    verse: int
    text: str
    match: Tuple[int, int]
    kjv_ref: Optional[str] = None
    local_ref: Optional[str] = None
    #: every range matched by every term, bytes of the UTF-8 text, ascending
    matches: Tuple[Tuple[int, int], ...] = ()
    #: with order="relevance"
    score: Optional[float] = None

    @property
    def marked(self) -> Tuple[str, ...]:
        """The text of each range in ``matches``."""
        data = self.text.encode("utf-8")
        return tuple(data[a:b].decode("utf-8", "replace") for a, b in self.matches)

    @property
    def span(self) -> Tuple[int, int]:
        """The match as a character range of ``text`` (for ``text[a:b]``)."""
        data = self.text.encode("utf-8")
        start, end = self.match
        return (len(data[:start].decode("utf-8", "replace")),
                len(data[:end].decode("utf-8", "replace")))

    @property
    def matched(self) -> str:
        """The matched part of ``text``."""
        a, b = self.span
        return self.text[a:b]


@dataclass(frozen=True)
class SearchResult:
    """A search: the query, the versions and books searched, the flags, the
    number of all matching verses (``total``) and the hits returned (at most
    the limit asked for)."""

    query: str
    versions: Tuple[str, ...]
    books: Optional[str]
    flags: Tuple[str, ...]
    total: int
    hits: Tuple[SearchHit, ...]
    order: str = "canonical"
    offset: int = 0
    limit: int = 0
    #: matching verses per version, in the order of ``versions``
    by_version: Tuple[Tuple[str, int], ...] = ()
    #: matching verses per book (books with hits only, canonical order)
    by_book: Tuple["BookTotal", ...] = ()
    #: with group=True, in place of ``hits``: one row per English verse
    groups: Tuple["SearchGroup", ...] = ()
    total_groups: int = 0


@dataclass(frozen=True)
class BookTotal:
    """The number of matching verses in one book, summed over the versions."""

    book: str
    book_number: int
    total: int


@dataclass(frozen=True)
class SearchGroup:
    """The hits of one verse (one English reference, ``kjv_ref``) in the
    versions searched."""

    kjv_ref: Optional[str]
    hits: Tuple[SearchHit, ...]


# ---- opening the library

_state: Dict[str, Any] = {}
_open_lock = threading.Lock()
_PROTOTYPES = (
    ("orvo_reader_passage", ctypes.c_int, [ctypes.c_char_p, ctypes.c_char_p]),
    ("orvo_reader_books", ctypes.c_int, [ctypes.c_char_p]),
    ("orvo_reader_json", ctypes.c_char_p, []),
    ("orvo_reader_last_error", ctypes.c_char_p, []),
    ("orvo_reader_search", ctypes.c_int,
     [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_uint, ctypes.c_int]),
    ("orvo_reader_search_page", ctypes.c_int,
     [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_uint, ctypes.c_int,
      ctypes.c_int]),
    ("orvo_reader_aligned", ctypes.c_int, [ctypes.c_char_p, ctypes.c_char_p]),
    ("orvo_reader_last_error_code", ctypes.c_int, []),
    ("orvo_reader_core_error_code", ctypes.c_int, []),
)


def library() -> ctypes.CDLL:
    """The opened reader library. The core is opened first, so that the reader
    binds to the same core (and the same per-thread state) as orvo_bible.core."""
    lib = _state.get("lib")
    if lib is not None:
        return lib
    core.library()
    with _open_lock:
        if "lib" not in _state:
            lib, path = open_library(SONAME, ENV_VAR)
            for name, res, args in _PROTOTYPES:
                try:
                    fn = getattr(lib, name)
                except AttributeError:
                    continue  # an older reader library: the call says so when used
                fn.restype = res
                fn.argtypes = args
            _state["path"] = path
            _state["lib"] = lib
    return _state["lib"]


def library_path() -> str:
    """The file (or name) the reader library was opened from."""
    library()
    return str(_state["path"])


def _function(name: str) -> Any:
    lib = library()
    try:
        return getattr(lib, name)
    except AttributeError:
        raise OrvoBibleError("%s: not in this reader library (%s)" % (name, library_path())) from None


# ---- calls

def _names(value: Names, what: str) -> Optional[bytes]:
    if value is None:
        return None
    if isinstance(value, str):
        text = value
    elif isinstance(value, (bytes, bytearray)):
        raise TypeError("%s must be str or a sequence of str, not bytes" % what)
    else:
        items = list(value)
        if not all(isinstance(v, str) for v in items):
            raise TypeError("%s must be str or a sequence of str" % what)
        text = ",".join(items)
    return core._arg(text, what)


def _message() -> str:
    data = library().orvo_reader_last_error()
    return (data or b"").decode("utf-8", "replace")


def _code() -> Optional[int]:
    # None from a reader library too old to give kinds.
    fn = getattr(library(), "orvo_reader_last_error_code", None)
    return None if fn is None else int(fn())


def _call(rc: int, found_nothing_raises: bool = True) -> Dict[str, Any]:
    if rc < 0:
        raise error(_message(), _code())
    if rc == 1 and found_nothing_raises:
        raise NotFound(_message(), _code())
    data = library().orvo_reader_json() or b""
    doc = json.loads(data.decode("utf-8", "replace")) if data else {}
    assert isinstance(doc, dict)
    return doc


def _opt_tuple(row: Dict[str, Any], key: str) -> Optional[Tuple[Any, ...]]:
    value = row.get(key)
    return tuple(value) if isinstance(value, list) else None


def _own_ref(value: Any) -> OwnRef:
    return tuple(value) if isinstance(value, list) else value


def _verse(row: Dict[str, Any]) -> Verse:
    refs = row.get("refs")
    return Verse(
        ref=row["ref"], book=row["book"], book_number=row["book_number"],
        chapter=row["chapter"], verse=row["verse"], texts=tuple(row["texts"]),
        local_refs=_opt_tuple(row, "local_refs"),
        refs=tuple(_own_ref(r) for r in refs) if isinstance(refs, list) else None)


def passage(passage: str, versions: Names = None, align: bool = True) -> Passage:
    """Reads a passage ("John 3:16-18", "Gen 1:1,3", "Jude 5", "Jean 3:16") in
    the versions named (None: the current version, e.g. an import).

    With several versions and align=True, the passage is read in the English
    numbering and each version shows the verses that correspond by meaning
    (synodal's Psalm 22 beside kjv's Psalm 23), each row with the versions'
    own references in ``refs``. With align=False, or one version, each version
    is read in its own numbering.
    """
    ids = _names(versions, "versions")
    text = core._arg(passage, "passage")
    several = ids is not None and b"," in ids
    aligned = bool(align and several)
    lib = library()
    if aligned and not hasattr(lib, "orvo_reader_aligned"):
        aligned = False  # a reader library without alignment: own numbering
    fn = _function("orvo_reader_aligned" if aligned else "orvo_reader_passage")
    doc = _call(fn(ids, text))
    return Passage(passage=doc["passage"], versions=tuple(doc["versions"]),
                   verses=tuple(_verse(r) for r in doc["verses"]), aligned=aligned)


def books(version: Optional[str] = None) -> BookList:
    """The books a version really holds, with each chapter's verse count (None:
    the current version)."""
    ids = None if version is None else core._arg(version, "version")
    doc = _call(_function("orvo_reader_books")(ids))
    return BookList(version=doc["version"], books=tuple(
        Book(book=b["book"], book_number=b["book_number"], chapters=tuple(b["chapters"]),
             local_name=b.get("local_name")) for b in doc["books"]))


def _hit(h: Dict[str, Any]) -> SearchHit:
    return SearchHit(
        version=h["version"], ref=h["ref"], book=h["book"], book_number=h["book_number"],
        chapter=h["chapter"], verse=h["verse"], text=h["text"], match=tuple(h["match"]),
        kjv_ref=h.get("kjv_ref"), local_ref=h.get("local_ref"),
        matches=tuple(tuple(m) for m in h.get("matches", ())), score=h.get("score"))


def search(query: str, versions: Names = None, books: Names = None, case: bool = True,
           marks: bool = True, all_words: bool = False, whole_words: bool = False,
           limit: int = 1000, offset: int = 0, order: str = "canonical", group: bool = False,
           syntax: str = "query", parts: bool = False) -> SearchResult:
    """Searches the versions named (None: every built-in version this thread
    has read through the reader, in the order first read, or the current
    version when it has read none, e.g. an import).

    query: the search language (syntax="query", the default): words (all of
    them, any order, whole words), "phrases", OR, NOT or -word, parentheses,
    word* (prefix), a NEAR/n b, /regex/; a Han or kana character is a word of
    its own. With syntax="phrase", the plain search: the query is one phrase
    (with all_words, its words).

    books: None for all, or books, ranges ("Matthew-John") and "ot", "nt",
    "apocrypha", comma-separated or as a sequence. case: fold case in every
    script; marks: ignore accents, points and other combining marks, and read
    đ ł ø ħ œ æ as d l o h oe ae (both on by default, as in the tool and the
    server; case=False, marks=False is the exact search);
    whole_words: no letter or digit right before or after a match (always so
    in the language unless parts=True, which finds its words inside words).
    limit: hits returned, 1 to 100,000 (``total`` counts them all), from
    ``offset``; order: "canonical" or "relevance" (each hit with a score);
    group: the hits of one verse across versions as one row of ``groups``.
    """
    for name, value in (("limit", limit), ("offset", offset)):
        if not isinstance(value, int) or isinstance(value, bool):
            raise TypeError("%s must be int, not %s" % (name, type(value).__name__))
    if not 1 <= limit <= LIMIT_MAX:
        raise ValueError("limit must be 1 to %d, not %d" % (LIMIT_MAX, limit))
    if not 0 <= offset <= OFFSET_MAX:
        raise ValueError("offset must be 0 to %d, not %d" % (OFFSET_MAX, offset))
    if order not in ("canonical", "relevance"):
        raise ValueError("order must be 'canonical' or 'relevance', not %r" % (order,))
    if syntax not in ("query", "phrase"):
        raise ValueError("syntax must be 'query' or 'phrase', not %r" % (syntax,))
    flags = ((CASE if case else 0) | (MARKS if marks else 0) |
             (ALL_WORDS if all_words else 0) | (WHOLE_WORDS if whole_words else 0))
    if syntax == "query":
        flags |= QUERY | (0 if parts else WHOLE_WORDS)
    if order == "relevance":
        flags |= RELEVANCE
    if group:
        flags |= GROUP
    fn = _function("orvo_reader_search_page")
    doc = _call(fn(core._arg(query, "query"), _names(versions, "versions"),
                   _names(books, "books"), flags, offset, limit), found_nothing_raises=False)
    if not doc:
        doc = {"query": query, "versions": [], "books": None, "flags": [], "total": 0, "hits": []}
    hits = tuple(_hit(h) for h in doc.get("hits", []))
    groups = tuple(SearchGroup(kjv_ref=g.get("kjv_ref"), hits=tuple(_hit(h) for h in g["hits"]))
                   for g in doc.get("groups", []))
    return SearchResult(query=doc["query"], versions=tuple(doc.get("versions", [])),
                        books=doc.get("books"), flags=tuple(doc.get("flags", [])),
                        total=doc.get("total", len(hits)), hits=hits,
                        order=doc.get("order", order), offset=doc.get("offset", offset),
                        limit=doc.get("limit", limit),
                        by_version=tuple((v["version"], v["total"])
                                         for v in doc.get("by_version", [])),
                        by_book=tuple(BookTotal(b["book"], b["book_number"], b["total"])
                                      for b in doc.get("by_book", [])),
                        groups=groups, total_groups=doc.get("total_groups", 0))


def json_text() -> str:
    """This thread's reader JSON buffer: the last result written, or ""."""
    return (library().orvo_reader_json() or b"").decode("utf-8", "replace")


def last_error() -> str:
    """This thread's last reader error message, or ""."""
    return _message()


# ---- a passage in the numbering of one of its versions

@dataclass(frozen=True)
class NumberedPassage(Passage):
    """A passage read in the numbering of one of the versions named: each row
    is a verse of that numbering (``numbering``; "" for the English one), and
    ``missing`` lists the parts of the passage no version holds, in canonical
    form ("Romans 23")."""

    numbering: str = ""
    missing: Tuple[str, ...] = ()


def passage_in_numbering(passage: str, versions: Names, numbering: Optional[str] = None) -> NumberedPassage:
    """Reads a passage as readers of a version cite it: in the numbering of
    ``numbering``, one of the versions (None: the first named), each version
    showing the verses that say the same (``refs``: their own references).
    ``passage_in_numbering("Пс 22:1", "synodal,kjv")`` is synodal's Psalm 22:1
    beside kjv's Psalm 23:1. One version is read in its own numbering. A
    passage of which no version holds anything raises NotFound."""
    ids = _names(versions, "versions")
    text = core._arg(passage, "passage")
    names = [] if ids is None else [v.strip() for v in ids.decode("utf-8").split(",")]
    if len(names) > 1:
        first = core._arg(names[0] if numbering is None else numbering, "numbering")
        fn = _function("orvo_reader_aligned_in")
        fn.restype = ctypes.c_int
        fn.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p]
        doc = _call(fn(ids, text, first))
    else:
        doc = _call(_function("orvo_reader_passage")(ids, text))
    return NumberedPassage(passage=doc["passage"], versions=tuple(doc["versions"]),
                           verses=tuple(_verse(r) for r in doc["verses"]),
                           aligned=len(names) > 1, numbering=doc.get("numbering", ""),
                           missing=tuple(doc.get("missing", ())))
