"""The package around the bindings: where the libraries are looked for, the
exception classes a Python user catches, the version and the typing marker."""

import ctypes
import importlib
import os
import pickle
import re
import subprocess
import sys

import pytest

import orvo_bible as ob
from orvo_bible import _errors, _library, reader
from helpers import fresh_thread

PYTHON_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class FakeLoader:
    """Opens only the paths it is given; records what was asked for."""

    def __init__(self, opens):
        self.opens = set(opens)
        self.asked = []

    def __call__(self, path):
        self.asked.append(path)
        if path in self.opens:
            return "lib:" + path
        raise OSError("%s: cannot open shared object file" % path)


@pytest.fixture
def layout(tmp_path, monkeypatch):
    """A prefix as make install lays it out: PREFIX/lib/python3.X/site-packages/pkg."""
    pkg = tmp_path / "prefix" / "lib" / "python3.11" / "site-packages" / "orvo_bible"
    pkg.mkdir(parents=True)
    monkeypatch.delenv("ORVO_TEST_LIB", raising=False)
    return tmp_path / "prefix", pkg


@pytest.mark.parametrize("files, env, system, expect", [
    # next to the package wins over the environment and the system
    (["pkg"], "env", True, "pkg"),
    (["prefixlib"], "env", True, "prefixlib"),
    (["pkg", "prefixlib"], None, False, "pkg"),
    # then the environment variable, then the system path by name
    ([], "env", True, "env"),
    ([], None, True, "system"),
])
def test_library_is_looked_for_in_order(layout, monkeypatch, files, env, system, expect):
    prefix, pkg = layout
    places = {"pkg": str(pkg / "libx.so.1"), "prefixlib": str(prefix / "lib" / "libx.so.1"),
              "env": str(prefix / "elsewhere" / "libx.so.1"), "system": "libx.so.1"}
    for f in files:
        open(places[f], "w").close()
    if env:
        monkeypatch.setenv("ORVO_TEST_LIB", places["env"])
    loader = FakeLoader([places[f] for f in files] + [places["env"]] +
                        (["libx.so.1"] if system else []))
    lib, path = _library.open_library("libx.so.1", "ORVO_TEST_LIB", opener=loader, here=str(pkg))
    assert path == places[expect] and lib == "lib:" + places[expect]


def test_library_not_found_names_all_three_places(layout, monkeypatch):
    prefix, pkg = layout
    loader = FakeLoader([])
    with pytest.raises(ob.LibraryNotFound) as info:
        _library.open_library("libx.so.1", "ORVO_TEST_LIB", opener=loader, here=str(pkg))
    message = str(info.value)
    assert "next to the package: not in %s, %s" % (pkg, prefix / "lib") in message
    assert "ORVO_TEST_LIB: not set" in message
    assert "system library path: libx.so.1: cannot open" in message
    assert isinstance(info.value, OSError) and isinstance(info.value, ob.OrvoBibleError)

    # A variable naming a file that does not open says which file and why.
    monkeypatch.setenv("ORVO_TEST_LIB", "/nonexistent/libx.so.1")
    with pytest.raises(ob.LibraryNotFound, match=re.escape(
            "ORVO_TEST_LIB=/nonexistent/libx.so.1: /nonexistent/libx.so.1: cannot open")):
        _library.open_library("libx.so.1", "ORVO_TEST_LIB", opener=loader, here=str(pkg))


def test_a_package_outside_a_prefix_looks_only_in_its_folder(tmp_path):
    assert _library.package_dirs(str(tmp_path / "orvo_bible")) == [str(tmp_path / "orvo_bible")]


def test_the_real_libraries_open():
    assert isinstance(ob.library(), ctypes.CDLL)
    assert os.path.basename(ob.LIBRARY_PATH).startswith("liborvo_bible.so.1")


def test_version_and_typing_marker():
    with open(os.path.join(PYTHON_DIR, "pyproject.toml"), encoding="utf-8") as f:
        pyproject = f.read()
    assert 'dynamic = ["version"]' in pyproject and 'backend-path = ["_build"]' in pyproject
    # the build backend takes the version from the package
    sys.path.insert(0, os.path.join(PYTHON_DIR, "_build"))
    try:
        import orvo_build
    finally:
        sys.path.pop(0)
    assert orvo_build._version() == ob.__version__
    assert re.fullmatch(r"\d+\.\d+\.\d+", ob.__version__)
    assert os.path.isfile(os.path.join(os.path.dirname(ob.__file__), "py.typed"))
    header = os.path.join(os.path.dirname(PYTHON_DIR), "include", "orvo_bible.h")
    with open(header, encoding="utf-8") as f:  # the package's version is the library's
        assert '#define ORVO_BIBLE_VERSION_STRING "%s"' % ob.__version__ in f.read()


