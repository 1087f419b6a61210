# What the benchmark scripts share; sourced by them, not run.

[ -x /usr/bin/time ] || { echo "missing GNU time (/usr/bin/time): run scripts/setup.sh" >&2; exit 1; }

# Sets `work` to $WORK_DIR (made when missing) or to a fresh folder
# /tmp/<name>.XXXXXX, which is removed when the script ends.
bench_work_dir() {
  if [ -n "${WORK_DIR:-}" ]; then
    work=$(realpath -m "$WORK_DIR")
    mkdir -p "$work"
  else
    work=$(mktemp -d "/tmp/$1.XXXXXX")
    trap 'rm -rf "$work"' EXIT
  fi
}

# timed <name> <command...>: runs the command with its output discarded and
# sets `micros` (its wall time) and `kib` (its peak resident set size, from
# GNU time). A failing command ends the script with its error output.
timed() {
  local name=$1 start end
  shift
  start=$(date +%s%N)
  if ! /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/stderr"; then
    echo "$name failed:" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  end=$(date +%s%N)
  micros=$(( (end - start) / 1000 ))
  kib=$(tail -1 "$work/rss")
}

# The median of the numbers on standard input, one a line.
median() {
  sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# rotate <runs> <tool...>: calls `timed_run <tool>` (the script's own, which
# sets micros and kib) once per tool untimed, then <runs> rounds in a
# rotating order, so that no tool always runs first. Fills `medians` and
# `peaks`, keyed by tool.
rotate() {
  local runs=$1 run k tool
  shift
  local tools=("$@")
  declare -gA medians=() peaks=()
  declare -A times=()
  for tool in "${tools[@]}"; do timed_run "$tool"; done  # warm-up
  for ((run = 0; run < runs; run++)); do
    for ((k = 0; k < ${#tools[@]}; k++)); do
      tool=${tools[(run + k) % ${#tools[@]}]}
      timed_run "$tool"
      times[$tool]+="$micros "
      (( kib > ${peaks[$tool]:-0} )) && peaks[$tool]=$kib
    done
  done
  for tool in "${tools[@]}"; do
    medians[$tool]=$(tr ' ' '\n' <<<"${times[$tool]}" | sed '/^$/d' | median)
  done
}

# The fastest by median of the tools named.
fastest_of() {
  local tool fastest=
  for tool in "$@"; do
    if [ -z "$fastest" ] || awk "BEGIN {exit !(${medians[$tool]} < ${medians[$fastest]})}"; then
      fastest=$tool
    fi
  done
  echo "$fastest"
}

# table <fastest> <tool...>: each tool's median, its ratio to <fastest> and
# its peak memory.
table() {
  local fastest=$1 tool
  shift
  printf '    %-8s %10s %8s %10s\n' tool median ratio "peak MiB"
  for tool in "$@"; do
    awk -v t="$tool" -v m="${medians[$tool]}" -v f="${medians[$fastest]}" -v k="${peaks[$tool]}" \
      'BEGIN {printf "    %-8s %9.3fs %8.2f %10.1f\n", t, m / 1e6, m / f, k / 1024}'
  done
}

# Sets `preset`, `loader` and `arch` (and exports WINELOADER where it is
# needed) for a benchmark under Wine: $PRESET, or win32 where plain 32-bit
# Wine runs, else win64. Emulated 32-bit Wine (scripts/wine-arch.sh) would
# time the emulator more than the program; it runs only when asked for.
wine_bench_preset() {
  . scripts/wine-arch.sh
  local how
  preset=${PRESET:-}
  if [ -z "$preset" ]; then
    if [ "$(wine_how win32 2>/dev/null)" = plain ]; then preset=win32; else preset=win64; fi
  fi
  case $preset in
    win32|win64) ;;
    *) echo "PRESET must be win32 or win64" >&2; exit 2 ;;
  esac
  how=$(wine_how "$preset") || exit 1
  [ "$how" = emulated ] && echo "(timing $preset under $(wine_describe "$preset" "$how"))" >&2
  wine_use "$preset" "$how"
  loader=$wine_loader arch=$WINEARCH
}
