#!/usr/bin/env bash
# Fails on an include in src/ that goes up the layers, or that leaves its layer by "..".
#
# Usage: check_layer_includes.sh SOURCE_ROOT LAYER... (the layers lowest first, as
# VELINTERP_LAYERS in CMakeLists.txt gives them). A layer may include its own headers and
# those of the layers listed before it.
set -euo pipefail

source_root=$1
shift
declare -A rank
position=0
for layer in "$@"; do
  rank[$layer]=$position
  position=$((position + 1))
done

faults=0
for layer in "$@"; do
  [[ -d $source_root/$layer ]] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
    folder=${target%%/*}
    if [[ $target == *..* ]]; then
      echo "$file:$line: $layer includes \"$target\", a path out of its layer"
      faults=$((faults + 1))
    elif [[ $target == */* && -n ${rank[$folder]+set} && ${rank[$folder]} -gt ${rank[$layer]} ]]; then
      echo "$file:$line: $layer includes \"$target\" from $folder, a layer above it"
      faults=$((faults + 1))
    fi
  done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
             "$source_root/$layer"/*.hpp "$source_root/$layer"/*.cpp 2>/dev/null || true)
done

if ((faults > 0)); then
  echo "$faults upward include(s). The layers, lowest first: $*"
  exit 1
fi
echo "No include goes up the layers ($*)."
