#!/usr/bin/env bash
# staged_install_test.sh CMAKE BUILD_DIR VERSION CHECK_EXPORTS NM OBJDUMP SONAME
# The installed tree on its own: `cmake --install` into a staging folder, then the programs run
# through the links in bin/ (a plant, the host's version, a batch PDF) with the libraries of the
# private folder, the module exports only its C entry points, and the files an administrator
# reads (manual pages, changelog, copyright, desktop entry) agree with the programs installed.
set -euo pipefail
cmake=$1 build=$2 version=$3 check_exports=$4 nm=$5 objdump=$6 soname=$7

work=$(mktemp -d "${TMPDIR:-/tmp}/pallet-stage.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

stage=$work/usr
"$cmake" --install "$build" --prefix "$stage" --component runtime >"$work/install.log" ||
  { cat "$work/install.log" >&2; exit 1; }
host=$stage/bin/palletreport_host
plantdb=$stage/bin/plantdb
private=$(dirname "$(readlink -f "$host")")
case $private in
  "$stage"/lib/*) ;;
  *) echo "FAIL: $host leads to $private, outside the staged lib folder" >&2; exit 1 ;;
esac
[ "$(dirname "$(readlink -f "$plantdb")")" = "$private" ] || fail "plantdb is not beside the host"

# Each program and library finds its own kind in its folder and nowhere else (a build path left
# in RUNPATH would let the installed programs run on the build tree's libraries); each library
# it takes from the system is named in the copyright file.
copyright=$stage/share/doc/palletreport/copyright
[ -f "$copyright" ] || fail "no copyright file"
for elf in "$private"/*; do
  [ ! -L "$elf" ] && [ "$(head -c4 "$elf" | tail -c3)" = ELF ] || continue
  name=$(basename "$elf")
  runpath=$("$objdump" -p "$elf" | awk '$1 == "RUNPATH" || $1 == "RPATH" { print $2 }')
  [ "$runpath" = '$ORIGIN' ] || fail "$name: RUNPATH '$runpath', expected \$ORIGIN only"
  for lib in $("$objdump" -p "$elf" | awk '$1 == "NEEDED" { print $2 }'); do
    # The loader is glibc's; the sanitizers' run-time libraries are in sanitizer builds only.
    case $lib in ld-linux* | libasan.* | libubsan.* | liblsan.* | libtsan.*) continue ;; esac
    [ -e "$private/$lib" ] && continue
    grep -qF "$lib" "$copyright" || fail "$name links $lib, which the copyright file does not name"
  done
done

export PALLETREPORT_CONFIG=$work/palletreport.ini
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
"$plantdb" create "$work/plant.db" --pallets 50 >"$work/create.log" 2>&1 ||
  { cat "$work/create.log" >&2; fail "plantdb create failed"; }

got=$("$host" --version 2>/dev/null) || fail "palletreport_host --version failed"
[ "$got" = "palletreport-host $version" ] || fail "host --version printed '$got'"
got=$("$plantdb" --version) || fail "plantdb --version failed"
[ "$got" = "plantdb $version" ] || fail "plantdb --version printed '$got'"

if "$host" --db "$work/plant.db" --pdf "$work/pallets.pdf" >"$work/batch.log" 2>&1; then
  grep -qF "Module loaded from $private/libpalletreport.so" "$work/batch.log" ||
    { cat "$work/batch.log" >&2; fail "the host did not load the staged module"; }
  info=$(pdfinfo "$work/pallets.pdf") || fail "the batch PDF does not open"
  grep -q '^Title: *Relação Geral de Pallets$' <<<"$info" || fail "batch PDF title: $info"
  pages=$(awk '/^Pages:/ { print $2 }' <<<"$info")
  [ "${pages:-0}" -ge 1 ] || fail "batch PDF has no pages"
else
  cat "$work/batch.log" >&2
  fail "the batch PDF failed"
fi

"$cmake" -DLIBRARY="$private/libpalletreport.so" -DNM="$nm" -DOBJDUMP="$objdump" \
  -DSONAME="$soname" -P "$check_exports" || fail "the staged module's exports"

# The newest changelog entry is this version's.
newest=$(gzip -dc "$stage/share/doc/palletreport/changelog.gz" | head -1)
[[ $newest == "palletreport ($version) "* ]] || fail "the changelog starts with '$newest'"

# Each option the programs' --help lists, and each plantdb command, is in its manual page.
manual_text() {  # the page's text with the roff escapes for dashes and fonts taken out
  gzip -dc "$stage/share/man/man1/$1.1.gz" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g'
}
documents() {  # documents PAGE WORD: WORD stands alone (not inside a longer option) in PAGE
  grep -qE -- "(^|[^a-z-])$2([^a-z-]|\$)" <<<"$(manual_text "$1")"
}
for option in $("$host" --help 2>/dev/null | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  documents palletreport_host "$option" || fail "palletreport_host(1) lacks $option"
done
for option in $("$plantdb" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  documents plantdb "$option" || fail "plantdb(1) lacks $option"
done
for command in $("$plantdb" --help | awk '$1 == "plantdb" && $2 ~ /^[a-z]/ { print $2 }'); do
  documents plantdb "plantdb $command" || fail "plantdb(1) lacks the command $command"
done

# The desktop entry starts a program that is installed, and passes desktop-file-validate.
entry=$stage/share/applications/palletreport-host.desktop
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$stage/bin/$program" ] || fail "the desktop entry runs '$program', which is not in bin/"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate"
else
  echo "desktop-file-validate is not installed (scripts/setup.sh installs it): entry not validated"
fi

[ "$failures" -eq 0 ] || exit 1
echo "staged install in $stage: programs, batch PDF, exports, changelog, manual pages, desktop entry"
