#!/usr/bin/env bash
# Builds everything, creates the demo plant database if it is missing, and runs the demo host on
# it: a window when there is a display; otherwise the general pallet list is written without a
# window to demo/relacao-geral-pallets.pdf (and its rows to demo/relacao-geral-pallets.xlsx).
# Extra arguments go to the host (see `palletreport_host --help`).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
bin=$BUILD_DIR/bin
db=${PALLETREPORT_DEMO_DB:-$root/demo/plant.db}
mkdir -p "$(dirname "$db")"
if [ ! -f "$db" ]; then
  "$bin/plantdb" create "$db" --pallets "${DEMO_PALLETS:-2000}"
fi
echo "Sample statement on $db:"
"$bin/plantdb" sql "$db" "select count(*) pallets, sum(decode(id_endereco_almoxarifado, null, 1, 0)) sem_endereco from draxo_pcp.pallet"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
  out=$(dirname "$db")
  "$bin/palletreport_host" --db "$db" --pdf "$out/relacao-geral-pallets.pdf" --xlsx "$out/relacao-geral-pallets.xlsx"
  echo "No display: the report is in $out/relacao-geral-pallets.pdf (open it with any PDF viewer)."
  exit 0
fi
exec "$bin/palletreport_host" --db "$db" "$@"
