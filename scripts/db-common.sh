# Shared settings of the private MariaDB scripts (sourced, not run).
# The instance lives in one folder:
#   data/             the data directory
#   my.cnf            the server's only option file
#   mysqld.sock       its Unix socket (a short path under /tmp when this one is too long)
#   port              the loopback TCP port it listens on
#   root.cnf          client options for root (0600, holds the generated password)
#   <user>.ini        connect parameters of a server account (0600)

DB_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

db_die() { echo "$(basename "$0"): $*" >&2; exit 1; }

# db_parse_dir "$@": sets DB_DIR from --dir, QUARVEL_DB_DIR or the default under
# the build folder, and leaves the other arguments in DB_ARGS.
db_parse_common() {
  DB_DIR=${QUARVEL_DB_DIR:-}
  DB_ARGS=()
  while [[ $# -gt 0 ]]; do
    case "$1" in
      --dir) [[ $# -ge 2 ]] || db_die "--dir needs a folder"; DB_DIR=$2; shift 2 ;;
      --dir=*) DB_DIR=${1#--dir=}; shift ;;
      *) DB_ARGS+=("$1"); shift ;;
    esac
  done
  if [[ -z "$DB_DIR" ]]; then
    DB_DIR="$DB_REPO/${BUILD_DIR:-build}/quarvel-db"
  fi
  mkdir -p "$DB_DIR" || db_die "cannot create $DB_DIR"
  DB_DIR=$(cd "$DB_DIR" && pwd)
  case "$DB_DIR" in
    /|/var/lib/mysql*|/var/lib/mariadb*|/etc*|/usr*|/run/mysqld*)
      db_die "refusing to use the system location $DB_DIR" ;;
  esac
}

db_socket_path() {
  local sock="$DB_DIR/mysqld.sock"
  # Unix socket paths are limited to about 107 bytes.
  if [[ ${#sock} -gt 100 ]]; then
    sock="/tmp/quarvel-db-$(printf '%s' "$DB_DIR" | md5sum | cut -c1-12).sock"
  fi
  printf '%s\n' "$sock"
}

db_find() {
  local name=$1 p
  for p in "$(command -v "$name" 2>/dev/null)" "/usr/sbin/$name" "/usr/bin/$name" "/usr/local/sbin/$name"; do
    [[ -n "$p" && -x "$p" ]] && { printf '%s\n' "$p"; return 0; }
  done
  return 1
}

db_pid() {
  local pidfile="$DB_DIR/mariadbd.pid" pid
  [[ -f "$pidfile" ]] || return 1
  pid=$(cat "$pidfile" 2>/dev/null) || return 1
  [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null || return 1
  printf '%s\n' "$pid"
}

db_client() {
  local client
  client=$(db_find mariadb) || db_die "the mariadb client is not installed (scripts/setup)"
  "$client" --defaults-extra-file="$DB_DIR/root.cnf" "$@"
}

db_random_password() {
  head -c 24 /dev/urandom | base64 | tr -d '/+=' | cut -c1-24
}

db_free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}
