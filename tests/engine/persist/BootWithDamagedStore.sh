#!/bin/sh
# The game starts on a damaged preference store: it exits normally, logs one
# error (the store moved aside), and the next start finds a sound store.
#   BootWithDamagedStore.sh <miner> <scratch folder>
set -eu
miner=$1
data=$2
rm -rf "$data"
mkdir -p "$data"
head -c 5000 /dev/urandom > "$data/prefs.db"

"$miner" --headless --frames 60 --data-dir "$data" 2> "$data/first.log"
errors=$(grep -c '\[error\]' "$data/first.log" || true)
if [ "$errors" != 1 ] || ! grep -q 'moved aside unchanged' "$data/first.log"; then
  echo "expected one error about the store being moved aside, got:" >&2
  cat "$data/first.log" >&2
  exit 1
fi
ls "$data"/prefs.db.corrupt-* > /dev/null

"$miner" --headless --frames 60 --data-dir "$data" 2> "$data/second.log"
if grep -q '\[error\]' "$data/second.log"; then
  echo "the fresh store did not open cleanly:" >&2
  cat "$data/second.log" >&2
  exit 1
fi
