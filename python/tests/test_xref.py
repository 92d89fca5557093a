"""Cross-references through orvo_bible.xref: the reader's table, strongest
first, texts in each version's own numbering, the reverse direction, the
vote filter and the errors of the reader."""

import pytest

import orvo_bible as ob
from orvo_bible import reader, xref
from helpers import fresh_thread, require_reader

require_reader("orvo_reader_crossrefs", "a reader library without cross-references")


@fresh_thread
def test_strongest_first_with_the_attribution():
    x = xref.crossrefs("John 3:16")
    assert (x.passage, x.versions, x.direction, x.min_votes, x.limit) == ("John 3:16", (), "from", 1, 0)
    assert "OpenBible.info" in x.source["attribution"] and x.source["license"] == "CC BY 4.0"
    row = x.verses[0]
    assert (row.ref, row.kjv_ref, row.total, len(row.links)) == ("John 3:16", "John 3:16", 23, 23)
    assert (row.links[0].ref, row.links[0].votes) == ("Romans 5:8", 978)
    assert row.links[1].ref == "1 John 4:9\u201310"
    votes = [link.votes for link in row.links]
    assert votes == sorted(votes, reverse=True) and min(votes) >= 1
    assert all(link.texts is None and link.refs is None for link in row.links)


@fresh_thread
def test_texts_in_each_versions_numbering():
    x = xref.crossrefs("Ps 22:1", ["synodal", "kjv"], limit=40)  # synodal's 22:1 is English 23:1
    row = x.verses[0]
    assert (row.ref, row.kjv_ref) == ("Psalms 22:1", "Psalms 23:1")
    for link in row.links:
        for i, version in enumerate(x.versions):
            if link.refs[i] is None:
                continue
            texts = reader.passage(link.refs[i], version).verses
            assert link.texts[i] == " ".join(v.texts[0] for v in texts if v.texts[0])
    psalms = [link for link in row.links if link.ref.startswith("Psalms 79:13")]
    assert psalms and psalms[0].refs == ("Psalms 78:13\u201379:2", "Psalms 79:13\u201380:1")


@fresh_thread
def test_to_a_verse_and_the_vote_filter():
    row = xref.crossrefs("1 John 4:10", to=True).verses[0]
    john = [link for link in row.links if link.ref == "John 3:16"]
    assert john and john[0].target == "1 John 4:9\u201310"
    low = [link.ref for link in xref.crossrefs("Eph 6:17", min_votes=xref.ALL_VOTES).verses[0].links]
    assert "1 Samuel 17:58" in low
    assert "1 Samuel 17:58" not in [link.ref for link in xref.crossrefs("Eph 6:17").verses[0].links]
    none = xref.crossrefs("John 3:16", min_votes=100000)
    assert none.verses[0].links == () and none.verses[0].total == 0


@pytest.mark.parametrize("args, kwargs, cls, code", [
    (("Jhx 3:16",), {}, ob.BadArgument, ob.ErrorCode.UNKNOWN_BOOK),
    (("3 John 1:15", "kjv"), {}, ob.NotFound, ob.ErrorCode.NOT_IN_VERSION),
    (("John 3:16",), {"limit": -1}, ValueError, None),
    (("John 3:16",), {"min_votes": "1"}, TypeError, None),
])
@fresh_thread
def test_errors_are_the_readers(args, kwargs, cls, code):
    with pytest.raises(cls) as e:
        xref.crossrefs(*args, **kwargs)
    if code is not None:
        assert e.value.code == code
