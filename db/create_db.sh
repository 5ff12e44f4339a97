#!/usr/bin/env bash
# Creates a fresh database from the scripts in db/schema (in file-name order): embedded (a plain file path opens the
# engine in-process, no server), WIN1251 as the default character set, the scripts read over a UTF8 connection.
# The structure version in SYS$DATABASE is the suite's version, taken from the one place the build keeps it: the
# VERSION of project() in the top CMakeLists.txt (major.minor; stored from major 5 on as major * 1000 + minor, below
# as major * 100 + minor).
# Usage: create_db.sh PATH   (an existing file is replaced)
set -euo pipefail
target=${1:?usage: create_db.sh PATH}
here=$(cd "$(dirname "$0")" && pwd)
isql=$(command -v isql-fb || command -v isql || true)
[ -n "$isql" ] || { echo "create_db.sh: isql-fb not found (Debian package firebird3.0-utils)" >&2; exit 1; }
version=$(sed -n 's/^project(.*VERSION \([0-9][0-9]*\)\.\([0-9][0-9]*\).*/\1 \2/p' "$here/../CMakeLists.txt" | head -n 1)
[ -n "$version" ] || { echo "create_db.sh: no project VERSION in $here/../CMakeLists.txt" >&2; exit 1; }
read -r major minor <<< "$version"
if [ "$major" -ge 5 ]; then db_version=$((major * 1000 + minor)); else db_version=$((major * 100 + minor)); fi
mkdir -p "$(dirname "$target")"
target=$(cd "$(dirname "$target")" && pwd)/$(basename "$target")
rm -f "$target"
quoted=${target//\'/\'\'}
script=$(mktemp)
trap 'rm -f "$script"' EXIT
{
  echo "SET NAMES UTF8;"
  echo "SET SQL DIALECT 3;"
  echo "CREATE DATABASE '$quoted' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251;"
  for f in "$here"/schema/*.sql; do
    echo "INPUT '${f//\'/\'\'}';"
  done
  echo "UPDATE SYS\$DATABASE SET VERSION = $db_version;"
  echo "COMMIT;"
} > "$script"
# Embedded access needs no password; the user only names the owner.
ISC_USER=SYSDBA ISC_PASSWORD= "$isql" -q -b -ch UTF8 -i "$script"
