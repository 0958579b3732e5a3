#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing.
#   scripts/deps.sh [--server] [--bench] [--test] [--redmine] [--package]
set -euo pipefail

packages=(build-essential cmake pkg-config g++ qt6-base-dev firebird-dev libfbclient2
          firebird3.0-server-core firebird3.0-utils libgtest-dev libgmock-dev libcurl4-openssl-dev
          libasound2-dev binutils procps libxlsxwriter-dev libzint-dev poppler-utils unzip
          python3-aiosmtpd openssl xdg-utils)
for arg in "$@"; do
  case "$arg" in
    --server) packages+=(firebird3.0-server) ;;
    --bench) packages+=(libbenchmark-dev) ;;
    # The stop-by-signal test drives the real program on a virtual X display.
    --test) packages+=(xvfb xdotool) ;;
    # The Debian package's build, its check and the installed program's screenshot (scripts/pacote.sh).
    --package) packages+=(dpkg-dev lintian imagemagick) ;;
    # The ticket tests' tracker (scripts/test-redmine.sh).
    --redmine) packages+=(redmine redmine-sqlite ruby-webrick curl) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
# The server package would start a service of its own; the tests start theirs.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
