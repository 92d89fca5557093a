"""The library's 14 C functions, one Python function each.

All state of the library belongs to the calling thread: its loaded versions,
its current version, its search hits and its error text. A version loaded on
one thread is not loaded on another, so load the versions in the thread that
reads or searches them. Any number of threads may call at the same time
(ctypes releases the GIL during each call and the library takes no locks).
Every result is copied into a Python object before the function returns, so
the library's rule that a result is valid only until the thread's next call
does not reach Python code.

Arguments are ``str`` (passed as UTF-8) or ``bytes`` (passed as they are);
file names may also be ``os.PathLike``. An argument holding a NUL byte or an
int outside a C int raises ValueError; an argument of the wrong type raises
TypeError. Results are ``str``, decoded from UTF-8 with errors="replace"
(verse texts are bytes in whatever encoding their version supplies); every
function that returns text takes ``raw=True`` to get the library's ``bytes``.

A failure raises :class:`OrvoBibleError` with the library's own message,
e.g. "bible_load: unknown version", and its kind as ``code`` (an
:class:`ErrorCode`); an argument the library could not read raises its
subclass :class:`BadArgument` (also a ValueError); a request that is
understood but finds nothing (the library's result 1) raises
:class:`NotFound` (also a LookupError). A search without hits is not an
error: it returns [].

The core library gives its failures as text only; their kind comes from the
reader library (``orvo_reader_core_error_code``), found as
:mod:`orvo_bible.reader` finds it and opened on the first failure. Without
the reader library a failure raises OrvoBibleError with ``code`` None, except
the result 1 of lookup() and crossrefs(), which is NotFound all the same.
"""

from __future__ import annotations

import ctypes
import json
import os
import threading
from dataclasses import dataclass
from typing import Any, Dict, List, Literal, NoReturn, Optional, Tuple, Union, overload

from ._errors import ErrorCode, LibraryNotFound, NotFound, OrvoBibleError, error
from ._library import open_library

__all__ = [
    "Hit", "load", "versions", "versions_json", "lookup", "text", "chapter",
    "chapter_text", "chapter_verses", "search", "search_count", "search_field",
    "crossrefs", "crossrefs_json", "import_file", "last_error", "text_last",
    "library", "library_path",
]

SONAME = "liborvo_bible.so.1"
ENV_VAR = "ORVO_BIBLE_LIBRARY"
HIT_FIELDS = ("ref", "version", "text", "snippet")
_INT_MIN, _INT_MAX = -(2 ** 31), 2 ** 31 - 1

StrOrBytes = Union[str, bytes]
PathArg = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

@dataclass(frozen=True)
class Hit:
    """One hit of the core's search: reference, version id ("user" for an
    import), the whole verse and the library's excerpt around the match."""

    ref: StrOrBytes
    version: StrOrBytes
    text: StrOrBytes
    snippet: StrOrBytes


# ---- opening the library (on first use, so that importing never fails)

_state: Dict[str, Any] = {}
_open_lock = threading.Lock()

_c_str = ctypes.c_char_p
_c_ptr = ctypes.c_void_p  # string results whose address matters
_PROTOTYPES = (
    ("bible_load", ctypes.c_int, [_c_str]),
    ("bible_versions_json", _c_str, []),
    ("bible_lookup", ctypes.c_int, [_c_str]),
    ("bible_text", _c_ptr, [_c_str, ctypes.c_int, ctypes.c_int]),
    ("bible_chapter", ctypes.c_int, [_c_str, ctypes.c_int]),
    ("bible_chapter_text", _c_str, []),
    ("bible_search", ctypes.c_int, [_c_str]),
    ("bible_search_count", ctypes.c_int, []),
    ("bible_search_field", _c_str, [ctypes.c_int, _c_str]),
    ("bible_crossrefs", ctypes.c_int, [_c_str]),
    ("orvo_crossrefs_json", _c_str, []),
    ("bible_import_file", ctypes.c_int, [_c_str]),
    ("bible_last_error", _c_str, []),
    ("orvo_text_last", _c_ptr, []),
)


def library() -> ctypes.CDLL:
    """The opened core library (opened on the first call; see the package's
    documentation for where it is looked for). Raises LibraryNotFound."""
    lib = _state.get("lib")
    if lib is not None:
        return lib
    with _open_lock:
        if "lib" not in _state:
            lib, path = open_library(SONAME, ENV_VAR)
            for name, res, args in _PROTOTYPES:
                fn = getattr(lib, name)
                fn.restype = res
                fn.argtypes = args
            _state["path"] = path
            _state["lib"] = lib
    return _state["lib"]