@pytest.mark.parametrize("module, header, macro", [
    ("core", "orvo_bible.h", "ORVO_BIBLE_VERSION_MAJOR"),
    ("reader", "orvo_bible_reader.h", "ORVO_READER_VERSION_MAJOR"),
])
def test_library_names_follow_the_headers_major_numbers(module, header, macro):
    # The SONAME a binding opens is the one its library is built with: the
    # major number its header spells.
    with open(os.path.join(os.path.dirname(PYTHON_DIR), "include", header), encoding="utf-8") as f:
        major = re.search(r"^#define %s (\d+)$" % macro, f.read(), re.M).group(1)
    soname = "lib%s.so.%s" % (os.path.splitext(header)[0], major)
    assert importlib.import_module("orvo_bible." + module).SONAME == soname


def _header(name):
    with open(os.path.join(os.path.dirname(PYTHON_DIR), "include", name), encoding="utf-8") as f:
        return f.read()


def test_error_codes_are_the_reader_headers():
    # ErrorCode mirrors orvo_reader_error_code value for value, and every
    # kind a failure can have chooses a class.
    header = _header("orvo_bible_reader.h")
    body = re.search(r"typedef enum orvo_reader_error_code \{(.*?)\} orvo_reader_error_code;",
                     header, re.S).group(1)
    in_c = {name: int(value) for name, value in
            re.findall(r"^\s*ORVO_READER_(?:E_)?(\w+)\s*=\s*(\d+)", body, re.M)}
    assert len(in_c) == body.count("ORVO_READER_") >= 12
    assert {c.name: c.value for c in ob.ErrorCode} == in_c
    assert set(_errors.CLASSES) == set(ob.ErrorCode) - {ob.ErrorCode.OK}


@pytest.mark.parametrize("name, macro", [
    ("LIMIT_MAX", "ORVO_READER_SEARCH_LIMIT_MAX"),
    ("CASE", "ORVO_READER_CASE"),
    ("MARKS", "ORVO_READER_MARKS"),
    ("ALL_WORDS", "ORVO_READER_ALL_WORDS"),
    ("WHOLE_WORDS", "ORVO_READER_WHOLE_WORDS"),
])
def test_reader_constants_are_the_headers(name, macro):
    value = re.search(r"^#define %s (\w+)" % macro, _header("orvo_bible_reader.h"), re.M).group(1)
    assert getattr(reader, name) == int(value.rstrip("uUlL"), 0)


# The class of each failure, the built-in class a Python user would catch,
# and the kind the exception carries.
E = ob.ErrorCode


@pytest.mark.parametrize("call, cls, builtin, code", [
    (lambda: ob.load("nosuch"), ob.BadArgument, ValueError, E.UNKNOWN_VERSION),
    (lambda: ob.load(""), ob.BadArgument, ValueError, E.BAD_ARGUMENT),
    (lambda: ob.lookup("Nosuchbook 1:1"), ob.BadArgument, ValueError, E.UNKNOWN_BOOK),
    (lambda: ob.lookup("John"), ob.BadArgument, ValueError, E.MALFORMED),
    (lambda: ob.lookup("John 99:1"), ob.NotFound, LookupError, E.NOT_IN_VERSION),
    (lambda: ob.lookup("John 3:99"), ob.NotFound, LookupError, E.NOT_IN_VERSION),
    (lambda: ob.text("John", 3, 99), ob.NotFound, LookupError, E.NOT_IN_VERSION),
    (lambda: ob.chapter("John", 99), ob.NotFound, LookupError, E.NOT_IN_VERSION),
    (lambda: ob.crossrefs("1 John 3:16"), ob.NotFound, LookupError, E.NOT_FOUND),
    (lambda: ob.crossrefs("Xyz 1:1"), ob.BadArgument, ValueError, E.UNKNOWN_BOOK),
    (lambda: ob.search("a"), ob.BadArgument, ValueError, E.BAD_ARGUMENT),
    (lambda: ob.search_field(0, "Ref"), ob.BadArgument, ValueError, E.BAD_ARGUMENT),
    (lambda: reader.passage("Ju 1", "kjv"), ob.BadArgument, ValueError, E.AMBIGUOUS_BOOK),
    (lambda: reader.passage("John 3:16", ",".join(["kjv"] * 65)), ob.BadArgument, ValueError,
     E.LIMIT),
    (lambda: reader.passage("John 30", "kjv"), ob.NotFound, LookupError, E.NOT_IN_VERSION),
    (lambda: ob.lookup("John\0 3:16"), ValueError, ValueError, None),
    (lambda: ob.text("John", 2 ** 31, 1), ValueError, ValueError, None),
])
@fresh_thread
def test_errors_subclass_the_builtin_ones(call, cls, builtin, code):
    ob.load("kjv")
    with pytest.raises(cls) as info:
        call()
    assert isinstance(info.value, builtin)
    if isinstance(info.value, ob.OrvoBibleError):
        assert info.value.function and info.value.reason
        assert str(info.value) == "%s: %s" % (info.value.function, info.value.reason)
        assert info.value.code is code and isinstance(info.value.code, ob.ErrorCode)
    else:
        assert code is None


