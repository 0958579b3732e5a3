#!/usr/bin/env bash
# The tests' Firebird instance leaves any other server of the machine alone: a second
# instance standing in for the shop's own server (its own folder, port and password) keeps
# running with its password while the tests' instance starts, is killed, restarts and stops,
# and the tests' instance never takes the other's port.
#   test-server-isolation.sh path/to/scripts/test-server.sh
set -euo pipefail
ctl="$1"
base="$(mktemp -d /tmp/gavinet-isolation.XXXXXX)"
other="$base/other"
ours="$base/ours"
cleanup() {
  GAVINET_TEST_SERVER_ROOT="$ours" "$ctl" stop || true
  GAVINET_TEST_SERVER_ROOT="$other" "$ctl" stop || true
  rm -rf "$base"
}
trap cleanup EXIT

answers() { # port password
  echo "connect '127.0.0.1/$1:$base/probe.fdb' user 'SYSDBA' password '$2'; select 1 from rdb\$database;" |
    isql-fb -q >/dev/null 2>&1
}

GAVINET_TEST_SERVER_ROOT="$other" GAVINET_TEST_PASSWORD=outrasenha GAVINET_TEST_SERVER_PORT=44150 "$ctl" start >/dev/null
other_port="$(cat "$other/port")"
other_pid="$(cat "$other/server.pid")"
echo "create database '127.0.0.1/$other_port:$base/probe.fdb' user 'SYSDBA' password 'outrasenha';" | isql-fb -q

# Ours is asked for the port the other one holds: it must move on to a free one.
GAVINET_TEST_SERVER_ROOT="$ours" GAVINET_TEST_SERVER_PORT="$other_port" "$ctl" start >"$base/env"
grep -q "GAVINET_TEST_SERVER=127.0.0.1/" "$base/env"
our_port="$(cat "$ours/port")"
[ "$our_port" != "$other_port" ] || { echo "the tests' instance took the other server's port" >&2; exit 1; }
GAVINET_TEST_SERVER_ROOT="$ours" "$ctl" kill
GAVINET_TEST_SERVER_ROOT="$ours" "$ctl" start >/dev/null
[ "$(cat "$ours/port")" = "$our_port" ] || { echo "the restart moved to another port" >&2; exit 1; }
GAVINET_TEST_SERVER_ROOT="$ours" "$ctl" stop

kill -0 "$other_pid" || { echo "the other server was stopped" >&2; exit 1; }
answers "$other_port" outrasenha || { echo "the other server no longer takes its own password" >&2; exit 1; }
if answers "$other_port" plumbtree; then echo "the other server took the tests' password" >&2; exit 1; fi
echo "other server on $other_port untouched; tests' instance used $our_port"
