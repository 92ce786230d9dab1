#!/usr/bin/env bash
# Parses one Turtle file with serdi, strictly; passes when it parses and serdi says nothing on standard error.
# Usage: run_serdi.sh <file.ttl>
set -euo pipefail
file=$1
messages=$(serdi -i turtle -o ntriples "$file" 2>&1 >/dev/null) || { echo "$messages"; exit 1; }
if [ -n "$messages" ]; then
    echo "serdi warned about $file:"
    echo "$messages"
    exit 1
fi
echo "$file: $(serdi -i turtle -o ntriples "$file" | wc -l) triples, no warning"
