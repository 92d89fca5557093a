"""Python binding of liborvo_bible, the embedded scripture text library.

A small ctypes wrapper over the library's 14 C functions, standard library
only. The library carries 39 Bible versions inside itself; load one and read::

    import orvo_bible as ob
    ob.load("kjv")
    print(ob.lookup("John 3:16"))
    for hit in ob.search("living water"):
        print(hit.ref, hit.version, hit.snippet)
    print(ob.crossrefs("John 3:16"))

Finding the library
    The first that exists of: the file named by the environment variable
    ORVO_BIBLE_LIBRARY; ../build/liborvo_bible.so.1 beside this module (a
    build tree); the installed library (ctypes.util.find_library, then
    "liborvo_bible.so.1" through the dynamic loader's search path).
    ``LIBRARY_PATH`` tells which one was opened.

Threads
    All state of the library belongs to the calling thread: its loaded
    versions, its current version, its search hits and its error text. A
    version loaded on one thread is not loaded on another, so load the
    versions in the thread that reads or searches them. Any number of threads
    may call at the same time (ctypes releases the GIL during each call and
    the library takes no locks). Every result is copied into a Python object
    before the function returns, so the library's rule that a result is valid
    only until the thread's next call does not reach Python code.

Strings
    Arguments are ``str`` (passed as UTF-8) or ``bytes`` (passed as they are);
    file names may also be ``os.PathLike`` (a str file name is encoded as
    os.fsencode does). An argument holding a NUL byte raises ValueError.
    Results are ``str``, decoded from UTF-8 with errors="replace" (verse
    texts are bytes in whatever encoding their version supplies); every
    function that returns text takes ``raw=True`` to get the library's
    ``bytes`` instead.

Errors
    A failure raises OrvoBibleError whose message is the library's own, e.g.
    "bible_load: unknown version". A lookup or cross-reference request that
    is understood but finds nothing (the library's result 1) raises the
    subclass NotFound. A search without hits is not an error: it returns [].
"""

import ctypes
import ctypes.util
import json
import os
from dataclasses import dataclass

__all__ = [
    "OrvoBibleError", "NotFound", "Hit", "LIBRARY_PATH",
    "load", "versions", "versions_json", "lookup", "text", "chapter",
    "chapter_text", "search", "search_count", "search_field", "crossrefs",
    "crossrefs_json", "import_file", "last_error", "text_last",
]

HIT_FIELDS = ("ref", "version", "text", "snippet")
_INT_MIN, _INT_MAX = -(2 ** 31), 2 ** 31 - 1


class OrvoBibleError(Exception):
    """A call failed; str(error) is the library's message."""


class NotFound(OrvoBibleError):
    """The request was understood but has no answer (the library's result 1)."""


@dataclass(frozen=True)
class Hit:
    """One search hit: reference, version id ("user" for an import), verse, excerpt."""

    ref: object
    version: object
    text: object
    snippet: object


# ---- opening the library

def _candidates():
    env = os.environ.get("ORVO_BIBLE_LIBRARY")
    if env:
        return [env]
    here = os.path.dirname(os.path.abspath(__file__))
    out = [os.path.normpath(os.path.join(here, os.pardir, "build", "liborvo_bible.so.1"))]
    found = ctypes.util.find_library("orvo_bible")
    if found:
        out.append(found)
    out.append("liborvo_bible.so.1")
    return out


def _open_library():
    errors = []
    for path in _candidates():
        if os.sep in path and not os.path.exists(path):
            errors.append("%s: no such file" % path)
            continue
        try:
            return ctypes.CDLL(path), path
        except OSError as e:
            errors.append(str(e))
    raise OSError("liborvo_bible not found (set ORVO_BIBLE_LIBRARY): " + "; ".join(errors))


_lib, LIBRARY_PATH = _open_library()

_c_str = ctypes.c_char_p
_c_ptr = ctypes.c_void_p  # string results whose address matters
for _name, _res, _args in (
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
):
    _fn = getattr(_lib, _name)
    _fn.restype = _res
    _fn.argtypes = _args


# ---- conversions

def _arg(value, name):
    if isinstance(value, str):
        data = value.encode("utf-8")
    elif isinstance(value, (bytes, bytearray)):
        data = bytes(value)
    else:
        raise TypeError("%s must be str or bytes, not %s" % (name, type(value).__name__))
    if b"\0" in data:
        raise ValueError("%s holds a NUL byte" % name)
    return data


def _int(value, name):
    if not isinstance(value, int) or isinstance(value, bool):
        raise TypeError("%s must be int, not %s" % (name, type(value).__name__))
    if not _INT_MIN <= value <= _INT_MAX:
        raise OverflowError("%s is out of the range of a C int" % name)
    return value


def _out(data, raw):
    if data is None:
        data = b""
    return data if raw else data.decode("utf-8", errors="replace")


def _at(address):
    return ctypes.string_at(address) if address else b""


def _fail(cls=OrvoBibleError):
    raise cls(_out(_lib.bible_last_error(), False))