def library_path() -> str:
    """The file (or, when found on the system path, the name) the core library
    was opened from."""
    library()
    return str(_state["path"])


# ---- conversions

def _arg(value: object, name: str) -> bytes:
    if isinstance(value, str):
        data = value.encode("utf-8")
    elif isinstance(value, (bytes, bytearray)):
        data = bytes(value)
    else:
        raise TypeError("%s must be str or bytes, not %s" % (name, type(value).__name__))
    if b"\0" in data:
        raise ValueError("%s holds a NUL byte" % name)
    return data


def _int(value: object, name: str) -> int:
    if not isinstance(value, int) or isinstance(value, bool):
        raise TypeError("%s must be int, not %s" % (name, type(value).__name__))
    if not _INT_MIN <= value <= _INT_MAX:
        raise ValueError("%s is out of the range of a C int" % name)
    return value


@overload
def _out(data: Optional[bytes], raw: Literal[True]) -> bytes: ...
@overload
def _out(data: Optional[bytes], raw: bool) -> StrOrBytes: ...


def _out(data: Optional[bytes], raw: bool) -> StrOrBytes:
    if data is None:
        data = b""
    return data if raw else data.decode("utf-8", errors="replace")


def _at(address: Optional[int]) -> bytes:
    return ctypes.string_at(address) if address else b""


def _core_code() -> Optional[int]:
    """The kind of this thread's core error text, from the reader library, or
    None without one that tells it."""
    from . import reader  # the reader module imports this one
    try:
        fn = getattr(reader.library(), "orvo_reader_core_error_code")
    except (LibraryNotFound, AttributeError):
        return None
    return int(fn())


def _fail(code: Optional[int] = None) -> NoReturn:
    """Raises the exception for the thread's core error text, of kind code
    (when the result itself tells the kind) or of the kind the reader gives."""
    message = _out(library().bible_last_error(), False)
    assert isinstance(message, str)
    raise error(message, _core_code() if code is None else code, core=True)


# ---- the 14 functions

def load(version_id: StrOrBytes) -> None:
    """Loads a built-in version ("kjv", "LSG", ...) into this thread and makes
    it current. Loading a version this thread loaded before only makes it
    current again."""
    if library().bible_load(_arg(version_id, "version_id")) != 0:
        _fail()


def versions_json(raw: bool = False) -> StrOrBytes:
    """The catalogue of the built-in versions, as the library's JSON text."""
    return _out(library().bible_versions_json(), raw)


def versions() -> List[Dict[str, Any]]:
    """The catalogue of the built-in versions: a list of dicts with the keys
    "id", "name", "lang", "verses" and "books" (the catalogue's advertised
    counts; the reader module's books() gives what a text really holds)."""
    data = library().bible_versions_json()
    if not data:
        raise OrvoBibleError("bible_versions_json: no listing")
    rows = json.loads(data.decode("utf-8", errors="replace"))
    assert isinstance(rows, list)
    return rows


def lookup(ref: StrOrBytes, raw: bool = False) -> StrOrBytes:
    """Resolves "Book ch[:v]" in the current version and returns the text.

    A verse reference gives the verse; a chapter reference ("Ps 23") gives the
    numbered chapter as the text buffer holds it (cut to 65,535 bytes; the
    whole chapter is in chapter_text()). Raises NotFound for a verse, chapter
    or book that the current version lacks.
    """
    rc = library().bible_lookup(_arg(ref, "ref"))
    if rc == 1:
        _fail(ErrorCode.NOT_IN_VERSION)
    if rc != 0:
        _fail()
    return text_last(raw)


def text(book: StrOrBytes, chapter: int, verse: int, raw: bool = False) -> StrOrBytes:
    """The text of one verse of the current version: text("John", 3, 16)."""
    lib = library()
    address = lib.bible_text(_arg(book, "book"), _int(chapter, "chapter"), _int(verse, "verse"))
    # On failure the library hands back its constant empty string, not the
    # thread's text buffer.
    if address != lib.orvo_text_last():
        _fail()
    return _out(_at(address), raw)


def chapter(book: StrOrBytes, chapter_number: int, raw: bool = False) -> StrOrBytes:
    """Formats one chapter of the current version and returns it in the
    library's raw form: each verse as its number, a line feed and its text
    ("1\\nText2\\nText..."). chapter_verses() gives it as a list."""
    if library().bible_chapter(_arg(book, "book"), _int(chapter_number, "chapter")) != 0:
        _fail()
    return chapter_text(raw)


_CHAPTER_CUT = 262_143  # the chapter buffer's longest text


