#!/usr/bin/env bash
# The built-in level documents in data/Rating are what tools/levels/make_levels.py
# writes from its rules and the songs' sections: a hand edit, or a rule or song
# changed without running the generator again, shows here.
# Usage: level_files.sh BIN_DIR (the game there gives the blow rules the generator reads)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v python3 >/dev/null || { echo "level_files: python3 is missing (see tools/packages.txt)"; exit 1; }
python3 "$root/tools/levels/make_levels.py" --check --game "$1/beatbrawl" \
  || { echo "level_files: failed (above); out-of-date files are written again by python3 tools/levels/make_levels.py"; exit 1; }
echo "level_files: ok"
