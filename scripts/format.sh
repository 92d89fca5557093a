#!/usr/bin/env bash
# Formats the tracked C and C++ sources in place with .clang-format.
#   scripts/format.sh [FILE...]
# The same files, program (CLANG_FORMAT) and exclusions (FORMAT_EXCLUDE) as
# scripts/format-check.sh.
set -euo pipefail
exec "$(dirname "$0")/format-check.sh" --apply "$@"
