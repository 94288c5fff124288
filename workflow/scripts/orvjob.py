#!/usr/bin/env python3
"""The jobs of the estimation workflow, one subcommand each.  The Snakefile runs them
as shell commands, so each job is its own process (its CPU time is its own, and a
cluster node needs nothing but python3 and the program).

  estimate     one estimation in its own folder: inputs copied in, the program run
               with the job's seed, its result files checked, job.tsv written
  collect      replicates ranked best first (a table) and the best one's files copied
  bootstrap-data  the parameter file of a bootstrap data set, simulated once
  intervals    estimates, bootstrap means, SDs and percentiles per parameter
  simulate     one job of a large simulation run
  concatenate  the spectra and parameter tables of the simulation jobs, in job order
"""

import argparse
import glob
import os
import resource
import shutil
import socket
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orvflow  # noqa: E402


def fail(message):
    print(f"orvjob: {message}", file=sys.stderr)
    sys.exit(1)


def program_path(program):
    """A program given as a path is run from the job's folder: made absolute."""
    return os.path.abspath(program) if os.sep in program else program


def read_texts(paths):
    texts = []
    for path in paths:
        with open(path) as f:
            texts.append(f.read())
    return texts


def fresh_folder(folder):
    """An empty folder: whatever a killed earlier attempt left is removed."""
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)


