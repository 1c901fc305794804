#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it. On a new installation it writes a
# connection file for server mode on a SQLite folder, so that the program starts at the
# database choice with nothing else installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VP_BUILD_DIR:-$root/build}
bash "$root/tools/install-packages.sh" "$root/deps/run-packages.txt"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVP_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target virodora
bin="$build/bin"
if ! ls "$bin" | grep -qix 'database.ini'; then
    printf '[Database]\r\nSQL Server 2000=1\r\n[SQL Server Params]\r\nServer Type=SQLite\r\nServer Name=DB\r\nDatabase Name=\r\n' \
        > "$bin/Database.Ini"
    chmod 600 "$bin/Database.Ini"
fi
exec "$bin/virodora" "$@"
