#!/usr/bin/env bash
# Builds what the demo runs (the host, the module and plantdb; not the tests or benchmarks),
# creates the demo plant database if it is missing, and runs the demo host on it: a window when
# there is a display; otherwise the general pallet list is written without a window to
# demo/relacao-geral-pallets.pdf (and its rows to demo/relacao-geral-pallets.xlsx).
# Extra arguments go to the host (see `palletreport_host --help`).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
if [ ! -f "$build/build.ninja" ]; then
  # About 120 compilations of 7 s of processor time each, measured on this project's machine.
  echo "First build of the host, the module and plantdb: about 8 minutes on two idle cores" \
       "(later runs rebuild only what changed)."
fi
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j"$(nproc)" --target palletreport_host palletreport plantdb_cli

bin=$build/bin
own_db=$root/demo/plant.db
db=${PALLETREPORT_DEMO_DB:-$own_db}
mkdir -p "$(dirname "$db")"
create_plant() { "$bin/plantdb" create "$db" --pallets "${DEMO_PALLETS:-2000}" "$@"; }
if [ ! -f "$db" ]; then
  create_plant
fi

sample="select count(*) pallets, sum(decode(id_endereco_almoxarifado, null, 1, 0)) sem_endereco from draxo_pcp.pallet"
echo "Sample statement on $db:"
if ! result=$("$bin/plantdb" sql "$db" "$sample" 2>&1); then
  if [[ $result != *ORA-01017* ]]; then
    echo "$result" >&2
    exit 1
  fi
  # The logon settings were made again (or changed) after the plant was created: its users
  # have other passwords now.
  if [ "$db" != "$own_db" ]; then
    echo "$result" >&2
    echo "$db was created with other logon settings; to create it again with the current ones:" \
         "$bin/plantdb create $db --force" >&2
    exit 1
  fi
  echo "The demo plant no longer matches the logon settings (logon refused, ORA-01017):" \
       "creating it again."
  create_plant --force
  result=$("$bin/plantdb" sql "$db" "$sample")
fi
echo "$result"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
  out=$(dirname "$db")
  "$bin/palletreport_host" --db "$db" --pdf "$out/relacao-geral-pallets.pdf" --xlsx "$out/relacao-geral-pallets.xlsx"
  echo "No display: the report is in $out/relacao-geral-pallets.pdf (open it with any PDF viewer)."
  exit 0
fi
exec "$bin/palletreport_host" --db "$db" "$@"
