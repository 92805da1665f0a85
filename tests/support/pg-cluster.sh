#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the server tests: a folder of its own under /tmp (or
# under MILTONA_PG_CLUSTER_ROOT), a Unix socket in that folder, no TCP at all, trust authentication for this cluster only, a port that
# nothing else uses. It never touches a cluster it did not make.
#
#   pg-cluster.sh start          makes and starts a new cluster; prints its folder
#   pg-cluster.sh conninfo DIR   prints the connection string of the cluster in DIR
#   pg-cluster.sh halt DIR       stops the server at once (pg_ctl -m immediate), keeps the files
#   pg-cluster.sh resume DIR     starts the server of DIR again after a halt
#   pg-cluster.sh stop DIR       halts the server and removes DIR
#   pg-cluster.sh stop-all ROOT  stops and removes every cluster this script made in ROOT
#
# Exit status 3 from start: the PostgreSQL programs (initdb, pg_ctl) are not installed.
# initdb and the server refuse to run as root, so as root they run as the "postgres" user that
# Debian's package creates, on a folder that user owns.
set -euo pipefail

marker=miltona-pg-cluster

bin_dir() {
  local dir
  if command -v pg_config >/dev/null 2>&1; then
    dir=$(pg_config --bindir 2>/dev/null || true)
    if [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ]; then
      echo "$dir"
      return 0
    fi
  fi
  for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ]; then
      echo "$dir"
      return 0
    fi
  done
  if command -v initdb >/dev/null 2>&1 && command -v pg_ctl >/dev/null 2>&1; then
    dirname "$(command -v initdb)"
    return 0
  fi
  return 1
}

# Runs a PostgreSQL program as the cluster's owner.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Only a folder this script made is ever stopped or removed.
check_ours() {
  local dir=$1
  if [ -z "$dir" ] || [ ! -f "$dir/$marker" ] || [ -L "$dir" ]; then
    echo "pg-cluster.sh: $dir is not a cluster made by this script" >&2
    exit 2
  fi
}

# A port that no server on this machine listens on (TCP or a socket of the same number in
# the default folder); the socket lives in our own folder anyway.
free_port() {
  local port tries=0
  while [ $tries -lt 200 ]; do
    port=$((20000 + RANDOM % 40000))
    tries=$((tries + 1))
    [ -e "/tmp/.s.PGSQL.$port" ] && continue
    [ -e "/var/run/postgresql/.s.PGSQL.$port" ] && continue
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      continue
    fi
    echo "$port"
    return 0
  done
  echo "pg-cluster.sh: no free port found" >&2
  return 1
}

start_server() {
  local dir=$1 bin port
  bin=$(cat "$dir/bin")
  port=$(cat "$dir/port")
  if ! as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-k $dir/socket -p $port -c listen_addresses= -c fsync=off -c full_page_writes=off -c max_connections=60" \
    start >/dev/null; then
    echo "pg-cluster.sh: the server did not start; its log:" >&2
    cat "$dir/server.log" >&2 || true
    return 1
  fi
}

halt_server() {
  local dir=$1 bin
  bin=$(cat "$dir/bin")
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 60 stop >/dev/null 2>&1 || true
  fi
}

command=${1:-}
case "$command" in
start)
  if ! bin=$(bin_dir); then
    echo "pg-cluster.sh: the PostgreSQL programs initdb and pg_ctl are not installed (Debian: postgresql)" >&2
    exit 3
  fi
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "pg-cluster.sh: running as root needs the user postgres to run the server as" >&2
    exit 1
  fi
  # MILTONA_PG_CLUSTER_ROOT: a folder that holds every cluster of one test run, so that the run
  # can stop them all at its end, also those of a test that crashed.
  parent=${MILTONA_PG_CLUSTER_ROOT:-/tmp}
  dir=$(mktemp -d "$parent/miltona-pg.XXXXXXXX")
  touch "$dir/$marker"
  echo "$bin" >"$dir/bin"
  mkdir -m 700 "$dir/socket" "$dir/data"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir/socket" "$dir/data"
    chmod 711 "$dir"
    # The server writes its log here.
    touch "$dir/server.log"
    chown postgres: "$dir/server.log"
  fi
  if ! as_owner "$bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C --no-sync \
    >"$dir/initdb.log" 2>&1; then
    echo "pg-cluster.sh: initdb failed:" >&2
    cat "$dir/initdb.log" >&2
    rm -rf "$dir"
    exit 1
  fi
  free_port >"$dir/port"
  if ! start_server "$dir"; then
    rm -rf "$dir"
    exit 1
  fi
  echo "host=$dir/socket port=$(cat "$dir/port") user=postgres dbname=postgres" >"$dir/conninfo"
  echo "$dir"
  ;;
conninfo)
  check_ours "${2:-}"
  cat "$2/conninfo"
  ;;
halt)
  check_ours "${2:-}"
  halt_server "$2"
  ;;
resume)
  check_ours "${2:-}"
  start_server "$2"
  ;;
stop)
  check_ours "${2:-}"
  halt_server "$2"
  rm -rf "$2"
  ;;
stop-all)
  root_dir=${2:-}
  if [ -z "$root_dir" ] || [ ! -d "$root_dir" ]; then
    echo "pg-cluster.sh: no folder $root_dir" >&2
    exit 2
  fi
  for dir in "$root_dir"/miltona-pg.*; do
    if [ -f "$dir/$marker" ] && [ ! -L "$dir" ]; then
      halt_server "$dir"
      rm -rf "$dir"
    fi
  done
  ;;
*)
  echo "usage: pg-cluster.sh start | conninfo DIR | halt DIR | resume DIR | stop DIR | stop-all ROOT" >&2
  exit 2
  ;;
esac
