#!/usr/bin/env bash
# Checks the tracked C and C++ sources against .clang-format and exits 1,
# naming the files, when any of them would change; 0 when none would.
#   scripts/format-check.sh [--diff] [FILE...]
#   scripts/format-check.sh --apply [FILE...]   (what scripts/format.sh runs)
# --diff also prints what would change. With FILEs only those are looked at
# (CI can pass the files a change touches); otherwise every tracked source.
# CLANG_FORMAT names the program (default clang-format-14, else clang-format):
# the layout is defined for clang-format 14, and other versions may lay out
# some lines differently.
# FORMAT_EXCLUDE is an extended regular expression of paths left alone
# (generated or third-party sources; none are tracked today).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=check
case "${1:-}" in
  --diff) mode=diff; shift ;;
  --apply) mode=apply; shift ;;
  -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac

if [ -z "${CLANG_FORMAT:-}" ]; then
  if command -v clang-format-14 >/dev/null 2>&1; then CLANG_FORMAT=clang-format-14; else CLANG_FORMAT=clang-format; fi
fi
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
  echo "format-check: $CLANG_FORMAT not found (Debian: apt-get install clang-format-14)" >&2
  exit 2
fi
version=$("$CLANG_FORMAT" --version | sed -n 's/.*version \([0-9][0-9]*\)\..*/\1/p')
if [ "$version" != 14 ]; then
  echo "format-check: warning: $CLANG_FORMAT is version ${version:-unknown}; the layout is defined for 14" >&2
fi

exclude="${FORMAT_EXCLUDE:-}"
files=()
if [ $# -gt 0 ]; then
  candidates=("$@")
else
  mapfile -d '' candidates < <(git ls-files -z -- '*.c' '*.h' '*.cc' '*.cpp' '*.cxx' '*.hh' '*.hpp')
fi
for f in "${candidates[@]}"; do
  [ -f "$f" ] || continue                       # tracked but deleted in the work tree
  if [ -n "$exclude" ] && [[ "$f" =~ $exclude ]]; then continue; fi
  files+=("$f")
done
[ ${#files[@]} -gt 0 ] || exit 0

if [ "$mode" = apply ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$CLANG_FORMAT" --style=file -i
  exit 0
fi

changed=()
for f in "${files[@]}"; do
  if ! "$CLANG_FORMAT" --style=file "$f" | cmp -s - "$f"; then
    changed+=("$f")
    if [ "$mode" = diff ]; then
      "$CLANG_FORMAT" --style=file "$f" | diff -u --label "a/$f" --label "b/$f" "$f" - || true
    fi
  fi
done

if [ ${#changed[@]} -gt 0 ]; then
  echo "format-check: ${#changed[@]} of ${#files[@]} file(s) not formatted (scripts/format.sh fixes them):" >&2
  printf '  %s\n' "${changed[@]}" >&2
  exit 1
fi
echo "format-check: ${#files[@]} file(s) formatted"