def chapter_verses(book: StrOrBytes, chapter_number: int,
                   raw: bool = False) -> List[Tuple[int, StrOrBytes]]:
    """One chapter of the current version as a list of (verse number, text),
    "" for a verse the version leaves empty. Unlike chapter(), a chapter longer
    than the library's chapter buffer is given whole (verse by verse)."""
    data = chapter(book, chapter_number, raw=True)
    assert isinstance(data, bytes)
    # The texts hold no line feeds (a version stores one verse a line), so
    # every line feed ends a verse number, and the piece before it ends with
    # that number: strip it off the previous verse's text.
    pieces = data.split(b"\n")
    out: List[Tuple[int, StrOrBytes]] = []
    if data and pieces[0] == b"1":
        for i in range(1, len(pieces)):
            piece = pieces[i]
            if i < len(pieces) - 1:
                following = str(i + 1).encode()
                if not piece.endswith(following):
                    break
                piece = piece[:-len(following)]
            out.append((i, _out(piece, raw)))
    if len(data) >= _CHAPTER_CUT or (data and len(out) != len(pieces) - 1):
        out = []
        while True:
            try:
                out.append((len(out) + 1, text(book, chapter_number, len(out) + 1, raw)))
            except NotFound:
                break
            except OrvoBibleError as e:
                # Without the reader library a failure has no kind; chapter()
                # has just read this chapter, so only the verse after its
                # last can fail here.
                if e.code is not None:
                    raise
                break
    return out


def chapter_text(raw: bool = False) -> StrOrBytes:
    """This thread's chapter buffer: the last chapter formatted, or ""."""
    return _out(library().bible_chapter_text(), raw)


def search(query: StrOrBytes, raw: bool = False) -> List[Hit]:
    """Searches every version loaded on this thread for query (ASCII letters
    without regard to case, other bytes exactly) and returns its hits, [] when
    none. At most 4,096 hits are kept, in the order the versions were loaded.
    The reader module's search() folds case in every script."""
    lib = library()
    rc = lib.bible_search(_arg(query, "query"))
    if rc == 1:
        return []
    if rc != 0:
        _fail()
    out = []
    for i in range(lib.bible_search_count()):
        out.append(Hit(*(_out(lib.bible_search_field(i, f.encode()), raw) for f in HIT_FIELDS)))
    return out


def search_count() -> int:
    """The number of hits of this thread's last search."""
    return int(library().bible_search_count())


def search_field(index: int, field: StrOrBytes, raw: bool = False) -> StrOrBytes:
    """One field ("ref", "version", "text" or "snippet") of hit index (from 0)
    of this thread's last search."""
    lib = library()
    field_arg = _arg(field, "field")
    data = lib.bible_search_field(_int(index, "index"), field_arg)
    if not data and (field_arg.decode("utf-8", "replace") not in HIT_FIELDS
                     or not 0 <= index < lib.bible_search_count()):
        _fail()
    return _out(data, raw)


def crossrefs(ref: StrOrBytes) -> List[str]:
    """The built-in cross-references of a verse, as a list of references.

    Raises NotFound when the verse has no list (the library gives no message
    for this; the exception's is the binding's own) and BadArgument for a
    reference that cannot be read.
    """
    rc = library().bible_crossrefs(_arg(ref, "ref"))
    if rc == 1:
        raise NotFound("bible_crossrefs: no cross-references for this verse",
                       ErrorCode.NOT_FOUND)
    if rc != 0:
        _fail()
    refs = json.loads(crossrefs_json())
    assert isinstance(refs, list)
    return refs


def crossrefs_json(raw: bool = False) -> StrOrBytes:
    """This thread's JSON buffer: the last cross-reference list found (or
    versions listing written), or ""."""
    return _out(library().orvo_crossrefs_json(), raw)


def import_file(path: PathArg) -> None:
    """Imports a plain-text file, one verse a line, as a "user" version of this
    thread and makes it current. It reads as Genesis chapter 1: "Genesis 1:3"
    is the third stored line."""
    if isinstance(path, (bytes, bytearray)):
        name = bytes(path)
    elif isinstance(path, (str, os.PathLike)):
        name = os.fsencode(path)
    else:
        raise TypeError("path must be str, bytes or os.PathLike, not %s" % type(path).__name__)
    if library().bible_import_file(_arg(name, "path")) != 0:
        _fail()


def last_error(raw: bool = False) -> StrOrBytes:
    """This thread's last error message, or "" if nothing failed yet. It is
    not cleared by later successes."""
    return _out(library().bible_last_error(), raw)


def text_last(raw: bool = False) -> StrOrBytes:
    """This thread's text buffer: the last verse or chapter looked up, or ""."""
    return _out(_at(library().orvo_text_last()), raw)
