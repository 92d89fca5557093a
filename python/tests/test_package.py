"""The package around the bindings: where the libraries are looked for, the
exception classes a Python user catches, the version and the typing marker."""

import ctypes
import os
import re

import pytest

import orvo_bible as ob
from orvo_bible import _library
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
    assert 'version = {attr = "orvo_bible.__version__"}' in pyproject
    assert re.fullmatch(r"\d+\.\d+\.\d+", ob.__version__)
    assert os.path.isfile(os.path.join(os.path.dirname(ob.__file__), "py.typed"))
    header = os.path.join(os.path.dirname(PYTHON_DIR), "include", "orvo_bible.h")
    with open(header, encoding="utf-8") as f:  # the package's version is the library's
        assert '#define ORVO_BIBLE_VERSION_STRING "%s"' % ob.__version__ in f.read()


# The class of each failure, and the built-in class a Python user would catch.
@pytest.mark.parametrize("call, cls, builtin", [
    (lambda: ob.load("nosuch"), ob.BadArgument, ValueError),
    (lambda: ob.load(""), ob.BadArgument, ValueError),
    (lambda: ob.lookup("Nosuchbook 1:1"), ob.BadArgument, ValueError),
    (lambda: ob.lookup("John"), ob.BadArgument, ValueError),
    (lambda: ob.lookup("John 99:1"), ob.NotFound, LookupError),
    (lambda: ob.lookup("John 3:99"), ob.NotFound, LookupError),
    (lambda: ob.text("John", 3, 99), ob.NotFound, LookupError),
    (lambda: ob.chapter("John", 99), ob.NotFound, LookupError),
    (lambda: ob.crossrefs("1 John 3:16"), ob.NotFound, LookupError),
    (lambda: ob.crossrefs("Xyz 1:1"), ob.BadArgument, ValueError),
    (lambda: ob.search("a"), ob.BadArgument, ValueError),
    (lambda: ob.search_field(0, "Ref"), ob.BadArgument, ValueError),
    (lambda: ob.lookup("John\0 3:16"), ValueError, ValueError),
    (lambda: ob.text("John", 2 ** 31, 1), ValueError, ValueError),
])
@fresh_thread
def test_errors_subclass_the_builtin_ones(call, cls, builtin):
    ob.load("kjv")
    with pytest.raises(cls) as info:
        call()
    assert isinstance(info.value, builtin)
    if isinstance(info.value, ob.OrvoBibleError):
        assert info.value.function and info.value.reason
        assert str(info.value) == "%s: %s" % (info.value.function, info.value.reason)


@fresh_thread
def test_state_failures_are_not_argument_errors():
    with pytest.raises(ob.OrvoBibleError) as info:
        ob.lookup("John 3:16")  # nothing loaded
    assert not isinstance(info.value, (ValueError, LookupError))
    assert info.value.function == "bible_lookup"
