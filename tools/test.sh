#!/usr/bin/env bash
# Installs what the tests need, builds the test build (with AddressSanitizer and
# UndefinedBehaviorSanitizer), starts a throwaway PostgreSQL server on 127.0.0.1, runs every
# test with ctest and stops the server again. Exits non-zero when any test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VP_TEST_BUILD_DIR:-$root/build-test}
bash "$root/tools/install-packages.sh" "$root/deps/run-packages.txt" "$root/deps/test-packages.txt"

# Every tracked source file is in the house's format.
git -C "$root" ls-files -z '*.cpp' '*.h' | (cd "$root" && xargs -0 clang-format --dry-run --Werror)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVP_SANITIZE=ON -DVP_BUILD_TESTS=ON -DVP_BUILD_BENCH=ON >/dev/null
cmake --build "$build"

pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
pgdir=$(mktemp -d /tmp/vp-pg.XXXXXX)
chown postgres "$pgdir"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
as_pg() { runuser -u postgres -- "$@"; }
stop_pg() {
    as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$pgdir"
}
trap stop_pg EXIT
as_pg "$pgbin/initdb" -D "$pgdir/data" --auth=trust -U postgres -E UTF8 --locale=C.UTF-8 >/dev/null
as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" -w \
    -o "-p $port -h 127.0.0.1 -k $pgdir -c fsync=off -c max_connections=300" start >/dev/null
as_pg "$pgbin/createdb" -h 127.0.0.1 -p "$port" -U postgres virodora_test
export VP_TEST_PG="host=127.0.0.1 port=$port dbname=virodora_test user=postgres"
export VP_VALIDATION_DIR="$root/../shared/validation"

status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=$?
exit $status
