#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, only when missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config ccache
      qt6-base-dev libgl-dev libsqlite3-dev libxlsxwriter-dev
      libgtest-dev libgmock-dev libbenchmark-dev libgmp-dev libmpfr-dev libssl-dev
      tcl8.6-dev  # the regular expressions of the embedded backend (Tcl's engine, the server's)
      fonts-liberation poppler-utils unzip qt6-translations-l10n
      xvfb xauth xdotool imagemagick  # the x11 tests and screenshots of the windows (README)
      clang libclang-rt-14-dev  # libFuzzer and the sanitizers of scripts/fuzz.sh
      clang-format  # scripts/check-format.sh
      lintian desktop-file-utils  # the packaging tests (tests/packaging)
      postgresql postgresql-15-orafce libpq-dev)  # the server backend and its tests
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
