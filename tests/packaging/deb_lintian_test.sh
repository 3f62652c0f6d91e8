#!/usr/bin/env bash
# deb_lintian_test.sh CPACK BUILD_DIR
# Builds the Debian package of BUILD_DIR with CPack into a temporary folder and fails on any
# lintian error or warning, and on any maintainer script or conffile: the package runs nothing
# when installed or removed, so `dpkg -r` leaves no state behind (a postrm keeps a removed
# package in state "rc" until it is purged). Exits 77 (skipped) without lintian.
set -euo pipefail
cpack=$1 build=$2
if ! command -v lintian >/dev/null; then
  echo "lintian is not installed (scripts/setup.sh installs it): package not checked"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/pallet-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: cpack made ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

status=0
# Tags go to standard output; standard error carries lintian's own notes (e.g. about root).
lintian --fail-on error,warning "$deb" >"$work/lintian.out" 2>"$work/lintian.err" || status=$?
if [ "$status" -ne 0 ] || [ -s "$work/lintian.out" ]; then
  echo "FAIL: lintian on $(basename "$deb") (exit $status):" >&2
  cat "$work/lintian.out" "$work/lintian.err" >&2
  exit 1
fi

control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
if [ "$control" != "control md5sums " ]; then
  echo "FAIL: the control archive holds '$control'; only control and md5sums belong there" >&2
  exit 1
fi
echo "$(basename "$deb"): lintian clean, no maintainer scripts or conffiles"
