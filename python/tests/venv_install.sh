#!/usr/bin/env bash
# Installs the Python package as a user does, into a fresh virtual environment
# (pip, no network), and through `cmake --install` into a fresh prefix, and
# checks from outside the source tree that each copy imports, reads a verse
# and finds the library where it is documented to look: next to the package,
# through ORVO_BIBLE_LIBRARY, on the system path, with an error naming all
# three when none has it.
#
# usage: venv_install.sh PYTHON PYTHON_SOURCE_DIR BUILD_DIR CORE_LIBRARY [CMAKE]
set -euo pipefail

py="${1:?usage: $0 PYTHON PYTHON_SOURCE_DIR BUILD_DIR CORE_LIBRARY [CMAKE]}"
src="$2" build="$3" corelib="$4" cmake_bin="${5:-cmake}"
work="$(mktemp -d "${TMPDIR:-/tmp}/orvo_bible_venv.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "venv install test: $*" >&2; exit 1; }
unset ORVO_BIBLE_LIBRARY ORVO_BIBLE_READER_LIBRARY PYTHONPATH || true
export PYTHONDONTWRITEBYTECODE=1
version="$(sed -n 's/^#define ORVO_BIBLE_VERSION_STRING "\(.*\)"$/\1/p' "$src/../include/orvo_bible.h")"
[ -n "$version" ] || fail "no ORVO_BIBLE_VERSION_STRING in include/orvo_bible.h"
cd "$work"  # nothing from the source tree on the import path

# ---- the README's command, exactly, in a fresh folder holding a copy of
# python/: a fresh virtual environment and pip, with no network (the package
# builds with its own backend, on the standard library alone).
cp -r "$src" "$work/python"  # pip builds in the source folder: keep the tree clean
PATH="$(dirname "$py"):$PATH" bash -c 'python3 -m venv venv && venv/bin/pip install ./python' \
  >"$work/pip.log" 2>&1 || { cat "$work/pip.log" >&2; fail "the README's pip install failed"; }
grep -qi "fetch\|download" "$work/pip.log" && { cat "$work/pip.log" >&2; fail "pip reached for the network"; }
vpy="$work/venv/bin/python"

check='
import os, sys, orvo_bible as ob
where = sys.argv[1]
assert ob.__file__.startswith(where), ob.__file__
assert os.path.isfile(os.path.join(os.path.dirname(ob.__file__), "py.typed"))
assert ob.__version__ == sys.argv[2], ob.__version__
ob.load("lsg")
assert ob.lookup("John 3:16").startswith("Car Dieu a tant aimé le monde")
print(ob.LIBRARY_PATH)
'
pkgdir="$("$vpy" -c 'import orvo_bible, os; print(os.path.dirname(orvo_bible.__file__))')"
[ "$("$vpy" -m pip show orvo_bible | sed -n 's/^Version: //p')" = "$version" ] || fail "pip show: not version $version"

# through ORVO_BIBLE_LIBRARY
got="$(ORVO_BIBLE_LIBRARY="$corelib" "$vpy" -c "$check" "$work/venv" "$version")" || fail "import with ORVO_BIBLE_LIBRARY"
[ "$got" = "$corelib" ] || fail "opened $got, not ORVO_BIBLE_LIBRARY's $corelib"

# next to the package, ahead of ORVO_BIBLE_LIBRARY
ln -s "$corelib" "$pkgdir/liborvo_bible.so.1"
got="$(ORVO_BIBLE_LIBRARY=/nonexistent/liborvo_bible.so.1 "$vpy" -c "$check" "$work/venv" "$version")" ||
  fail "import with the library next to the package"
[ "$got" = "$pkgdir/liborvo_bible.so.1" ] || fail "opened $got, not the library next to the package"
rm "$pkgdir/liborvo_bible.so.1"

# on the system path (here: LD_LIBRARY_PATH)
got="$(LD_LIBRARY_PATH="$(dirname "$corelib")" "$vpy" -c "$check" "$work/venv" "$version")" ||
  fail "import with the library on LD_LIBRARY_PATH"
[ "$got" = liborvo_bible.so.1 ] || fail "opened $got, not the system path's"

# nowhere: importing works, the first call names all three places
if ! ldconfig -p 2>/dev/null | grep -q 'liborvo_bible\.so\.1 '; then
  "$vpy" -c 'import orvo_bible' || fail "import without a library"
  msg="$("$vpy" -c 'import orvo_bible as ob; ob.load("kjv")' 2>&1)" && fail "load without a library succeeded"
  for want in "LibraryNotFound" "next to the package: not in $pkgdir" "ORVO_BIBLE_LIBRARY: not set" \
              "system library path: "; do
    case "$msg" in *"$want"*) ;; *) fail "the error does not say '$want': $msg" ;; esac
  done
fi

# ---- cmake --install: the package in PREFIX's site folder finds the library
# in PREFIX's lib folder with nothing set.
"$cmake_bin" --install "$build" --prefix "$work/prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
init="$(find "$work/prefix" -path '*-packages/orvo_bible/__init__.py' | head -n1)"
[ -n "$init" ] || fail "cmake --install did not install the package"
site="$(dirname "$(dirname "$init")")"
[ -f "$site/orvo_bible/py.typed" ] || fail "py.typed not installed"
got="$(PYTHONPATH="$site" "$py" -c "$check" "$work/prefix" "$version")" || fail "import of the installed package"
case "$got" in "$work/prefix/"*/liborvo_bible.so.1) ;; *) fail "installed package opened $got" ;; esac
echo "venv install test: ok"
