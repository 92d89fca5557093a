"""The words under the text through orvo_bible.words: Hebrew and Greek words
with Strong's numbers and parsing, the dictionary, word studies, and the
errors of the reader."""

import os

import pytest

import orvo_bible as ob
from orvo_bible import reader, words
from helpers import fresh_thread

try:
    reader.library()
except ob.LibraryNotFound:
    if os.environ.get("ORVO_BIBLE_REQUIRE_READER"):
        raise
    pytest.skip("%s not built" % reader.SONAME, allow_module_level=True)
if not hasattr(reader.library(), "orvo_reader_words"):
    pytest.skip("a reader library without the word tables", allow_module_level=True)


@fresh_thread
def test_greek_words_beside_a_translation():
    w = words.words("John 3:16", "kjv")
    assert "Open Scriptures Hebrew Bible" in w["source"]["attribution"]
    group = w["verses"][0]["data"][0]
    assert (group["edition"], group["agreement"]) == ("TR1894", "beside")
    loved = group["words"][2]
    assert (loved["surface"], loved["strongs"], loved["morph"], loved["gloss"]) == \
        ("ηγαπησεν", ["G25"], "V-AAI-3S", "I love")
    assert loved["parsing"] == "verb, aorist active indicative, 3rd person singular"


@fresh_thread
def test_hebrew_words_with_ketiv_and_qere():
    group = words.words("Gen 1:1", "wlc")["verses"][0]["data"][0]
    assert group["agreement"] == "same"
    assert group["words"][1]["parsing"] == "verb, qal, perfect, 3rd person masculine singular"
    kinds = [x["kind"] for x in words.words("2 Kgs 6:25", "wlc")["verses"][0]["data"][0]["words"]]
    assert "ketiv" in kinds and kinds.index("qere") > kinds.index("ketiv")
    differs = words.words("Gen 14:17", "wlc")["verses"][0]["data"][0]
    assert differs["agreement"] == "differs" and differs["note"]


@fresh_thread
def test_dictionary_and_study():
    entry = words.strongs("αγαπαω")["entries"][0]
    assert entry["number"] == "G25" and entry["occurrences"]["TR1894"] > 100
    s = words.study("G25", versions=["kjv", "synodal"], limit=3)
    assert s["edition"] == "TR1894" and len(s["verses"]) == 3 and s["verse_count"] > 100
    assert all(len(v["texts"]) == 2 for v in s["verses"])
    assert sum(b["verses"] for b in s["books"]) == s["verse_count"]


@fresh_thread
def test_errors_are_the_readers():
    with pytest.raises(ob.NotFound):
        words.strongs("H9999")
    with pytest.raises(ob.BadArgument) as e:
        words.study("G25", edition="OSHB")
    assert e.value.code == ob.ErrorCode.BAD_ARGUMENT
    with pytest.raises(ob.BadArgument):
        words.words("John 3:16", "kjv,lsg")
    with pytest.raises(ValueError):
        words.study("G25", limit=-1)
    with pytest.raises(TypeError):
        words.strongs(25)