# ---- the 14 functions

def load(version_id):
    """Loads a built-in version ("kjv", "LSG", ...) into this thread and makes it current.

    Loading a version this thread loaded before only makes it current again.
    """
    if _lib.bible_load(_arg(version_id, "version_id")) != 0:
        _fail()


def versions_json(raw=False):
    """The catalogue of the built-in versions, as the library's JSON text."""
    return _out(_lib.bible_versions_json(), raw)


def versions():
    """The catalogue of the built-in versions: a list of dicts with the keys
    "id", "name", "lang", "verses" and "books"."""
    data = _lib.bible_versions_json()
    if not data:
        raise OrvoBibleError("bible_versions_json: no listing")
    return json.loads(data.decode("utf-8", errors="replace"))


def lookup(ref, raw=False):
    """Resolves "Book ch[:v]" in the current version and returns the text.

    A verse reference gives the verse; a chapter reference ("Ps 23") gives the
    numbered chapter as the text buffer holds it (cut to 65,535 bytes; the
    whole chapter is in chapter_text()). Raises NotFound for a verse, chapter
    or book that the current version lacks, OrvoBibleError for anything else.
    """
    rc = _lib.bible_lookup(_arg(ref, "ref"))
    if rc == 1:
        _fail(NotFound)
    if rc != 0:
        _fail()
    return text_last(raw)


def text(book, chapter, verse, raw=False):
    """The text of one verse of the current version: text("John", 3, 16)."""
    address = _lib.bible_text(_arg(book, "book"), _int(chapter, "chapter"), _int(verse, "verse"))
    # On failure the library hands back its constant empty string, not the
    # thread's text buffer.
    if address != _lib.orvo_text_last():
        _fail()
    return _out(_at(address), raw)


def chapter(book, chapter_number, raw=False):
    """Formats one chapter of the current version and returns it: each verse
    as its number, a line feed and its text ("1\\nText2\\nText...")."""
    if _lib.bible_chapter(_arg(book, "book"), _int(chapter_number, "chapter")) != 0:
        _fail()
    return chapter_text(raw)


def chapter_text(raw=False):
    """This thread's chapter buffer: the last chapter formatted, or ""."""
    return _out(_lib.bible_chapter_text(), raw)


def search(query, raw=False):
    """Searches every version loaded on this thread for query (ASCII letters
    without regard to case) and returns its hits as a list of Hit, [] when
    none. At most 4,096 hits are kept, in the order the versions were loaded.
    """
    rc = _lib.bible_search(_arg(query, "query"))
    if rc == 1:
        return []
    if rc != 0:
        _fail()
    out = []
    for i in range(_lib.bible_search_count()):
        out.append(Hit(*(_out(_lib.bible_search_field(i, f.encode()), raw) for f in HIT_FIELDS)))
    return out


def search_count():
    """The number of hits of this thread's last search."""
    return _lib.bible_search_count()


def search_field(index, field, raw=False):
    """One field ("ref", "version", "text" or "snippet") of hit index (from 0)
    of this thread's last search."""
    field_arg = _arg(field, "field")
    data = _lib.bible_search_field(_int(index, "index"), field_arg)
    if not data and (field_arg.decode("utf-8", "replace") not in HIT_FIELDS
                     or not 0 <= index < _lib.bible_search_count()):
        _fail()
    return _out(data, raw)


def crossrefs(ref):
    """The built-in cross-references of a verse, as a list of references.

    Raises NotFound when the verse has no list (the library gives no message
    for this; the exception's is the binding's own) and OrvoBibleError for a
    reference that cannot be read.
    """
    rc = _lib.bible_crossrefs(_arg(ref, "ref"))
    if rc == 1:
        raise NotFound("bible_crossrefs: no cross-references for this verse")
    if rc != 0:
        _fail()
    return json.loads(crossrefs_json())


def crossrefs_json(raw=False):
    """This thread's JSON buffer: the last cross-reference list found (or
    versions listing written), or ""."""
    return _out(_lib.orvo_crossrefs_json(), raw)


def import_file(path):
    """Imports a plain-text file, one verse a line, as a "user" version of this
    thread and makes it current. It reads as Genesis chapter 1: "Genesis 1:3"
    is the third stored line."""
    if isinstance(path, (str, bytes, bytearray)):
        name = path
    elif isinstance(path, os.PathLike):
        name = os.fsencode(path)
    else:
        raise TypeError("path must be str, bytes or os.PathLike, not %s" % type(path).__name__)
    if isinstance(name, str):
        name = os.fsencode(name)
    if _lib.bible_import_file(_arg(name, "path")) != 0:
        _fail()


def last_error(raw=False):
    """This thread's last error message, or "" if nothing failed yet. It is
    not cleared by later successes."""
    return _out(_lib.bible_last_error(), raw)


def text_last(raw=False):
    """This thread's text buffer: the last verse or chapter looked up, or ""."""
    return _out(_at(_lib.orvo_text_last()), raw)
