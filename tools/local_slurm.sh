#!/usr/bin/env bash
# A one-node SLURM cluster on this machine, for trying and testing the workflow's
# cluster profile: a munge daemon with its own key and socket, a slurm.conf for
# localhost (127.0.0.1) with this machine's CPUs and memory, slurmctld and slurmd, all
# run as root without systemd and without accounting.
#
#   tools/local_slurm.sh start    # starts what is not running yet; prints the SLURM_CONF line
#   tools/local_slurm.sh status   # which daemons run, and sinfo
#   tools/local_slurm.sh stop     # stops the daemons this script started (its pid files)
#
# Everything lives in $ORV_SLURM_DIR (default /tmp/orvenna-slurm); clients find the
# cluster through SLURM_CONF=$ORV_SLURM_DIR/slurm.conf, so a system's own SLURM
# configuration is left alone.  Ports: $ORV_SLURM_PORT (slurmctld, default 6917) and
# the next one (slurmd).  Needs Debian's munge and slurm-wlm (`make packages` as root
# installs them); exits 2 when it cannot run (not root, packages missing).
set -euo pipefail

dir=${ORV_SLURM_DIR:-/tmp/orvenna-slurm}
port=${ORV_SLURM_PORT:-6917}
conf=$dir/slurm.conf

die() {
  echo "local_slurm: $*" >&2
  exit 2
}

# The pid in pid file $1 when that process is alive.
running_pid() {
  local file=$dir/$1.pid pid
  [[ -s $file ]] || return 1
  pid=$(cat "$file")
  kill -0 "$pid" 2>/dev/null || return 1
  echo "$pid"
}

require_tools() {
  [[ $(id -u) -eq 0 ]] || die "must run as root (munged, slurmctld and slurmd are started as root)"
  local tool
  for tool in munged slurmctld slurmd sbatch sinfo; do
    command -v "$tool" >/dev/null || die "$tool is missing: apt-get install munge slurm-wlm"
  done
}

write_config() {
  local cpus memory
  cpus=$(nproc)
  # Nine tenths of the memory, so that slurmd never finds less than the node announces.
  memory=$(awk '/^MemTotal:/ { printf "%d", $2 / 1024 * 0.9 }' /proc/meminfo)
  cat >"$conf" <<CONF
# One-node cluster written by tools/local_slurm.sh: no accounting, no cgroups.
ClusterName=orvenna-local
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU_Memory
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
ReturnToService=2
SlurmdTimeout=60
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=local Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
}

start_munge() {
  running_pid munged >/dev/null && return 0
  mkdir -p "$dir/munge"
  chmod 700 "$dir/munge"
  if [[ ! -s $dir/munge/munge.key ]]; then
    dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
    chmod 400 "$dir/munge/munge.key"
  fi
  munged --force --key-file="$dir/munge/munge.key" --socket="$dir/munge/munge.socket" \
    --pid-file="$dir/munged.pid" --log-file="$dir/munged.log" --seed-file="$dir/munge/munge.seed"
}

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
  local i
  for ((i = 0; i < $2 * 2; i++)); do
    eval "$1" >/dev/null 2>&1 && return 0
    sleep 0.5
  done
  return 1
}

start() {
  require_tools
  mkdir -p "$dir/state" "$dir/spool"
  if ! running_pid slurmctld >/dev/null && ! running_pid slurmd >/dev/null; then
    write_config
  fi
  start_munge
  wait_for "[[ -S $dir/munge/munge.socket ]]" 10 || die "munged did not start: see $dir/munged.log"
  export SLURM_CONF=$conf
  running_pid slurmctld >/dev/null || slurmctld -c -f "$conf"
  running_pid slurmd >/dev/null || slurmd -f "$conf" -N localhost
  wait_for "sinfo -h -o %T | grep -Eq '^(idle|mixed|allocated)'" 60 ||
    die "the node did not come up: see $dir/slurmctld.log and $dir/slurmd.log"
  echo "local SLURM running; clients need: export SLURM_CONF=$conf"
}

stop() {
  local daemon pid
  for daemon in slurmd slurmctld munged; do
    pid=$(running_pid "$daemon") || continue
    kill "$pid"
    wait_for "! kill -0 $pid" 20 || kill -9 "$pid" 2>/dev/null || true
    rm -f "$dir/$daemon.pid"
  done
  echo "local SLURM stopped"
}

status() {
  local daemon pid any=1
  for daemon in munged slurmctld slurmd; do
    if pid=$(running_pid "$daemon"); then
      echo "$daemon: running (pid $pid)"
      any=0
    else
      echo "$daemon: not running"
    fi
  done
  if [[ $any -eq 0 ]] && command -v sinfo >/dev/null; then
    SLURM_CONF=$conf sinfo || true
  fi
  running_pid slurmctld >/dev/null && running_pid slurmd >/dev/null
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  status) status ;;
  *)
    echo "usage: $0 start|stop|status" >&2
    exit 1
    ;;
esac
