#!/bin/bash
# usage: help-without-display.sh VERSION PROGRAM...
# Each program, started without any display or session, prints its usage for --help and its
# version for --version, exits 0 and writes nothing on stderr.
set -u
version=$1
shift
failed=0
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for program in "$@"; do
    name=$(basename "$program")
    for option in --help --version; do
        out=$(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home" "$program" "$option" 2>"$home/err")
        status=$?
        case $option in
            --help) want="usage: $name" ;;
            --version) want="$name $version" ;;
        esac
        if [[ $status -ne 0 || ${out%%$'\n'*} != "$want"* || -s $home/err ]]; then
            echo "FAIL: $name $option: exit $status, printed \"${out%%$'\n'*}\", stderr: $(head -c 300 "$home/err")"
            failed=1
        else
            echo "ok: $name $option"
        fi
    done
done
exit $failed
