#!/usr/bin/env bash
# Builds the benchmarks in Release with the tests off (build-rel/), starts a PostgreSQL server of
# its own with fsync on (as tools/test.sh does for the tests, but durable), runs every benchmark
# program on SQLite and PostgreSQL and stops the server again. Extra arguments go to every
# benchmark program (e.g. --benchmark_filter=Desks).
#
#   VP_BENCH_BUILD_DIR  the build folder (default build-rel)
#   VP_BENCH_PGDATA     keep the server's data in this folder between runs (default: a new
#                       temporary folder, removed at the end)
#   VP_BENCH_PGPORT     the server's port (default: a free one)
#   VP_BENCH_OUT        a folder for the JSON results (default: the build folder's bench-results)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VP_BENCH_BUILD_DIR:-$root/build-rel}
out=${VP_BENCH_OUT:-$build/bench-results}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVP_BUILD_TESTS=OFF \
    -DVP_BUILD_BENCH=ON "${launcher[@]}" >/dev/null
cmake --build "$build"

pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
as_pg() { runuser -u postgres -- "$@"; }
keep=${VP_BENCH_PGDATA:-}
if [ -n "$keep" ]; then
    pgdir=$keep
    mkdir -p "$pgdir"
else
    pgdir=$(mktemp -d /tmp/vp-pg-bench.XXXXXX)
fi
chown postgres "$pgdir"
port=${VP_BENCH_PGPORT:-$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')}
stop_pg() {
    as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -m fast stop >/dev/null 2>&1 || true
    [ -n "$keep" ] || rm -rf "$pgdir"
}
trap stop_pg EXIT
if [ ! -f "$pgdir/data/PG_VERSION" ]; then
    as_pg "$pgbin/initdb" -D "$pgdir/data" --auth=trust -U postgres -E UTF8 --locale=C.UTF-8 >/dev/null
fi
# fsync and synchronous commit stay on: every committed posting is on disk.
as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" -w \
    -o "-p $port -h 127.0.0.1 -k $pgdir -c fsync=on -c synchronous_commit=on -c max_connections=100" \
    start >/dev/null
as_pg "$pgbin/psql" -h 127.0.0.1 -p "$port" -U postgres -tAc \
    "SELECT 1 FROM pg_database WHERE datname='virodora_bench'" | grep -q 1 \
    || as_pg "$pgbin/createdb" -h 127.0.0.1 -p "$port" -U postgres virodora_bench
export VP_TEST_PG="host=127.0.0.1 port=$port dbname=virodora_bench user=postgres"
export QT_QPA_PLATFORM=offscreen

mkdir -p "$out"
status=0
for bench in "$build"/bin/bench_*; do
    name=$(basename "$bench")
    echo "== $name"
    "$bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
        --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" || status=$?
done
exit $status
