#!/bin/sh
# The game starts on a damaged preference store: it plays on, logs one error
# (the store moved aside) and so exits 1, and the next start finds a sound
# store and exits 0.
#   BootWithDamagedStore.sh <miner> <scratch folder>
set -eu
miner=$1
data=$2
rm -rf "$data"
mkdir -p "$data"
head -c 5000 /dev/urandom > "$data/prefs.db"

# The error fails the headless run (exit 1), and its last line says so.
status=0
"$miner" --headless --frames 60 --data-dir "$data" 2> "$data/first.log" || status=$?
errors=$(grep -c '\[error\]' "$data/first.log" || true)
if [ "$status" != 1 ] || [ "$errors" != 1 ] || ! grep -q 'moved aside unchanged' "$data/first.log" ||
   ! tail -n 1 "$data/first.log" | grep -q '1 error was logged; the first: .*moved aside unchanged'; then
  echo "exit status $status" >&2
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
