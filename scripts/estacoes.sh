#!/usr/bin/env bash
# The README's shared-server recipe ("Várias estações"), run exactly as written there: the
# commands are read from the README between its estacoes:inicio and estacoes:fim marks and
# run against the test suite's private Firebird server (scripts/test-server.sh, started when
# it is not running), for one station whose home is a scratch folder.
#
#   scripts/estacoes.sh PREFIX STATION
#
# PREFIX   an installed program: PREFIX/bin/Gavinet and gavinet-criar-banco beside
#          PREFIX/share/gavinet (cmake --install, or the package unpacked with dpkg -x)
# STATION  a scratch folder: the station's XDG folders go there, and the file `banco` there
#          names the database the recipe created (the caller removes it when done)
#
# The server's own installation (apt-get install firebird3.0-server) is the private server's.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix="$(cd "${1:?usage: scripts/estacoes.sh PREFIX STATION}" && pwd)"
station="${2:?usage: scripts/estacoes.sh PREFIX STATION}"
mkdir -p "$station"
station="$(cd "$station" && pwd)"

eval "$(scripts/test-server.sh start)"
dir="${GAVINET_TEST_SERVER_DIR:-/tmp/gavinet-fbtest}"
mkdir -p "$dir"
chmod 777 "$dir"

recipe="$(awk '/<!-- estacoes:inicio -->/{on=1; next} /<!-- estacoes:fim -->/{on=0} on && !/^```/' README.md)"
[ -n "$recipe" ] || { echo "README.md has no recipe between the estacoes marks" >&2; exit 1; }

banco="$dir/estacoes-$(id -u)-$$.fdb"
rm -f "$banco"
echo "$GAVINET_TEST_SERVER:$banco" >"$station/banco"

# The site's values, as the README asks the reader to set them.
env PATH="$prefix/bin:$PATH" HOME="$station/home" \
  XDG_CONFIG_HOME="$station/config" XDG_DATA_HOME="$station/data" \
  SERVIDOR="$GAVINET_TEST_SERVER" BANCO="$banco" \
  SENHA_SYSDBA="$GAVINET_TEST_PASSWORD" SENHA_ESTACOES="estacao-$$" \
  bash -euo pipefail -c "$recipe"
