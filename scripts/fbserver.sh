#!/usr/bin/env bash
# Starts a private Firebird server on loopback for the server-mode tests, with
# its own configuration and security database under $1 (nothing of the
# machine's own Firebird set-up is changed). Prints the variables the tests read.
#   scripts/fbserver.sh <dir> [port]      start (idempotent)
#   scripts/fbserver.sh <dir> stop        stop
set -euo pipefail
root=$(realpath -m "$1")
port=${2:-30566}
lib=/usr/lib/x86_64-linux-gnu/firebird/3.0
pidfile="$root/firebird.pid"

if [ "$port" = stop ]; then
  [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null || true
  rm -f "$pidfile"
  exit 0
fi

mkdir -p "$root/data"
for f in firebird.msg intl plugins UDF lib plugins.conf; do
  ln -sfn "$lib/$f" "$root/$f"
done
password_file="$root/sysdba.password"
if [ ! -s "$password_file" ]; then
  head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 12 > "$password_file"
  chmod 600 "$password_file"
fi
password=$(cat "$password_file")

cat > "$root/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/security3.fdb
AuthServer = Srp
UserManager = Srp
WireCrypt = Enabled
ServerMode = Super
CONF
: > "$root/databases.conf"

if [ ! -f "$root/security3.fdb" ]; then
  cp /var/lib/firebird/3.0/system/security3.fdb "$root/security3.fdb"
  chmod 600 "$root/security3.fdb"
  printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$password" |
    FIREBIRD="$root" isql-fb -q -user SYSDBA "$root/security3.fdb" >/dev/null
fi

running=0
if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then running=1; fi
if [ $running = 0 ]; then
  # Another program may hold the port: take the next free one.
  while (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; do port=$((port + 1)); done
  sed -i "s/^RemoteServicePort = .*/RemoteServicePort = $port/" "$root/firebird.conf"
  echo "$port" > "$root/port"
  FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" setsid /usr/sbin/firebird > "$root/server.log" 2>&1 < /dev/null &
  echo $! > "$pidfile"
  for _ in $(seq 1 50); do
    (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break
    sleep 0.1
  done
fi
[ -f "$root/port" ] && port=$(cat "$root/port")
echo "KOVA_TEST_SERVER=127.0.0.1/$port"
echo "KOVA_TEST_SERVER_USER=SYSDBA"
echo "KOVA_TEST_SERVER_PASSWORD=$password"
echo "KOVA_TEST_SERVER_DIR=$root/data"
