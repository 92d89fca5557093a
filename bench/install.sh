# shellcheck shell=bash
# Sourced by the benchmark scripts: bench_install PACKAGE... installs the
# Debian packages named (the peers a benchmark compares with, its measuring
# tools) with apt, as root or through sudo, waiting while another process
# holds apt. Nothing when called with no names.
bench_install() {
  (($#)) || return 0
  echo "installing $*" >&2
  local sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  for _ in $(seq 1 30); do
    if $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null; then
      return 0
    fi
    sleep 10
  done
  return 1
}
