"""Python binding of liborvo_bible, the embedded scripture text library.

Standard library only (ctypes). The library carries 39 Bible versions inside
itself; load one and read::

    import orvo_bible as ob
    ob.load("kjv")
    print(ob.lookup("John 3:16"))
    for number, text in ob.chapter_verses("Ps", 23):
        print(number, text)
    print(ob.crossrefs("John 3:16"))

The reader library's passages, book lists and Unicode search are in
:mod:`orvo_bible.reader`::

    from orvo_bible import reader
    for row in reader.passage("John 3:16-18", "kjv,lsg").verses:
        print(row.ref, row.texts)

Finding the libraries: next to the package (its own folder, then the ``lib``
folder of the prefix it is installed in), then the file named by
``ORVO_BIBLE_LIBRARY`` (``ORVO_BIBLE_READER_LIBRARY`` for the reader), then
the system's library path. A library is opened on first use; when none of the
three has it, the call raises :class:`LibraryNotFound` naming all three.

Errors: :class:`OrvoBibleError` carries the library's message and, as
``code``, its kind (an :class:`ErrorCode`, the reader library's
``orvo_reader_error_code``), which chooses the class: :class:`NotFound` (also
a LookupError) is "understood, nothing found"; :class:`BadArgument` (also a
ValueError) is an argument the library could not read; OrvoBibleError itself
is a failure of state (nothing loaded, no memory, data that cannot be read).
Decide on the class or the code, not on the message, whose wording may
change. State is per thread, as in C: see :mod:`orvo_bible.core`.
"""

from __future__ import annotations

from typing import Any

from ._errors import BadArgument, ErrorCode, LibraryNotFound, NotFound, OrvoBibleError
from .core import (
    Hit, chapter, chapter_text, chapter_verses, crossrefs, crossrefs_json,
    import_file, last_error, library, library_path, load, lookup, search,
    search_count, search_field, text, text_last, versions, versions_json,
)

__version__ = "1.0.0"

__all__ = [
    "__version__", "OrvoBibleError", "NotFound", "BadArgument", "LibraryNotFound", "ErrorCode",
    "Hit", "load", "versions", "versions_json", "lookup", "text", "chapter",
    "chapter_text", "chapter_verses", "search", "search_count", "search_field",
    "crossrefs", "crossrefs_json", "import_file", "last_error", "text_last",
    "library", "library_path",
]


def __getattr__(name: str) -> Any:
    # LIBRARY_PATH opens the library when first asked for.
    if name == "LIBRARY_PATH":
        return library_path()
    raise AttributeError("module 'orvo_bible' has no attribute %r" % name)
