"""The Hebrew and Greek words under the text, through the reader library:
each word of a passage with its Strong's numbers, lemma, transliteration,
gloss and parsing; Strong's dictionary; word studies.

    from orvo_bible import words
    w = words.words("John 3:16", "kjv")
    for group in w["verses"][0]["data"]:          # TR1894's John 3:16
        for word in group["words"]:
            print(word["surface"], word["strongs"], word["parsing"])
    words.strongs("G25")["entries"][0]["gloss"]   # "I love"
    words.study("H430", versions=["kjv"], limit=10)["verse_count"]
    print(w["source"]["attribution"])            # the credit the data asks for

Each call is one call of the reader (orvo_reader_words, orvo_reader_strongs,
orvo_reader_word_study) and returns its JSON as a dict, in the shapes the
reader's header documents. Errors are those of :mod:`orvo_bible.reader`: a
malformed passage, an unknown book, version or edition raises BadArgument;
a passage no version holds, or a number or lemma without entry or verse,
NotFound.
"""

from __future__ import annotations

import ctypes
from typing import Any, Dict, Optional

from . import core, reader

__all__ = ["words", "strongs", "study", "EDITIONS"]

EDITIONS = ("OSHB", "RP2018", "TR1550", "TR1894")


def words(passage: str, version: Optional[str] = None) -> Dict[str, Any]:
    """The words of every verse of passage beside one version's text (None:
    kjv). Each verse's "data" lists the word data's verses it stands for,
    with "agreement" "same", "differs" (with a "note") or "beside"."""
    fn = reader._function("orvo_reader_words")
    fn.restype = ctypes.c_int
    fn.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    rc = fn(core._arg(version, "version") if version is not None else None, core._arg(passage, "passage"))
    return reader._call(rc)


def strongs(key: str) -> Dict[str, Any]:
    """The dictionary entries of a Strong's number ("H430", "G25") or of a
    lemma (accents and points optional), with their occurrences per list."""
    fn = reader._function("orvo_reader_strongs")
    fn.restype = ctypes.c_int
    fn.argtypes = [ctypes.c_char_p]
    return reader._call(fn(core._arg(key, "key")))


def study(key: str, edition: Optional[str] = None, versions: reader.Names = None,
          limit: int = 0) -> Dict[str, Any]:
    """Every verse of edition (None: OSHB for Hebrew, TR1894 for Greek) where
    the number or lemma occurs, counts per book, and with versions each
    verse's text in each of them; at most limit verses listed (0: all)."""
    limit = core._int(limit, "limit")
    if limit < 0:
        raise ValueError("limit must be 0 (all) or more, not %d" % limit)
    fn = reader._function("orvo_reader_word_study")
    fn.restype = ctypes.c_int
    fn.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]
    rc = fn(core._arg(key, "key"), core._arg(edition, "edition") if edition is not None else None,
            reader._names(versions, "versions"), limit)
    return reader._call(rc)