@fresh_thread
def test_state_failures_are_not_argument_errors(tmp_path):
    with pytest.raises(ob.OrvoBibleError) as info:
        ob.lookup("John 3:16")  # nothing loaded
    assert not isinstance(info.value, (ValueError, LookupError))
    assert info.value.function == "bible_lookup"

    empty = tmp_path / "empty.txt"
    empty.write_bytes(b"")
    verse = tmp_path / "one.txt"
    verse.write_text("Ἐν ἀρχῇ ἦν ὁ λόγος\n", encoding="utf-8")
    for _ in range(64):  # a thread holds at most 64 versions, imports included
        ob.import_file(verse)
    for call, code in [
        (lambda: ob.import_file(tmp_path / "missing.txt"), E.IO),
        (lambda: ob.import_file(empty), E.IO),
        (lambda: ob.import_file(verse), E.LIMIT),  # the full table is a state
        (lambda: ob.load("kjv"), E.LIMIT),
    ]:
        with pytest.raises(ob.OrvoBibleError) as info:
            call()
        assert not isinstance(info.value, (ValueError, LookupError)), str(info.value)
        assert info.value.code is code, str(info.value)


def test_an_error_keeps_its_message_and_kind_through_pickling():
    for err in (ob.BadArgument('orvo_reader_passage: unknown book "Κατα" at position 1',
                               E.UNKNOWN_BOOK),
                ob.NotFound("bible_text: verse not found", 2),
                ob.OrvoBibleError("orvo_reader_books: no version loaded")):
        again = pickle.loads(pickle.dumps(err))
        assert type(again) is type(err) and str(again) == str(err)
        assert again.code is err.code and again.args == (str(err),)
    assert ob.NotFound("x", 2).code is E.NOT_IN_VERSION
    assert ob.OrvoBibleError("x", 99).code == 99  # a kind of a newer library stays an int


def _python(script, **env):
    run_env = dict(os.environ, PYTHONPATH=PYTHON_DIR, **env)
    done = subprocess.run([sys.executable, "-c", script], env=run_env, cwd=PYTHON_DIR,
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_a_first_core_failure_opens_the_reader_for_its_kind():
    # Nothing but the core has been used when the first call fails.
    out = _python(
        "import orvo_bible as ob\n"
        "from orvo_bible import reader\n"
        "try:\n"
        "    ob.load('Ελληνικά')\n"
        "except ob.BadArgument as e:\n"
        "    print(e.code.name, str(e))\n")
    assert out == "UNKNOWN_VERSION bible_load: unknown version\n"


def test_core_failures_without_the_reader_library():
    # The kinds of the core's failures come from the reader library: without
    # it a failure has no kind, but a result 1 is still NotFound, and a long
    # chapter is still read verse by verse to its end.
    out = _python("""
import orvo_bible as ob, os, tempfile
from orvo_bible import reader
try:
    reader.library()
    print("reader found")
    raise SystemExit
except ob.LibraryNotFound:
    pass
for call in (lambda: ob.load("nosuch"), lambda: ob.lookup("John 3:16")):
    try:
        call()
    except ob.OrvoBibleError as e:
        assert type(e) is ob.OrvoBibleError and e.code is None, repr(e)
ob.load("kjv")
for call, code in ((lambda: ob.lookup("John 3:99"), ob.ErrorCode.NOT_IN_VERSION),
                   (lambda: ob.crossrefs("1 John 3:16"), ob.ErrorCode.NOT_FOUND)):
    try:
        call()
    except ob.NotFound as e:
        assert e.code is code, repr(e)
path = os.path.join(tempfile.mkdtemp(), "long.txt")
with open(path, "w", encoding="utf-8") as f:
    for i in range(300):
        f.write(("слово λόγος 道 שָׁלוֹם " * 60)[:1000] + str(i) + "\\n")
ob.import_file(path)
verses = ob.chapter_verses("Genesis", 1)
assert [n for n, _ in verses] == list(range(1, 301)), len(verses)
print("ok")
""", ORVO_BIBLE_READER_LIBRARY="/nonexistent/liborvo_bible_reader.so.1")
    if out == "reader found\n":
        pytest.skip("the reader library is on the system path")
    assert out == "ok\n"
