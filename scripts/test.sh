#!/usr/bin/env bash
# Builds Miltona and runs every test through CTest. Window tests use the offscreen platform,
# so no display is needed. The server tests run against a PostgreSQL cluster that this script
# starts for the run (tests/support/pg-cluster.sh: a folder and a socket of its own under /tmp,
# no TCP) and stops when it ends, however it ends, with any cluster a test started itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen

# Every cluster of this run lives in one folder, so that all of them are stopped at the end,
# also one that a crashed test started for itself.
clusters=$(mktemp -d /tmp/miltona-pg-run.XXXXXXXX)
chmod 711 "$clusters"
export MILTONA_PG_CLUSTER_ROOT="$clusters"
stop_clusters() {
  if [ -n "$clusters" ]; then
    "$root/tests/support/pg-cluster.sh" stop-all "$clusters" || true
    rmdir "$clusters" 2>/dev/null || true
    clusters=""
  fi
}
trap stop_clusters EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
if [ -z "${MILTONA_TEST_PG:-}" ]; then
  status=0
  cluster=$("$root/tests/support/pg-cluster.sh" start) || status=$?
  if [ "$status" -eq 0 ]; then
    MILTONA_TEST_PG=$("$root/tests/support/pg-cluster.sh" conninfo "$cluster")
    export MILTONA_TEST_PG
  elif [ "$status" -eq 3 ]; then
    echo "PostgreSQL is not installed: the server tests are skipped." >&2
  else
    echo "The PostgreSQL cluster for the server tests did not start." >&2
    exit 1
  fi
fi

ctest --test-dir "${MILTONA_BUILD_DIR:-$root/build}" --output-on-failure --parallel "$(nproc)"
