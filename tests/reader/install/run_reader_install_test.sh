#!/usr/bin/env bash
# Installs a build tree into a fresh temporary prefix and checks what a user
# of the installed reader meets: its files and links beside the core's, a C
# program built through pkg-config and one through find_package(orvo_bible)
# with the target orvo_bible::reader.
#
# usage: run_reader_install_test.sh BUILD_DIR [CMAKE] [C_COMPILER]
set -euo pipefail

build="${1:?usage: $0 BUILD_DIR [CMAKE] [C_COMPILER]}"
cmake_bin="${2:-cmake}"
cc_bin="${3:-cc}"
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/orvo_reader_install.XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "reader install test: $*" >&2; exit 1; }
unset LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH orvo_bible_DIR || true

"$cmake_bin" --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

# The version the installed header spells names the library's files and
# its SONAME (the major number), and is the pkg-config file's.
[ -f "$prefix/include/orvo_bible_reader.h" ] || fail "orvo_bible_reader.h not installed"
# The notices of the data compiled into the reader, with the credit each asks.
for n in crossrefs-NOTICE.txt words-NOTICE.txt; do
  [ -f "$prefix/share/doc/orvo_bible/$n" ] || fail "$n not installed"
done
grep -q "Original work of the Open Scriptures Hebrew Bible available at" \
  "$prefix/share/doc/orvo_bible/words-NOTICE.txt" || fail "words-NOTICE.txt lacks the OSHB's wording"
grep -q "Dodson Greek Lexicon glosses (public domain)" "$prefix/share/doc/orvo_bible/words-NOTICE.txt" ||
  fail "words-NOTICE.txt lacks the credit line"
version="$(sed -n 's/^#define ORVO_READER_VERSION_STRING "\(.*\)"$/\1/p' "$prefix/include/orvo_bible_reader.h")"
[ -n "$version" ] || fail "no ORVO_READER_VERSION_STRING in the installed orvo_bible_reader.h"
major="${version%%.*}"
core_major="$(sed -n 's/^#define ORVO_BIBLE_VERSION_MAJOR \([0-9]*\)$/\1/p' "$prefix/include/orvo_bible.h")"
[ -n "$core_major" ] || fail "no ORVO_BIBLE_VERSION_MAJOR in the installed orvo_bible.h"
lib="liborvo_bible_reader.so.$version"

libdir=""
for d in lib lib64 lib/x86_64-linux-gnu; do
  if [ -e "$prefix/$d/$lib" ]; then libdir="$prefix/$d"; break; fi
done
[ -n "$libdir" ] || fail "$lib not installed"
[ "$(readlink "$libdir/liborvo_bible_reader.so.$major")" = "$lib" ] ||
  fail "liborvo_bible_reader.so.$major does not link to $lib"
[ "$(readlink "$libdir/liborvo_bible_reader.so")" = "liborvo_bible_reader.so.$major" ] ||
  fail "liborvo_bible_reader.so does not link to liborvo_bible_reader.so.$major"
if command -v objdump >/dev/null; then
  objdump -p "$libdir/$lib" | grep -Eq "SONAME +liborvo_bible_reader\.so\.$major\$" ||
    fail "the reader's SONAME is not liborvo_bible_reader.so.$major"
  objdump -p "$libdir/$lib" | grep -Eq "NEEDED +liborvo_bible\.so\.$core_major\$" ||
    fail "the reader does not need liborvo_bible.so.$core_major"
fi
[ -f "$libdir/pkgconfig/orvo_bible_reader.pc" ] || fail "orvo_bible_reader.pc not installed"
extra="$(cd "$prefix" && find . -name '*reader_objs*' -print)"
[ -z "$extra" ] || fail "build-only files installed: $extra"

echo "== pkg-config consumer"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
[ "$(pkg-config --modversion orvo_bible_reader)" = "$version" ] ||
  fail "orvo_bible_reader.pc has version $(pkg-config --modversion orvo_bible_reader), not $version"
# shellcheck disable=SC2046
"$cc_bin" -std=c99 -pedantic -Wall -Wextra -Werror "$here/reader_consumer.c" -o "$work/pc_consumer" \
  $(pkg-config --cflags --libs orvo_bible_reader)
LD_LIBRARY_PATH="$libdir" "$work/pc_consumer" pkg-config
unset PKG_CONFIG_PATH

echo "== CMake consumer"
"$cmake_bin" -S "$here/cmake_consumer" -B "$work/cmake_consumer" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc_bin" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_BUILD_TYPE=Release >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log" >&2; fail "configuring the CMake consumer failed"; }
"$cmake_bin" --build "$work/cmake_consumer" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "building the CMake consumer failed"; }
"$work/cmake_consumer/reader_cmake_consumer" find_package

echo "reader install test: all checks passed"
