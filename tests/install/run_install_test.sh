#!/usr/bin/env bash
# Installs a build tree into a fresh temporary prefix and checks what a user of
# the installed library meets: the files and links in their places, a C
# program built through pkg-config, one built through find_package(orvo_bible),
# and the installed tool.
#
# usage: run_install_test.sh BUILD_DIR [CMAKE] [C_COMPILER]
set -euo pipefail

build="${1:?usage: $0 BUILD_DIR [CMAKE] [C_COMPILER]}"
cmake_bin="${2:-cmake}"
cc_bin="${3:-cc}"
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/orvo_bible_install.XXXXXX")"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
prefix="$work/prefix"

fail() { echo "install test: $*" >&2; exit 1; }

# Nothing from the environment may point the consumers at another copy.
unset LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH orvo_bible_DIR || true

echo "== cmake --install $build --prefix $prefix"
"$cmake_bin" --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

# ---- files and links
libdir=""
for d in lib lib64 lib/x86_64-linux-gnu; do
  if [ -e "$prefix/$d/liborvo_bible.so.1.0.0" ]; then libdir="$prefix/$d"; break; fi
done
[ -n "$libdir" ] || fail "liborvo_bible.so.1.0.0 not installed"
[ -f "$libdir/liborvo_bible.so.1.0.0" ] && [ ! -L "$libdir/liborvo_bible.so.1.0.0" ] ||
  fail "liborvo_bible.so.1.0.0 is not a regular file"
[ "$(readlink "$libdir/liborvo_bible.so.1")" = liborvo_bible.so.1.0.0 ] ||
  fail "liborvo_bible.so.1 does not link to liborvo_bible.so.1.0.0"
[ "$(readlink "$libdir/liborvo_bible.so")" = liborvo_bible.so.1 ] ||
  fail "liborvo_bible.so does not link to liborvo_bible.so.1"
if command -v objdump >/dev/null; then
  objdump -p "$libdir/liborvo_bible.so.1.0.0" | grep -Eq 'SONAME +liborvo_bible\.so\.1$' ||
    fail "the library's SONAME is not liborvo_bible.so.1"
fi
for f in include/orvo_bible.h bin/orvo-bible libexec/orvo-bible/orvo-bible-serve \
  share/man/man1/orvo-bible.1; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
[ -f "$libdir/pkgconfig/orvo_bible.pc" ] || fail "orvo_bible.pc not installed"
for f in orvo_bibleConfig.cmake orvo_bibleConfigVersion.cmake orvo_bibleTargets.cmake; do
  [ -f "$libdir/cmake/orvo_bible/$f" ] || fail "CMake package file $f not installed"
done
extra="$(cd "$prefix" && find . \( -name '*.a' -o -name 'orvo-bible-pack*' -o -name '*testcore*' \) -print)"
[ -z "$extra" ] || fail "build-only files installed: $extra"

# ---- consumer through pkg-config
echo "== pkg-config consumer"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
pkg-config --exists orvo_bible || fail "pkg-config does not find orvo_bible"
[ "$(pkg-config --modversion orvo_bible)" = 1.0.0 ] || fail "orvo_bible.pc has the wrong version"
# shellcheck disable=SC2046
"$cc_bin" -std=c99 -pedantic -Wall -Wextra -Werror "$here/consumer.c" -o "$work/pc_consumer" \
  $(pkg-config --cflags --libs orvo_bible)
LD_LIBRARY_PATH="$libdir" "$work/pc_consumer" pkg-config
unset PKG_CONFIG_PATH

# ---- consumer through find_package(orvo_bible)
echo "== CMake consumer"
"$cmake_bin" -S "$here/cmake_consumer" -B "$work/cmake_consumer" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc_bin" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_BUILD_TYPE=Release >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log" >&2; fail "configuring the CMake consumer failed"; }
found_dir="$(sed -n 's/^orvo_bible_DIR:PATH=//p' "$work/cmake_consumer/CMakeCache.txt")"
case "$found_dir" in
  "$prefix"/*) ;;
  *) fail "find_package found orvo_bible outside the prefix: $found_dir" ;;
esac
"$cmake_bin" --build "$work/cmake_consumer" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "building the CMake consumer failed"; }
# CMake gives the program a run path to the imported library, so no
# LD_LIBRARY_PATH is needed here.
"$work/cmake_consumer/cmake_consumer" find_package

# ---- the installed tool finds its library by its own run path
echo "== installed orvo-bible"
"$prefix/bin/orvo-bible" versions --json | grep -q '"id":"kjv"' ||
  fail "the installed orvo-bible does not list the versions"

# `serve` runs the server program from libexec, which finds the libraries by
# its own run path; the server prints its address once it listens.
echo "== installed orvo-bible serve"
"$prefix/bin/orvo-bible" serve --help | grep -q -- '--preload' ||
  fail "the installed orvo-bible serve --help does not show the server's options"
"$prefix/bin/orvo-bible" serve --port 0 --threads 1 >"$work/serve.out" 2>"$work/serve.err" &
serve_pid=$!
for _ in $(seq 100); do
  grep -q 'listening on' "$work/serve.out" && break
  kill -0 "$serve_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q 'listening on http://127\.0\.0\.1:' "$work/serve.out" ||
  { cat "$work/serve.err" >&2; kill "$serve_pid" 2>/dev/null; fail "the installed server did not start"; }
kill -TERM "$serve_pid"
wait "$serve_pid" || fail "the installed server did not stop cleanly on SIGTERM"

echo "install test: all checks passed"
