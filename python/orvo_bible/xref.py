"""Cross-references through the reader library: the links of every verse of
a passage, strongest first, from OpenBible.info's table compiled into it.

    from orvo_bible import xref
    x = xref.crossrefs("John 3:16", "kjv", limit=5)
    for row in x.verses:
        for link in row.links:
            print(link.ref, link.votes, link.texts)
    print(x.source["attribution"])   # the credit the data's licence asks for

One call of ``orvo_reader_crossrefs``; its JSON becomes frozen dataclasses.
Errors are those of :mod:`orvo_bible.reader`: a malformed passage or an
unknown book or version raises BadArgument, a passage no version holds
NotFound; a passage whose verses have no link (with the votes asked for)
gives a result whose rows have no links.
"""

from __future__ import annotations

import ctypes
from dataclasses import dataclass
from typing import Dict, Optional, Tuple

from . import core, reader
from ._errors import ErrorCode

__all__ = ["Link", "XrefVerse", "Crossrefs", "crossrefs", "TO", "ALL_VOTES"]

TO = 0x1                  # ORVO_READER_XREF_TO
ALL_VOTES = -2147483648   # ORVO_READER_XREF_ALL_VOTES: every pair, whatever its votes


@dataclass(frozen=True)
class Link:
    """A link: the English reference of the verse or range it leads to (or,
    going to a verse, comes from), its net votes, and with versions its
    reference in each version's own numbering and its text (None where the
    version lacks it). ``target`` is set going to a verse: the pair's target,
    which covers it."""

    ref: str
    votes: int
    refs: Optional[Tuple[Optional[str], ...]] = None
    texts: Optional[Tuple[Optional[str], ...]] = None
    target: Optional[str] = None


@dataclass(frozen=True)
class XrefVerse:
    """A verse of the passage in the reading numbering, the English verse it
    is, the number of its links with the votes asked for, and the links
    returned (at most the limit)."""

    ref: str
    book: str
    book_number: int
    chapter: int
    verse: int
    kjv_ref: Optional[str]
    total: int
    links: Tuple[Link, ...]


@dataclass(frozen=True)
class Crossrefs:
    """The canonical passage, the versions read, "from" or "to", the filter,
    the data's source and attribution, and one row per verse."""

    passage: str
    versions: Tuple[str, ...]
    direction: str
    min_votes: int
    limit: int
    source: Dict[str, str]
    verses: Tuple[XrefVerse, ...]


def crossrefs(passage: str, versions: reader.Names = None, min_votes: int = 1, limit: int = 0,
              to: bool = False) -> Crossrefs:
    """The cross-references of every verse of passage ("John 3:16", "Rom 8",
    "Jean 3:16"). versions: None for references alone (the passage read in
    the English numbering), else ids whose texts each link carries (the
    passage read in the first one's numbering). min_votes: the least net
    votes (1 leaves out zero and negative ones; ALL_VOTES keeps all). limit:
    links per verse, 0 for all. to: the verses that link to each verse."""
    min_votes = core._int(min_votes, "min_votes")
    limit = core._int(limit, "limit")
    if limit < 0:
        raise ValueError("limit must be 0 (all) or more, not %d" % limit)
    fn = reader._function("orvo_reader_crossrefs")
    fn.restype = ctypes.c_int
    fn.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_int, ctypes.c_uint]
    rc = fn(reader._names(versions, "versions"), core._arg(passage, "passage"), min_votes, limit,
            TO if to else 0)
    # No link with the votes asked for is an answer (rows without links); a
    # passage no version holds is NotFound.
    doc = reader._call(rc, found_nothing_raises=rc == 1 and reader._code() != ErrorCode.NOT_FOUND)

    def tup(value: object) -> Optional[Tuple[Optional[str], ...]]:
        return tuple(value) if isinstance(value, list) else None

    rows = tuple(XrefVerse(
        ref=r["ref"], book=r["book"], book_number=r["book_number"], chapter=r["chapter"],
        verse=r["verse"], kjv_ref=r.get("kjv_ref"), total=r["total"],
        links=tuple(Link(ref=k["ref"], votes=k["votes"], refs=tup(k.get("refs")),
                         texts=tup(k.get("texts")), target=k.get("target")) for k in r["links"]))
        for r in doc.get("verses", []))
    return Crossrefs(passage=doc["passage"], versions=tuple(doc["versions"]),
                     direction=doc["direction"], min_votes=doc["min_votes"], limit=doc["limit"],
                     source=dict(doc["source"]), verses=rows)
