#!/usr/bin/env bash
# Runs the programs of an installed tree as a user does, each from a fresh home: ornctl answers,
# OrnMon loads the hook library from the private library folder and both read the installation
# data of the tree. The tree's config.ini gets a marker key name, so hand it a scratch copy
# (a temporary prefix, an unpacked package).
# Usage: check-installed-tree.sh BINDIR PRIVATE_LIBDIR DATADIR
#   e.g. ROOT/usr/bin ROOT/usr/lib/x86_64-linux-gnu/orn ROOT/usr/share/orn
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 BINDIR PRIVATE_LIBDIR DATADIR" >&2; exit 2; }
bin=$(realpath "$1") lib=$(realpath "$2") data=$(realpath "$3")

work=$(mktemp -d /tmp/orn-installed-XXXXXX)
mon_pid="" xvfb_pid=""
cleanup() {
  [ -z "$mon_pid" ] || kill "$mon_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# The environment of a user with a fresh home, nothing inherited from the caller.
user_env() {
  local home=$work/$1
  mkdir -p "$home/run" && chmod 700 "$home/run"
  printf '%s\n' "PATH=/usr/bin:/bin" "HOME=$home" "XDG_RUNTIME_DIR=$home/run" "LANG=C.UTF-8"
  # A sanitizer build's options (its leak suppressions) still reach the programs.
  [ -z "${ASAN_OPTIONS:-}" ] || echo "ASAN_OPTIONS=$ASAN_OPTIONS"
  [ -z "${LSAN_OPTIONS:-}" ] || echo "LSAN_OPTIONS=$LSAN_OPTIONS"
}
run_as() {  # run_as HOME_NAME [VAR=value ...] PROGRAM ARGS...
  local name=$1; shift
  local -a vars
  mapfile -t vars < <(user_env "$name")
  env -i "${vars[@]}" "$@"
}

for f in "$bin/ornctl" "$bin/OrnMon" "$lib/libkeytap.so" "$data/config.ini"; do
  [ -e "$f" ] || fail "$f is missing"
done
[ ! -e "$bin/libkeytap.so" ] || fail "libkeytap.so lies beside the programs, so the private folder goes untested"

marker=OrnInstalledTreeCheck
sed -i "s/^ProfileRegFolder=.*/ProfileRegFolder=$marker/" "$data/config.ini"
grep -qx "ProfileRegFolder=$marker" "$data/config.ini" || fail "config.ini has no ProfileRegFolder line"

# ornctl
run_as cli "$bin/ornctl" --help >"$work/help.out" || fail "ornctl --help failed"
grep -q '^usage: ornctl COMMAND' "$work/help.out" || fail "ornctl --help printed: $(cat "$work/help.out")"
pass "ornctl --help"
run_as cli "$bin/ornctl" show 1 >"$work/show.out" 2>&1 || fail "ornctl show 1: $(cat "$work/show.out")"
grep -q '^Profile1' "$work/show.out" || fail "ornctl show 1 printed: $(cat "$work/show.out")"
run_as cli "$bin/ornctl" reg list >"$work/reg.out" || fail "ornctl reg list failed"
grep -qF "software\\$marker" "$work/reg.out" || fail "ornctl did not read $data/config.ini: $(cat "$work/reg.out")"
pass "ornctl show 1 (installation data of the tree)"

# OrnMon on an X server of its own: the hook library captures only where one answers.
# -displayfd picks a free display number and reports it.
coproc XVFB { exec Xvfb -displayfd 1 -nolisten tcp -screen 0 640x480x24 2>/dev/null; }
xvfb_pid=$XVFB_PID
read -r -t 30 display <&"${XVFB[0]}" || fail "Xvfb did not start"

mapfile -t vars < <(user_env mon)
env -i "${vars[@]}" DISPLAY=":$display" QT_QPA_PLATFORM=offscreen "$bin/OrnMon" 2>"$work/OrnMon.err" &
mon_pid=$!
# The window holds the library from its creation on; give a slow machine time to get there.
loaded=""
for _ in $(seq 300); do
  if grep -qF "$lib/libkeytap.so" "/proc/$mon_pid/maps" 2>/dev/null; then loaded=yes; break; fi
  kill -0 "$mon_pid" 2>/dev/null || break
  ! grep -q "can not be found" "$work/OrnMon.err" || break
  sleep 0.1
done
[ -n "$loaded" ] || fail "OrnMon did not load $lib/libkeytap.so: $(cat "$work/OrnMon.err")"
kill -TERM "$mon_pid"
status=0
wait "$mon_pid" || status=$?
mon_pid=""
[ "$status" -eq 0 ] || fail "OrnMon ended with status $status: $(cat "$work/OrnMon.err")"
! grep -q "can not be found" "$work/OrnMon.err" || fail "OrnMon: $(cat "$work/OrnMon.err")"
run_as mon "$bin/ornctl" reg list >"$work/reg-mon.out" || fail "ornctl reg list failed"
grep -qF "software\\$marker" "$work/reg-mon.out" || fail "OrnMon did not read $data/config.ini"
pass "OrnMon loaded $lib/libkeytap.so and read the installation data"
