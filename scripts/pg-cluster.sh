#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests and benchmarks.
#
#   scripts/pg-cluster.sh start DIR   initdb into DIR, start on a free port with its Unix socket
#                                     in DIR, print the connection URI (also written to DIR/uri)
#   scripts/pg-cluster.sh stop DIR    stop the server (fast shutdown) and remove DIR
#
# The server refuses to run as root: when run as root, the cluster belongs to the `postgres`
# system user that Debian's package creates. The superuser `postgres` logs on through the socket
# without a password (the socket lives in DIR, which only root and the cluster owner can reach);
# every other role and every TCP logon is checked with SCRAM.
set -euo pipefail

die() { echo "pg-cluster: $*" >&2; exit 1; }

bindir() {
  local d
  for d in /usr/lib/postgresql/*/bin; do
    [ -x "$d/pg_ctl" ] && { echo "$d"; return; }
  done
  command -v pg_ctl >/dev/null && { dirname "$(command -v pg_ctl)"; return; }
  die "no PostgreSQL server found (scripts/setup.sh installs it)"
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

free_port() {
  python3 - <<'EOF' 2>/dev/null || echo $((20000 + RANDOM % 20000))
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
EOF
}

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || die "usage: $0 start|stop DIR"

case "$cmd" in
start)
  bin=$(bindir)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  [ -e "$dir/data" ] && die "$dir/data already exists"
  if [ "$(id -u)" -eq 0 ]; then
    getent passwd postgres >/dev/null || die "the postgres system user is missing (install the postgresql package)"
    chown postgres: "$dir"
  fi
  chmod 0700 "$dir"
  as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
    -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; die "initdb failed"; }
  # Only the superuser logs on through the socket without a password.
  as_owner sh -c "cat > '$dir/data/pg_hba.conf'" <<'EOF'
local   all   postgres                 trust
local   all   all                      scram-sha-256
host    all   all      127.0.0.1/32    scram-sha-256
host    all   all      ::1/128         scram-sha-256
EOF
  port=""
  for _ in 1 2 3 4 5; do
    port=$(free_port)
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=60" \
        start >/dev/null 2>&1; then
      break
    fi
    port=""
  done
  [ -n "$port" ] || { tail -20 "$dir/server.log" >&2 || true; die "the server did not start"; }
  uri="postgresql://postgres@/postgres?host=$dir&port=$port"
  echo "$uri" > "$dir/uri"
  chmod 0644 "$dir/uri"
  echo "$uri"
  ;;
stop)
  [ -d "$dir" ] || exit 0
  if [ -f "$dir/data/postmaster.pid" ]; then
    bin=$(bindir)
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  die "usage: $0 start|stop DIR"
  ;;
esac
