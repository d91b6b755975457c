#!/usr/bin/env bash
# ornctl run by a user whose mouse is plugged in but whose hidraw node they may not open: the
# simulated node of a umockdev testbed with every permission taken away, ornctl run as an
# unprivileged user (root opens any node). The user is told the mouse is there and what fixes it.
# Usage: ornctl-denied-node-test.sh ORNCTL UMOCKDEV_FIXTURE        (exit 77: cannot be run here)
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 ORNCTL UMOCKDEV_FIXTURE" >&2; exit 2; }
ornctl=$(realpath "$1") fixture=$(realpath "$2")
command -v umockdev-run >/dev/null || { echo "SKIP: umockdev-run is not installed"; exit 77; }

work=$(mktemp -d /tmp/orn-denied-XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$fixture" "$work/mouse.umockdev"
as_user=()
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || { echo "SKIP: root without setpriv"; exit 77; }
  chown 65534:65534 "$work"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
node=$(sed -n 's/^E: DEVNAME=\(.*hidraw.*\)$/\1/p' "$fixture" | head -n1)

cat >"$work/run.sh" <<'SH'
set -u
cd "$HOME"
chmod 000 "$UMOCKDEV_DIR$NODE"
for cmd in apply "switch 2" devices; do
  name=${cmd%% *}
  $ORNCTL $cmd >"$name.out" 2>"$name.err"
  echo $? >"$name.rc"
done
SH
env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" \
  XDG_DOCUMENTS_DIR="$work/docs" LANG=C.UTF-8 ORNCTL="$ornctl" NODE="$node" \
  ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
  "${as_user[@]}" umockdev-run --device "$work/mouse.umockdev" -- sh "$work/run.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
expect() {  # expect NAME RC OUT_LINE|- ERR_SUBSTRING...
  local name=$1 rc=$2 out=$3; shift 3
  [ "$(cat "$work/$name.rc")" = "$rc" ] || fail "$name: exit $(cat "$work/$name.rc"), not $rc; $(cat "$work/$name.err")"
  [ "$out" = - ] || grep -qxF -- "$out" "$work/$name.out" || fail "$name printed: $(cat "$work/$name.out")"
  local s
  for s in "$@"; do grep -qF -- "$s" "$work/$name.err" || fail "$name said: $(cat "$work/$name.err")"; done
  echo "ok: ornctl $name"
}
told="The mouse is connected, but this user may not open it."
expect apply 1 - "$told" "$node: Permission denied"
expect switch 1 "Current profile: Profile2 (not written to the mouse)" "$told" "udevadm trigger"
expect devices 0 "  cannot be opened: Permission denied"
