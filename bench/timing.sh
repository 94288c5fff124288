# Timing helpers of the benchmark scripts, sourced by them; they read $reps.

# Installs scrm (Debian's package) when it is missing, the peer most scripts compare with.
require_scrm() {
  command -v scrm > /dev/null && return
  if [[ $(id -u) -eq 0 ]]; then apt-get install -y scrm; else sudo apt-get install -y scrm; fi
}

# Median wall-clock seconds of `reps` runs of the command (output discarded).
median_time() {
  local times=()
  for ((r = 0; r < reps; ++r)); do
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1 || {
      echo "failed: $*" >&2
      exit 1
    }
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}

# Peak resident memory (MB) of one run of the command.
peak_mb() {
  /usr/bin/time -f '%M' -o "$PWD/.peak_kb" "$@" > /dev/null 2>&1 || {
    echo "failed: $*" >&2
    exit 1
  }
  echo "$(tail -1 "$PWD/.peak_kb") / 1024" | bc -l
}

# Median, over `reps` runs of the command (output discarded), of the resources
# /usr/bin/time reports in FORMAT, summed: '%U' user CPU seconds, '%U %S' user + system.
median_resource() {
  local format=$1 times=()
  shift
  for ((r = 0; r < reps; ++r)); do
    /usr/bin/time -f "$format" -o "$PWD/.resource" "$@" > /dev/null 2>&1 || {
      echo "failed: $*" >&2
      exit 1
    }
    times+=("$(tail -1 "$PWD/.resource" | awk '{s = 0; for (i = 1; i <= NF; ++i) s += $i; print s}')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}

# Median user CPU seconds of `reps` runs of the command: steadier than wall-clock time
# on a shared machine.
median_user() { median_resource '%U' "$@"; }

# Median CPU seconds (user + system): the zeroing and page faults of large allocations,
# and the creation of many files, are system time.
median_cpu() { median_resource '%U %S' "$@"; }
