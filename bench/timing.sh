# Timing helpers of the benchmark scripts, sourced by them; they read $reps.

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

# Median user CPU seconds of `reps` runs of the command (output discarded): steadier
# than wall-clock time on a shared machine.
median_user() {
  local times=()
  for ((r = 0; r < reps; ++r)); do
    /usr/bin/time -f '%U' -o "$PWD/.user_s" "$@" > /dev/null 2>&1 || {
      echo "failed: $*" >&2
      exit 1
    }
    times+=("$(tail -1 "$PWD/.user_s")")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}
