#!/usr/bin/env bash
# A Firebird server instance of the tests' own: its own root folder (configuration, security
# database with the test password, lock folder), listening on 127.0.0.1 on a port no other
# server uses, started and stopped by its process id. Nothing outside that folder changes:
# a Firebird server already running on this machine keeps running with its own password.
#
#   scripts/test-server.sh start   starts it (or finds it running) and prints, as shell
#                                  assignments, the environment the tests read
#   scripts/test-server.sh stop    stops it
#   scripts/test-server.sh kill    kills the server process at once (the fault test's crash)
#
# GAVINET_TEST_SERVER_ROOT  the instance's folder (default /tmp/gavinet-fbserver-$UID)
# GAVINET_TEST_SERVER_PORT  first port tried (default 43050; the next 49 are probed too)
# GAVINET_TEST_PASSWORD     SYSDBA's password in the instance (default plumbtree)
set -euo pipefail

root="${GAVINET_TEST_SERVER_ROOT:-/tmp/gavinet-fbserver-$(id -u)}"
first_port="${GAVINET_TEST_SERVER_PORT:-43050}"
password="${GAVINET_TEST_PASSWORD:-plumbtree}"
dist=/usr/lib/x86_64-linux-gnu/firebird/3.0
[ -d "$dist" ] || dist="$(dirname "$(find /usr/lib -name libEngine12.so -path '*firebird/3.0/plugins*' -print -quit)")/.."
template=/var/lib/firebird/3.0/system/security3.fdb
server=/usr/sbin/firebird

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
pid_alive() { [ -f "$root/server.pid" ] && kill -0 "$(cat "$root/server.pid")" 2>/dev/null; }

print_env() {
  echo "export GAVINET_TEST_SERVER=127.0.0.1/$(cat "$root/port")"
  echo "export GAVINET_TEST_PASSWORD=$password"
  echo "export GAVINET_TEST_SERVER_ROOT=$root"
  echo "export GAVINET_TEST_SERVER_CTL=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
}

stop_server() {
  local signal="$1"
  pid_alive || { rm -f "$root/server.pid"; return 0; }
  local pid
  pid="$(cat "$root/server.pid")"
  kill "-$signal" "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
  rm -f "$root/server.pid"
}

# The instance's folder: the distribution's read-only parts linked, our own configuration.
prepare() {
  local port="$1"
  mkdir -p "$root/lock" "$root/tmp"
  for part in plugins lib UDF firebird.msg; do
    [ -e "$dist/$part" ] && ln -sfn "$dist/$part" "$root/$part"
  done
  # The character sets module is only taken from a real folder of the root.
  [ -L "$root/intl" ] && rm -f "$root/intl"
  mkdir -p "$root/intl"
  cp -L "$dist/intl/libfbintl.so" "$dist/intl/fbintl.conf" "$root/intl/"
  [ -e "$dist/plugins.conf" ] && cp -L "$dist/plugins.conf" "$root/plugins.conf"
  cat >"$root/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/security3.fdb
ServerMode = Super
UdfAccess = None
EOF
  cat >"$root/databases.conf" <<EOF
security.db = $root/security3.fdb
{
	RemoteAccess = false
}
EOF
  echo "$port" >"$root/port"
  if [ ! -f "$root/security3.fdb" ] || [ "$(cat "$root/.password" 2>/dev/null)" != "$password" ]; then
    # A fresh copy of the distribution's empty security database, then our password in it.
    cp "$template" "$root/security3.fdb"
    chmod 600 "$root/security3.fdb"
    printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$password" |
      FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" FIREBIRD_TMP="$root/tmp" \
        isql-fb -q -user SYSDBA "$root/security3.fdb" >/dev/null
    echo "$password" >"$root/.password"
  fi
}

start_server() {
  if pid_alive && [ -f "$root/port" ] && listening "$(cat "$root/port")"; then
    return 0
  fi
  stop_server TERM
  local port=""
  # Restarting after a kill keeps the port the tests already know, when it is still free.
  if [ -f "$root/port" ] && ! listening "$(cat "$root/port")"; then
    port="$(cat "$root/port")"
  else
    for p in $(seq "$first_port" $((first_port + 49))); do
      if ! listening "$p"; then port="$p"; break; fi
    done
  fi
  if [ -z "$port" ]; then
    echo "No free port from $first_port to $((first_port + 49)) for the test Firebird server;" \
         "set GAVINET_TEST_SERVER_PORT to another first port" >&2
    exit 1
  fi
  prepare "$port"
  # The client library and the server read FIREBIRD for their root folder.
  FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" FIREBIRD_TMP="$root/tmp" \
    setsid "$server" </dev/null >"$root/server.log" 2>&1 &
  echo $! >"$root/server.pid"
  for _ in $(seq 150); do
    if listening "$port"; then return 0; fi
    pid_alive || break
    sleep 0.1
  done
  echo "The test Firebird server did not start on 127.0.0.1:$port; see $root/server.log and $root/lock" >&2
  cat "$root/server.log" >&2 || true
  stop_server KILL
  exit 1
}

case "${1:-start}" in
  start) start_server; print_env ;;
  stop) stop_server TERM ;;
  kill) stop_server KILL ;;
  env) print_env ;;
  *) echo "usage: $0 start|stop|kill|env" >&2; exit 2 ;;
esac
