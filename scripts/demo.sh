#!/usr/bin/env bash
# Builds everything, creates the demo plant database if it is missing, and runs the demo host on
# it: a window when there is a display, otherwise the batch hand-over with a report of what it
# did. Extra arguments go to the host (see `palletreport_host --help`).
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
exec "$bin/palletreport_host" --db "$db" "$@"
