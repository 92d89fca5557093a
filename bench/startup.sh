#!/usr/bin/env bash
# Start-up of the tool as a whole process, beside its floor and its peer in
# the same run (hyperfine): `true` (exec and exit, the floor), `bible John
# 3:16` (Debian's one-shot KJV reader, the peer), `orvo-bible --help` (the
# start before any work), and one verse and one long chapter,
# `orvo-bible show kjv "John 3:16"` and `show kjv "Ps 119"`.
# Then what the dynamic loader did for --help: the libraries it mapped and the
# relocations it resolved by symbol.
#
#   bash bench/startup.sh [BUILD_DIR] [OTHER_TOOL]   (default: build)
#
# OTHER_TOOL, another orvo-bible (say, a build of an earlier commit), is timed
# in the same run as "before". Installs hyperfine and bible-kjv with apt when
# they are missing. A benchmark only: never run by CI or the tests.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
tool="$build/orvo-bible"
other="${2:-}"
[[ -x "$tool" ]] || { echo "startup.sh: $tool is missing; build first (make build)" >&2; exit 1; }
if [[ -n "$other" ]]; then
  other="$(cd "$(dirname "$other")" && pwd)/$(basename "$other")"
  [[ -x "$other" ]] || { echo "startup.sh: $other is not a program" >&2; exit 1; }
fi

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v bible >/dev/null || need+=(bible-kjv)
# shellcheck source=bench/install.sh
. "$here/bench/install.sh"
bench_install "${need[@]}"
true_bin="$(command -v true)"
[[ "$true_bin" == /* ]] || true_bin=/bin/true

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
# Run from an empty folder so that no program finds files of its own there.
cd "$(mktemp -d)"

cmds=(-n true "$true_bin"
      -n bible "bible 'John 3:16'"
      -n help "$tool --help"
      -n verse "$tool show kjv 'John 3:16'"
      -n ps119 "$tool show kjv 'Ps 119'")
if [[ -n "$other" ]]; then
  cmds+=(-n before_help "$other --help"
         -n before_verse "$other show kjv 'John 3:16'"
         -n before_ps119 "$other show kjv 'Ps 119'")
fi
echo "== whole processes (hyperfine -N, medians)"
# hyperfine's warnings about outliers go: the medians are what is compared.
hyperfine -N --warmup 30 --min-runs 300 --export-json "$json" "${cmds[@]}" >/dev/null 2>&1 ||
  { echo "startup.sh: hyperfine failed" >&2; exit 1; }

python3 - "$json" "$other" <<'EOF'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
ms = {k: v["median"] * 1e3 for k, v in r.items()}
names = {"true": "true", "bible": "bible John 3:16", "help": "orvo-bible --help",
         "verse": "orvo-bible show kjv \"John 3:16\"", "ps119": "orvo-bible show kjv \"Ps 119\"",
         "before_help": "before: --help", "before_verse": "before: show \"John 3:16\"",
         "before_ps119": "before: show \"Ps 119\""}
for k, label in names.items():
    if k in r:
        print(f"  {label:<34} {ms[k]:7.2f} ms  {ms[k] / ms['true']:5.2f} x true"
              f"  {ms[k] / ms['bible']:5.2f} x bible")
v = lambda x, bound: "met" if x <= bound else f"missed by {(x / bound - 1) * 100:.0f} %"
# The start-up goal, 2 ms where true took 1.2 ms, as a ratio to the floor of
# the same run.
h = ms["help"] / ms["true"]
print("goals:")
print(f"  --help <= 2 ms at true = 1.2 ms (<= 1.67 x true): {h:.2f} x  {v(h, 2 / 1.2)}")
a = ms["verse"] / ms["bible"]
print(f"  show \"John 3:16\" <= 1.0 x bible:               {a:.2f} x  {v(a, 1.0)}")
p = ms["ps119"] / ms["bible"]
print(f"  show \"Ps 119\" <= 2 x bible:                    {p:.2f} x  {v(p, 2.0)}")
if "before_help" in r:
    for k in ("help", "verse", "ps119"):
        print(f"  {names[k]:<34} now {ms[k] / ms['before_' + k]:.2f} x before"
              f" ({ms['before_' + k] - ms[k]:+.2f} ms saved)")
EOF

echo "== what the dynamic loader does for --help"
for t in "$tool" ${other:+"$other"}; do
  libs=$(LD_TRACE_LOADED_OBJECTS=1 "$t" | grep -c '=>' || true)
  stats=$(LD_DEBUG=statistics "$t" --help 2>&1 >/dev/null)
  sym=$(sed -n 's/.*final number of relocations: *//p' <<<"$stats" | tail -n1)
  rel=$(sed -n 's/.*number of relative relocations: *//p' <<<"$stats" | tail -n1)
  echo "  $t: $libs libraries, $sym relocations by symbol, $rel relative"
done
