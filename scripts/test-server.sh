#!/usr/bin/env bash
# Starts a Firebird server on 127.0.0.1:3050 for the tests, with a known SYSDBA password.
# Prints the environment the tests read (GAVINET_TEST_SERVER, GAVINET_TEST_PASSWORD).
#   scripts/test-server.sh start|stop
set -euo pipefail

password="${GAVINET_TEST_PASSWORD:-plumbtree}"
security=/var/lib/firebird/3.0/system/security3.fdb
marker=/tmp/gavinet-fbtest/.password
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

listening() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

stop() {
  $sudo pkill -x fbguard 2>/dev/null || true
  $sudo pkill -x firebird 2>/dev/null || true
  for _ in $(seq 50); do listening || return 0; sleep 0.1; done
}

case "${1:-start}" in
  stop) stop; exit 0 ;;
  start) ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac

$sudo mkdir -p /tmp/gavinet-fbtest
$sudo chmod 1777 /tmp/gavinet-fbtest
if listening && [ "$($sudo cat "$marker" 2>/dev/null)" = "$password" ]; then
  exit 0
fi
stop
# The password is set in the security database directly, which needs the server down.
printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$password" |
  $sudo isql-fb -q -user SYSDBA "$security" >/dev/null
# Run as root so that it can open the database files the tests create as their own user.
$sudo /usr/sbin/fbguard -daemon -forever
for _ in $(seq 100); do
  if listening; then
    echo "$password" | $sudo tee "$marker" >/dev/null
    exit 0
  fi
  sleep 0.1
done
echo "Firebird server did not start" >&2
exit 1
