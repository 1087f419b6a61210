# What the benchmark scripts share; sourced by them, not run.
# shellcheck shell=bash

[ -x /usr/bin/time ] || { echo "missing GNU time (/usr/bin/time): run scripts/setup.sh" >&2; exit 1; }

# The commands to run when the script ends, the last one given first. One
# trap runs them all, so that no script's clean-up replaces another's.
bench_exit_commands=()
bench_at_exit() {
  bench_exit_commands=("$1" ${bench_exit_commands[@]+"${bench_exit_commands[@]}"})
  trap bench_run_exit_commands EXIT
}
bench_run_exit_commands() {
  local command
  for command in "${bench_exit_commands[@]}"; do eval "$command" || true; done
}

# Sets `work` to $WORK_DIR (made when missing) or to a fresh folder
# /tmp/<name>.XXXXXX, which is removed when the script ends.
bench_work_dir() {
  if [ -n "${WORK_DIR:-}" ]; then
    work=$(realpath -m "$WORK_DIR")
    mkdir -p "$work"
  else
    work=$(mktemp -d "/tmp/$1.XXXXXX")
    bench_at_exit "rm -rf $(printf %q "$work")"
  fi
}

# bench_build <source tree> <preset> <build folder> <target...>: configures
# the tree with the preset into the build folder (relative to the tree) and
# builds only the targets named. Build output is not shown, errors are.
bench_build() {
  local tree=$1 preset=$2 dir=$3
  shift 3
  (cd "$tree" && cmake --preset "$preset" -B "$dir" >/dev/null &&
     cmake --build "$dir" --target "$@" -j 2 >/dev/null)
}

# bench_base <revision> <preset> <target...>: the build to compare with. The
# revision is checked out, detached, into the git worktree $work/base and
# built there with the preset (in the worktree's build/<preset>), only the
# targets named. Sets `base_dir` (that build folder, absolute) and
# `base_name` (the commit, short). With WORK_DIR the worktree and its build
# stay for the next run, which reuses them (another revision is checked out
# into the same worktree and built incrementally); without it they go when
# the script ends.
bench_base() {
  local revision=$1 preset=$2 commit tree
  shift 2
  commit=$(git rev-parse --verify --quiet "$revision^{commit}") ||
    { echo "BASE=$revision names no commit of this repository" >&2; exit 2; }
  tree=$work/base
  base_name=${commit:0:12}
  if [ -f "$tree/.git" ] && git -C "$tree" rev-parse --verify --quiet HEAD >/dev/null; then
    [ "$(git -C "$tree" rev-parse HEAD)" = "$commit" ] ||
      git -C "$tree" checkout --quiet --force --detach "$commit"
  else
    rm -rf "$tree"
    # --force: a worktree of an earlier run whose folder is gone is still
    # registered at the same place.
    git worktree add --quiet --force --detach "$tree" "$commit"
  fi
  if [ -z "${WORK_DIR:-}" ]; then
    bench_at_exit "git -C $(printf %q "$PWD") worktree remove --force $(printf %q "$tree") >/dev/null 2>&1"
  fi
  echo "=== building $* ($preset): BASE=$revision ($base_name)"
  bench_build "$tree" "$preset" "build/$preset" "$@"
  # shellcheck disable=SC2034 # for the caller
  base_dir=$tree/build/$preset
}

# timed <name> <command...>: runs the command with its output discarded and
# sets `micros` (its wall time) and `kib` (its peak resident set size, from
# GNU time). A failing command ends the script with its error output.
timed() {
  local name=$1 start end status=0
  shift
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/stderr" || status=$?
  end=$(date +%s%N)
  if [ $status -ne 0 ]; then
    echo "$name failed with exit code $status:" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  micros=$(( (end - start) / 1000 ))
  kib=$(tail -1 "$work/rss")
}

# untimed <name> <command...>: runs the command with its output discarded,
# to prepare a timed run. A failing command ends the script with its error
# output.
untimed() {
  local name=$1 status=0
  shift
  "$@" >/dev/null 2>"$work/stderr" || status=$?
  if [ $status -ne 0 ]; then
    echo "$name failed with exit code $status:" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
}

