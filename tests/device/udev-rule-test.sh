#!/usr/bin/env bash
# udev itself parses the mouse's rule and evaluates it on a simulated hidraw node: a descriptor
# with the vendor collection gets the uaccess tag, one without does not.
# `udevadm test` inside a umockdev testbed prints the PROGRAM line udev runs, but udev clears a
# PROGRAM's environment, so umockdev's redirected /sys is lost to the child. The test therefore
# splits the printed command as udev does (shell-like quotes, backslashes kept), maps /sys onto
# the testbed and runs it with an empty environment; its exit status decides the tag.
# Only this rule is read: a private mount namespace hides the system's rules and udev's state.
# Usage: udev-rule-test.sh RULES_FILE UMOCKDEV_FIXTURE        (exit 77: cannot be run here)
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 RULES_FILE UMOCKDEV_FIXTURE" >&2; exit 2; }
rules=$(realpath "$1") fixture=$(realpath "$2")
for tool in udevadm umockdev-run unshare python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

if [ "${ORN_UDEV_TEST_INSIDE:-}" != 1 ]; then
  if [ "$(id -u)" = 0 ]; then ns=(unshare --mount); else ns=(unshare --mount --map-root-user); fi
  "${ns[@]}" true 2>/dev/null || { echo "SKIP: no private mount namespace here"; exit 77; }
  ORN_UDEV_TEST_INSIDE=1 exec "${ns[@]}" "$0" "$@"
fi

work=$(mktemp -d /tmp/orn-udev-XXXXXX)
made_devchar=""
cleanup() {
  if [ -n "$made_devchar" ]; then umount /dev/char; rmdir /dev/char; fi
  rm -rf "$work"
}
trap cleanup EXIT
# Fresh empty file systems over the rules folders, udev's state and the /dev/char links that
# udevadm test makes; the mounts end with the namespace.
mount -t tmpfs none /run
mkdir -p /run/udev/rules.d
cp "$rules" /run/udev/rules.d/
for d in /etc/udev/rules.d /usr/lib/udev/rules.d; do
  [ -d "$d" ] && mount -t tmpfs none "$d"
done
if [ ! -d /dev/char ]; then mkdir /dev/char; made_devchar=1; fi
mount -t tmpfs none /dev/char

fail() { echo "FAIL: $*" >&2; exit 1; }
devpath=$(sed -n 's/^P: \(.*\/hidraw\/hidraw[0-9]*\)$/\1/p' "$fixture" | head -n1)
[ -n "$devpath" ] || fail "no hidraw node in $fixture"
name=$(basename "$rules")

# Reads the output of udevadm test, reruns each PROGRAM of the rule as udev would and prints "tag"
# when all succeed (the rule's only PROGRAM guards its TAG), else "none".
cat >"$work/rerun.py" <<'PY'
import re, shlex, subprocess, sys
text = open(sys.argv[1], errors="replace").read()
testbed = re.search(r"^TESTBED=(.*)$", text, re.M).group(1)
programs = re.findall(r"^.*%s:\d+ Running PROGRAM '(.*)'$" % re.escape(sys.argv[2]), text, re.M)
if not programs:
    print("udev ran no PROGRAM of the rule", file=sys.stderr)
tagged = bool(programs)
for cmd in programs:
    # udev splits a PROGRAM like a shell does with its quotes but keeps every backslash; POSIX
    # single quotes keep them as well, and the rule quotes only with those.
    argv = [a.replace("/sys/", testbed + "/sys/") for a in shlex.split(cmd, posix=True)]
    r = subprocess.run(argv, env={}, cwd="/", stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    tagged = tagged and r.returncode == 0
    if r.stderr:
        print("%r: %s" % (argv, r.stderr.decode(errors="replace").strip()), file=sys.stderr)
print("tag" if tagged else "none")
PY

# check FIXTURE EXPECTED(tag|none)
check() {
  local fx=$1 want=$2 out=$work/udevadm.out got
  # shellcheck disable=SC2016
  got=$(umockdev-run --device "$fx" -- sh -c '
    udevadm test --action=add "/sys$1" >"$2" 2>&1 || true
    echo "TESTBED=$UMOCKDEV_DIR" >>"$2"
    python3 "$3" "$2" "$4"' _ "$devpath" "$out" "$work/rerun.py" "$name")
  grep -q "$name" "$out" || fail "udev did not read $name: $(cat "$out")"
  if grep "$name" "$out" | grep -qiE 'invalid|error parsing|unknown key|ignoring'; then
    fail "udev reports a fault in $name: $(grep "$name" "$out")"
  fi
  [ "$got" = "$want" ] || fail "$(basename "$fx"): expected $want, udev's PROGRAM gave $got"
  echo "ok: $(basename "$fx"): $want"
}

check "$fixture" tag
# The same mouse with its first usage page turned into an ordinary one (0xFF01): no collection.
sed 's/^\(H: report_descriptor=\)06A0FF/\10601FF/' "$fixture" >"$work/no-collection.umockdev"
grep -q 'report_descriptor=0601FF' "$work/no-collection.umockdev" || fail "fixture descriptor does not start with 06A0FF"
check "$work/no-collection.umockdev" none