def run_program(command, folder, log, what):
    """Runs the program in `folder`, its messages appended to `log`; returns the CPU
    seconds it took (user + system), or stops the job naming the log."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(log, "a") as out:
        out.write("$ " + " ".join(command) + f"\n(in {folder})\n")
        out.flush()
        status = subprocess.call(command, cwd=folder, stdout=out, stderr=subprocess.STDOUT)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if status != 0:
        fail(f"{what} failed with exit status {status}: see {log}")
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def write_job_table(path, seed, cpu):
    """Seed, CPU seconds and where the job ran (SLURM job id when under SLURM)."""
    with open(path, "w") as f:
        f.write("seed\tcpu_seconds\thost\tslurm_job_id\n")
        f.write(f"{seed}\t{cpu:.3f}\t{socket.gethostname()}\t{os.environ.get('SLURM_JOB_ID', '')}\n")


def estimate(args):
    folder = args.folder
    fresh_folder(folder)
    for path in [args.template, args.estimation] + args.observed:
        shutil.copy(path, os.path.join(folder, os.path.basename(path)))
    command = [program_path(args.program),
               "-t", os.path.basename(args.template), "-e", os.path.basename(args.estimation),
               "-M", "-n", str(args.genealogies), "-L", str(args.cycles), "-c", str(args.threads),
               "-r", str(args.seed), "-q"] + args.options.split()
    open(args.log, "w").close()
    cpu = run_program(command, folder, args.log, f"estimation in {folder}")
    name = orvflow.model_name(args.template)
    best = os.path.join(folder, name, name + ".bestlhoods")
    try:
        orvflow.read_bestlhoods(best)
    except (OSError, ValueError) as e:
        fail(f"estimation in {folder} gave no usable result ({e}): see {args.log}")
    write_job_table(os.path.join(folder, "job.tsv"), args.seed, cpu)


def replicate_record(folder, name):
    values = orvflow.read_bestlhoods(os.path.join(folder, name, name + ".bestlhoods"))
    header, rows = orvflow.read_table(os.path.join(folder, "job.tsv"))
    job = dict(zip(header, rows[0]))
    return {"folder": folder, "values": values, "seed": job["seed"], "cpu": job["cpu_seconds"]}


def replicate_records(folders, name):
    """The result of every replicate folder, numbered from 1; stops the job when one is
    incomplete, so that nothing partial is collected."""
    records = []
    for i, folder in enumerate(folders, start=1):
        try:
            record = replicate_record(folder, name)
        except (OSError, ValueError, KeyError, IndexError) as e:
            fail(f"replicate in {folder} is incomplete ({e}): nothing collected")
        record["replicate"] = str(i)
        records.append(record)
    return records


def write_ranked_table(path, records):
    """replicate, seed, the values, likelihoods and CPU seconds, best first."""
    ranked, _ = orvflow.rank_records(records)
    columns = list(records[0]["values"])
    with open(path, "w") as f:
        f.write("\t".join(["replicate", "seed"] + columns + ["cpu_seconds"]) + "\n")
        for r in ranked:
            cells = [r["replicate"], r["seed"]] + [orvflow.format_number(r["values"][c]) for c in columns]
            f.write("\t".join(cells + [r["cpu"]]) + "\n")
    return ranked


def collect(args):
    name = orvflow.model_name(args.template)
    records = replicate_records(args.folders, name)
    if len({tuple(sorted(r["values"])) for r in records}) != 1:
        fail("replicates disagree on the columns of their .bestlhoods: nothing collected")
    ranked = write_ranked_table(args.table, records)
    best_folder = os.path.join(ranked[0]["folder"], name)
    fresh_folder(args.best)
    kept = [name + ".bestlhoods", name + ".pv", name + "_maxL.par", name + ".brent_lhoods"]
    kept += [os.path.basename(p) for p in sorted(glob.glob(os.path.join(best_folder, name + "_*.txt")))]
    for base in kept:
        source = os.path.join(best_folder, base)
        if not os.path.isfile(source):
            fail(f"the best replicate lacks {source}")
        shutil.copy(source, os.path.join(args.best, base))
    with open(os.path.join(args.best, "replicate.txt"), "w") as f:
        f.write(f"replicate {ranked[0]['replicate']} ({ranked[0]['folder']}), seed {ranked[0]['seed']}\n")


def bootstrap_data(args):
    fresh_folder(args.folder)
    name = orvflow.model_name(args.template)
    with open(args.maxl) as f:
        try:
            text = orvflow.bootstrap_parameter_file(f.read(), args.chromosomes, args.length,
                                                    args.recombination_rate)
        except ValueError as e:
            fail(f"{args.maxl}: {e}")
    with open(os.path.join(args.folder, name + ".par"), "w") as f:
        f.write(text)
    command = [program_path(args.program),
               "-i", name + ".par", "-n", "1", "-s", "0", "-I", "-x", "-r", str(args.seed), "-q"]
    command += args.options.split()
    open(args.log, "w").close()
    cpu = run_program(command, args.folder, args.log, f"simulation in {args.folder}")
    for path in args.expect:
        if not os.path.isfile(path):
            fail(f"the simulation in {args.folder} wrote no {os.path.basename(path)}: see {args.log}")
    write_job_table(os.path.join(args.folder, "job.tsv"), args.seed, cpu)


def bootstrap_best(args):
    """The best replicate of one bootstrap data set, as a one-line table."""
    write_ranked_table(args.table, replicate_records(args.folders, orvflow.model_name(args.template)))


def intervals(args):
    estimate = orvflow.read_bestlhoods(args.best)
    columns = orvflow.parameter_columns(list(estimate))
    datasets = []
    rows = []
    for b, path in enumerate(args.datasets, start=1):
        header, table = orvflow.read_table(path)
        best = dict(zip(header, table[0]))
        datasets.append({c: float(best[c]) for c in columns})
        rows.append([str(b), best["seed"]] + [best[c] for c in columns])
    with open(args.bootstrap_table, "w") as f:
        f.write("\t".join(["dataset", "seed_of_best"] + columns) + "\n")
        for row in rows:
            f.write("\t".join(row) + "\n")
    with open(args.table, "w") as f:
        f.write("parameter\testimate\tbootstrap_mean\tbootstrap_sd\tpercentile_2.5\tpercentile_97.5\n")
        for row in orvflow.interval_rows({c: estimate[c] for c in columns}, datasets):
            f.write("\t".join([row[0]] + [orvflow.format_number(v) for v in row[1:]]) + "\n")


def simulate(args):
    fresh_folder(args.folder)
    inputs = [args.template, args.estimation] if args.template else [args.parameter_file]
    for path in inputs:
        shutil.copy(path, os.path.join(args.folder, os.path.basename(path)))
    program = program_path(args.program)
    if args.template:
        # Every simulation draws its own parameter values from the priors.
        command = [program, "-t", os.path.basename(args.template), "-e",
                   os.path.basename(args.estimation), "-E", str(args.count), "-n", "1"]
    else:
        command = [program, "-i", os.path.basename(args.parameter_file), "-n", str(args.count)]
    command += ["-s", "0", "-x", "-r", str(args.seed), "-q"] + args.options.split()
    open(args.log, "w").close()
    cpu = run_program(command, args.folder, args.log, f"simulation in {args.folder}")
    write_job_table(os.path.join(args.folder, "job.tsv"), args.seed, cpu)


def spectrum_kind(base, name):
    """The kind of a spectrum file of `name`, without the parameter-set tag:
    name_def12_DAFpop0.obs -> _DAFpop0.obs."""
    rest = base[len(name):]
    if rest.startswith("_def"):
        rest = rest[4:].lstrip("0123456789")
    return rest


def concatenate(args):
    name = args.name
    kinds = {}
    for folder in args.folders:
        found = glob.glob(os.path.join(folder, name, name + "_*.obs"))

        def set_number(path):
            tail = os.path.basename(path)[len(name) + 4:]
            digits = tail[: len(tail) - len(tail.lstrip("0123456789"))]
            return int(digits) if os.path.basename(path).startswith(name + "_def") else 0

        for path in sorted(found, key=lambda p: (set_number(p), p)):
            kind = spectrum_kind(os.path.basename(path), name)
            if kind == "_numPolymSites.obs":
                continue
            kinds.setdefault(kind, []).append(path)
    if not kinds:
        fail("the simulation jobs wrote no spectrum files")
    os.makedirs(args.out, exist_ok=True)
    for kind, paths in kinds.items():
        with open(os.path.join(args.out, name + kind), "w") as f:
            f.write(orvflow.concatenate_spectra(read_texts(paths)))
    tables = [os.path.join(folder, name + ".params") for folder in args.folders]
    if all(os.path.isfile(t) for t in tables):
        with open(os.path.join(args.out, name + ".params"), "w") as f:
            f.write(orvflow.concatenate_tables(read_texts(tables)))
    with open(os.path.join(args.out, "jobs.tsv"), "w") as f:
        f.write("job\tseed\tcpu_seconds\n")
        for j, folder in enumerate(args.folders, start=1):
            header, rows = orvflow.read_table(os.path.join(folder, "job.tsv"))
            job = dict(zip(header, rows[0]))
            f.write(f"{j}\t{job['seed']}\t{job['cpu_seconds']}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)

    def job_arguments(p):
        p.add_argument("--program", required=True)
        p.add_argument("--folder", required=True)
        p.add_argument("--seed", type=int, required=True)
        p.add_argument("--options", default="")
        p.add_argument("--log", required=True)

    p = sub.add_parser("estimate")
    job_arguments(p)
    p.add_argument("--template", required=True)
    p.add_argument("--estimation", required=True)
    p.add_argument("--observed", nargs="+", required=True)
    p.add_argument("--genealogies", type=int, required=True)
    p.add_argument("--cycles", type=int, required=True)
    p.add_argument("--threads", type=int, required=True)
    p.set_defaults(run=estimate)

    p = sub.add_parser("collect")
    p.add_argument("--template", required=True)
    p.add_argument("--table", required=True)
    p.add_argument("--best", required=True)
    p.add_argument("folders", nargs="+")
    p.set_defaults(run=collect)

    p = sub.add_parser("bootstrap-data")
    job_arguments(p)
    p.add_argument("--template", required=True)
    p.add_argument("--maxl", required=True)
    p.add_argument("--chromosomes", type=int, required=True)
    p.add_argument("--length", type=int, required=True)
    p.add_argument("--recombination-rate", type=float, required=True)
    p.add_argument("--expect", nargs="*", default=[])
    p.set_defaults(run=bootstrap_data)

    p = sub.add_parser("bootstrap-best")
    p.add_argument("--template", required=True)
    p.add_argument("--table", required=True)
    p.add_argument("folders", nargs="+")
    p.set_defaults(run=bootstrap_best)

    p = sub.add_parser("intervals")
    p.add_argument("--best", required=True, help="the .bestlhoods of the estimate")
    p.add_argument("--table", required=True)
    p.add_argument("--bootstrap-table", required=True)
    p.add_argument("datasets", nargs="+", help="best.tsv of every bootstrap data set")
    p.set_defaults(run=intervals)

    p = sub.add_parser("simulate")
    job_arguments(p)
    p.add_argument("--template")
    p.add_argument("--estimation")
    p.add_argument("--parameter-file")
    p.add_argument("--count", type=int, required=True)
    p.set_defaults(run=simulate)

    p = sub.add_parser("concatenate")
    p.add_argument("--name", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("folders", nargs="+")
    p.set_defaults(run=concatenate)

    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