# The median of the numbers on standard input, one a line.
median() {
  sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# rotate <runs> <tool...>: calls `timed_run <tool>` (the script's own, which
# sets micros and kib) once per tool untimed, then <runs> rounds in a
# rotating order, so that no tool always runs first. Fills `medians`,
# `peaks` and `samples` (the times in the order run, space-separated),
# keyed by tool.
rotate() {
  local runs=$1 run k tool
  shift
  local tools=("$@")
  declare -gA medians=() peaks=() samples=()
  for tool in "${tools[@]}"; do timed_run "$tool"; done  # warm-up
  for ((run = 0; run < runs; run++)); do
    for ((k = 0; k < ${#tools[@]}; k++)); do
      tool=${tools[(run + k) % ${#tools[@]}]}
      timed_run "$tool"
      samples[$tool]+="$micros "
      (( kib > ${peaks[$tool]:-0} )) && peaks[$tool]=$kib
    done
  done
  for tool in "${tools[@]}"; do
    medians[$tool]=$(tr ' ' '\n' <<<"${samples[$tool]}" | sed '/^$/d' | median)
  done
}

# samples_table <tool...>: each tool's median and its samples, in
# milliseconds.
samples_table() {
  local tool
  for tool in "$@"; do
    awk -v t="$tool" -v m="${medians[$tool]}" -v s="${samples[$tool]}" 'BEGIN {
      n = split(s, v, " "); line = ""
      for (i = 1; i <= n; i++) line = line sprintf("%s%d", i > 1 ? " " : "", v[i] / 1000)
      printf "    %-15s %7d ms   (%s)\n", t, m / 1000, line
    }'
  done
}

# ratio_goal <label> <tool> <other tool> [<at most>]: prints the ratio of the
# two tools' medians when both ran, and with a goal whether it is met; a
# missed goal sets `status` to 1.
ratio_goal() {
  local label=$1 a=${medians[$2]:-} b=${medians[$3]:-} goal=${4:-} ratio
  [ -n "$a" ] && [ -n "$b" ] || return 0
  ratio=$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", a / b}')
  if [ -z "$goal" ]; then
    printf '    %-28s %s\n' "$label" "$ratio"
  elif awk -v r="$ratio" -v g="$goal" 'BEGIN {exit !(r <= g)}'; then
    printf '    %-28s %s (goal: at most %s, met)\n' "$label" "$ratio" "$goal"
  else
    printf '    %-28s %s (goal: at most %s, NOT met)\n' "$label" "$ratio" "$goal"
    status=1
  fi
}

# disk_note: the file system of the work folder and its mount options. With
# "discard", every file deleted gives its blocks back to the disk at once,
# which is most of what a deletion costs there.
disk_note() {
  echo "    the work folder's file system: $(findmnt -no FSTYPE,OPTIONS -T "$work" 2>/dev/null | head -1 || echo unknown)"
}

# floor_ratio <label> <tool> <first> <second>: prints the ratio of the
# tool's median to the sum of the two others' medians, when all three ran.
floor_ratio() {
  local label=$1 a=${medians[$2]:-} b=${medians[$3]:-} c=${medians[$4]:-}
  [ -n "$a" ] && [ -n "$b" ] && [ -n "$c" ] || return 0
  printf '    %-28s %s\n' "$label" "$(awk -v a="$a" -v b="$b" -v c="$c" 'BEGIN {printf "%.3f", a / (b + c)}')"
}

# pick_tools <default...>: sets `tools` to $TOOLS, else to the defaults; a
# tool outside the defaults is refused (exit 2).
pick_tools() {
  local tool known=" $* "
  # shellcheck disable=SC2206 # TOOLS is a list of words
  tools=(${TOOLS:-$*})
  for tool in "${tools[@]}"; do
    [[ $known == *" $tool "* ]] || { echo "TOOLS: no tool '$tool' here (known: $*)" >&2; exit 2; }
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
  printf '    %-15s %10s %8s %10s\n' tool median ratio "peak MiB"
  for tool in "$@"; do
    awk -v t="$tool" -v m="${medians[$tool]}" -v f="${medians[$fastest]}" -v k="${peaks[$tool]}" \
      'BEGIN {printf "    %-15s %9.3fs %8.2f %10.1f\n", t, m / 1e6, m / f, k / 1024}'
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

# Runs the whole calling script once more inside an X session of its own
# (xvfb-run), so that its Wine runs, its timing and its reporting are one
# shell with this file's functions. Call it first thing, after the script
# has gone to the repository's root; the second time it does nothing.
bench_under_x() {
  if [ -z "${BENCH_UNDER_X:-}" ]; then
    BENCH_UNDER_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$PWD/bench/${0##*/}" "$@"
  fi
}

# wine_bench_session: after wine_bench_preset and bench_work_dir, inside the
# X session: the settings of every Wine run (code page 932, no debug output,
# no browser or menu helpers), a fresh prefix $work/prefix made the way
# every prefix of this project is made, and a Wine server kept up between
# the runs (so that no run pays for Wine's start-up more than another),
# ended when the script ends. Sets `wine` to the loader to run programs with.
wine_bench_session() {
  export LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all WINEARCH=$arch
  export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
  export WINEPREFIX=$work/prefix
  wine=$loader
  echo "=== a fresh Wine prefix"
  rm -rf "$WINEPREFIX"
  scripts/wine-prefix.sh "$wine"
  bench_at_exit 'wineserver -k >/dev/null 2>&1'
  # Its own output goes nowhere: a server holds on to what it inherits.
  wineserver -p </dev/null >/dev/null 2>&1
}

# The Windows name of a path on the Linux side (Wine's Z: drive is the root).
windows_name() {
  local path
  path=$(realpath -m "$1")
  echo "Z:${path//\//\\}"
}

# check_record <install folder> <files>: an install of the generated
# package (orvpack generate, <files> files in folders of 100) is complete:
# the uninstaller in place and the record listing every entry.
check_record() {
  local record=$1/BE/NC/uinstall.ini items entries
  if [ ! -f "$record" ] || [ ! -f "$1/dropfig.exe" ]; then
    echo "the install into $1 left no record or uninstaller" >&2
    exit 1
  fi
  items=$(grep -c '^item[0-9]*=BE' "$record")
  # The files, their folders, BE\, BE\NC\ and the .orv file.
  entries=$(( $2 + ($2 + 99) / 100 + 3 ))
  [ "$items" -eq "$entries" ] ||
    { echo "the record in $1 holds $items entries, not $entries" >&2; exit 1; }
}

