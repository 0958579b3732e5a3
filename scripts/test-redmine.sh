#!/usr/bin/env bash
# A private Redmine for the ticket tests, on 127.0.0.1 and a free port.
#   eval "$(scripts/test-redmine.sh start)"   # prints the export lines the tests read
#   scripts/test-redmine.sh stop [run-folder] # default: $GAVINET_TEST_REDMINE_RUN
# Debian's redmine (installed by scripts/deps.sh --redmine) is copied once into a cache
# folder, so the system installation and its database are never touched: the copy gets its
# own Gemfile.local (webrick), configuration (no mail), instance folder and database. The
# migrated and seeded database is kept as a template; every start works on a fresh copy.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache="${GAVINET_REDMINE_CACHE:-/tmp/gavinet-redmine-cache}"
system_root=/usr/share/redmine

copy_tree() {
    local version
    # The suffix names this script's changes to the copy, so an older cache is made again.
    version="$(dpkg-query -W -f='${Version}' redmine)+serial"
    if [ -f "$cache/redmine/.gavinet-version" ] && [ "$(cat "$cache/redmine/.gavinet-version")" = "$version" ] &&
       [ -f "$cache/template.sqlite3" ]; then
        return
    fi
    rm -rf "$cache/redmine" "$cache/template.sqlite3" "$cache/template.sqlite3.tmp" "$cache/template-run"
    mkdir -p "$cache"
    cp -a "$system_root" "$cache/redmine"
    local r="$cache/redmine"
    # Private copies of what the Debian tree links to system folders.
    rm -f "$r/Gemfile.lock" "$r/instances" "$r/config/database.yml"
    cp /var/lib/redmine/Gemfile.lock "$r/Gemfile.lock"
    mkdir -p "$r/instances"
    echo "gem 'webrick'" > "$r/Gemfile.local"
    cat > "$r/config/configuration.yml" <<'YML'
production:
  email_delivery:
    delivery_method: :test
YML
    # One request at a time: tests run in parallel, and SQLite refuses a second writer
    # ("database is locked", a 500 to the client) where a server database would queue it.
    cat > "$r/config/additional_environment.rb" <<'RB'
config.middleware.insert_before 0, Rack::Lock
RB
    # The template instance: migrated and seeded once.
    make_instance "$cache/template-run" "$cache/template.sqlite3.tmp"
    (cd "$r" && REDMINE_INSTANCE=gavinet-template RAILS_ENV=production ruby bin/rake db:migrate >/dev/null &&
        REDMINE_INSTANCE=gavinet-template RAILS_ENV=production ruby bin/rails runner "$here/redmine/seed.rb") \
        > "$cache/template-run/setup.log" 2>&1 || { cat "$cache/template-run/setup.log" >&2; exit 1; }
    mv "$cache/template.sqlite3.tmp" "$cache/template.sqlite3"
    rm -rf "$r/instances/gavinet-template" "$cache/template-run"
    echo "$version" > "$r/.gavinet-version"
}

# Instance folder $run (database at $db) linked as instances/<name of $run>.
make_instance() {
    local run="$1" db="$2" name
    name="$(basename "$run")"
    [ "$name" = template-run ] && name=gavinet-template
    mkdir -p "$run/config" "$run/files" "$run/log" "$run/tmp" "$run/public"
    cat > "$run/config/database.yml" <<YML
production:
  adapter: sqlite3
  database: $db
  timeout: 10000
YML
    head -c 48 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$run/config/secret_key.txt"
    ln -sfn "$run" "$cache/redmine/instances/$name"
}

start() {
    if [ ! -d "$system_root" ] || ! command -v ruby >/dev/null; then
        echo "redmine is not installed (scripts/deps.sh --redmine)" >&2
        exit 1
    fi
    (
        flock 9
        copy_tree
    ) 9>"${cache}.lock"
    local run port pid
    run="$(mktemp -d "$cache/run-XXXXXX")"
    cp "$cache/template.sqlite3" "$run/redmine.sqlite3"
    make_instance "$run" "$run/redmine.sqlite3"
    port="$(ruby -rsocket -e 's = TCPServer.new("127.0.0.1", 0); puts s.addr[1]; s.close')"
    (cd "$cache/redmine" && REDMINE_INSTANCE="$(basename "$run")" RAILS_ENV=production \
        exec ruby bin/rails server -u webrick -b 127.0.0.1 -p "$port" -e production -P "$run/server.pid") \
        >"$run/server.log" 2>&1 &
    pid=$!
    echo "$pid" > "$run/pid"
    for _ in $(seq 1 240); do
        if curl -fsS -o /dev/null "http://127.0.0.1:$port/projects.json" 2>/dev/null; then
            echo "export GAVINET_TEST_REDMINE=http://127.0.0.1:$port"
            echo "export GAVINET_TEST_REDMINE_RUN=$run"
            return
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            cat "$run/server.log" >&2
            exit 1
        fi
        sleep 0.5
    done
    echo "Redmine did not answer on port $port" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
}

stop() {
    local run="${1:-${GAVINET_TEST_REDMINE_RUN:-}}"
    [ -n "$run" ] && [ -f "$run/pid" ] || { echo "no Redmine run to stop" >&2; exit 1; }
    local pid
    pid="$(cat "$run/pid")"
    if kill "$pid" 2>/dev/null; then
        for _ in $(seq 1 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$cache/redmine/instances/$(basename "$run")"
    rm -rf "$run"
}

case "${1:-}" in
    start) start ;;
    stop) stop "${2:-}" ;;
    *) echo "usage: $0 start|stop [run-folder]" >&2; exit 2 ;;
esac
