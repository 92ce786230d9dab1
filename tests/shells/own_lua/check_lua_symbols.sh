#!/usr/bin/env bash
# Fails when a library's dynamic symbol table imports or exports a Lua or LuaSocket name, other than
# luaopen_liborx_mime_core, which the plug-ins export on purpose. Lua's names all begin with "lua"; LuaSocket's are
# read from its static libraries.
# Usage: check_lua_symbols.sh <library> <LuaSocket static library>...
set -euo pipefail

library=$1
shift
socket_names=$(mktemp)
trap 'rm -f "$socket_names"' EXIT
nm -g --defined-only "$@" | awk 'NF == 3 { print $3 }' | sort -u >"$socket_names"
if [ ! -s "$socket_names" ]; then
    echo "No LuaSocket names read from: $*" >&2
    exit 1
fi

status=0
for kind in defined undefined; do
    names=$(nm -D --"$kind"-only "$library" | awk -v list="$socket_names" '
        BEGIN { while ((getline name < list) > 0) socket[name] = 1 }
        { name = $NF; sub(/@.*/, "", name) }
        name != "luaopen_liborx_mime_core" && (name ~ /^lua/ || name in socket) { print name }')
    count=$(grep -c . <<<"$names" || true)
    echo "$kind Lua or LuaSocket names: $count"
    if [ "$count" -gt 0 ]; then
        head -20 <<<"$names"
        status=1
    fi
done
exit $status
