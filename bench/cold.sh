#!/usr/bin/env bash
# Cold-start figures: the first load of a version in a fresh process and a
# fresh thread against the decipher + inflate floor (orvo_bible_cold_bench),
# then one verse as a whole process, `orvo-bible show kjv "John 3:16"`,
# beside two other command-line scripture readers of the same verse, timed
# with hyperfine in one run.
#
#   bash bench/cold.sh [BUILD_DIR]      (default: build)
#
# Installs the peers (bible-kjv, diatheke, sword-text-kjv) and hyperfine with
# apt when they are missing. A benchmark only: never run by CI or the tests.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
tool="$build/orvo-bible"
cold="$build/bench/orvo_bible_cold_bench"
for f in "$tool" "$cold"; do
  [[ -x "$f" ]] || { echo "cold.sh: $f is missing; build first (make build)" >&2; exit 1; }
done

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v bible >/dev/null || need+=(bible-kjv)
command -v diatheke >/dev/null || need+=(diatheke)
ls /usr/share/sword/mods.d/*.conf 2>/dev/null | grep -qiv globals || need+=(sword-text-kjv)
# shellcheck source=bench/install.sh
. "$here/bench/install.sh"
bench_install "${need[@]}"

# The name of the KJV module differs between releases of the text package.
module="$(grep -lis 'kjv' /usr/share/sword/mods.d/*.conf | grep -v globals | head -n1 || true)"
[[ -n "$module" ]] || { echo "cold.sh: no KJV module for diatheke" >&2; exit 1; }
module="$(sed -n 's/^\[\(.*\)\]$/\1/p' "$module" | head -n1)"

echo "== first load, fresh process and thread, against the floor"
"$cold" --runs 21
echo

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
echo "== one verse as a whole process"
# Run from an empty folder so that no program finds files of its own there.
cd "$(mktemp -d)"
hyperfine -N --warmup 20 --min-runs 100 --export-json "$json" \
  -n orvo-bible "$tool show kjv 'John 3:16'" \
  -n bible "bible 'John 3:16'" \
  -n diatheke "diatheke -b $module -k 'John 3:16'" >/dev/null
python3 - "$json" <<'EOF'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
ms = {k: v["median"] * 1e3 for k, v in r.items()}
for k in ("orvo-bible", "bible", "diatheke"):
    print(f"  {k:<11} median {ms[k]:8.2f} ms  (mean {r[k]['mean']*1e3:.2f} ± {r[k]['stddev']*1e3:.2f})")
a, b = ms["orvo-bible"] / ms["bible"], ms["orvo-bible"] / ms["diatheke"]
v = lambda x, bound: "met" if x <= bound else f"missed by {(x / bound - 1) * 100:.0f} %"
print(f"goals:\n  orvo-bible <= 4 x bible:     {a:.2f} x  {v(a, 4)}")
print(f"  orvo-bible <= 0.1 x diatheke: {b:.3f} x  {v(b, 0.1)}")
EOF
