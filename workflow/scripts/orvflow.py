"""Pieces of the estimation workflow that the Snakefile and the job script share: job
seeds, the check of a configuration, result tables, the parameter file of a bootstrap
data set, percentiles and the concatenation of spectrum files.  Standard library only,
so that a job on any node runs it with the system's python3."""

import math
import os
import re

# The program takes -r as a whole number of absolute value at most 2^31 - 1; the
# workflow gives every job a positive seed in that range.
SEED_MAX = 2**31 - 1

# Job kinds: each draws its seeds from its own part of the job numbering.
STREAMS = {"estimate": 0, "bootstrap_data": 1, "bootstrap_estimate": 2, "simulate": 3}
STREAM_BITS = 28  # up to 2^28 jobs of one kind


def _round_value(half, key, round_index):
    """16 pseudo-random bits of (half, key, round): the splitmix64 finaliser."""
    z = ((key << 32) | (round_index << 16) | half) + 0x9E3779B97F4A7C15
    z &= 0xFFFFFFFFFFFFFFFF
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
    return (z ^ (z >> 31)) & 0xFFFF


def _feistel(value, key):
    """A permutation of the 32-bit numbers keyed by `key`: four Feistel rounds."""
    left, right = value >> 16, value & 0xFFFF
    for round_index in range(4):
        left, right = right, left ^ _round_value(right, key, round_index)
    return (left << 16) | right


def job_seed(master, kind, index):
    """The seed of job `index` (0-based) of one kind.

    The job's number n = stream * 2^28 + index goes through a four-round Feistel
    permutation of the 32-bit numbers keyed by the master seed, applied again while the
    result is not below 2^31 - 1 (cycle walking, which keeps it a permutation of
    0 .. 2^31 - 2); the seed is that result plus one.  Distinct jobs therefore always
    get distinct seeds in 1 .. 2^31 - 1, and consecutive jobs get unrelated ones."""
    if not 0 <= index < 2**STREAM_BITS:
        raise ValueError(f"job index {index} out of range")
    value = (STREAMS[kind] << STREAM_BITS) | index
    while True:
        value = _feistel(value, master)
        if value < SEED_MAX:
            return value + 1


def workflow_seeds(master, replicates, datasets, per_dataset, simulate_jobs):
    """Every job's seed, keyed by (kind, index), for a whole workflow."""
    counts = {
        "estimate": replicates,
        "bootstrap_data": datasets,
        "bootstrap_estimate": datasets * per_dataset,
        "simulate": simulate_jobs,
    }
    return {(kind, i): job_seed(master, kind, i) for kind, n in counts.items() for i in range(n)}


# ----------------------------------------------------------------------------------
# The configuration


class ConfigError(Exception):
    """A refused configuration; the message names the key."""


def _whole(config, key, minimum, section=None):
    where = f"{section}.{key}" if section else key
    source = config.get(section, {}) if section else config
    if key not in source:
        raise ConfigError(f"config key '{where}' is missing")
    value = source[key]
    if isinstance(value, bool) or not isinstance(value, int) or value < minimum:
        raise ConfigError(f"config key '{where}' must be a whole number >= {minimum}, not {value!r}")
    return value


def _positive(config, key, section=None, allow_zero=False):
    where = f"{section}.{key}" if section else key
    source = config.get(section, {}) if section else config
    if key not in source:
        raise ConfigError(f"config key '{where}' is missing")
    value = source[key]
    try:
        number = float(value)
    except (TypeError, ValueError):
        raise ConfigError(f"config key '{where}' must be a number, not {value!r}") from None
    if not math.isfinite(number) or number < 0 or (number == 0 and not allow_zero):
        raise ConfigError(f"config key '{where}' must be a number > 0, not {value!r}")
    return number


def _existing_file(config, key, section=None):
    where = f"{section}.{key}" if section else key
    source = config.get(section, {}) if section else config
    if key not in source or source[key] in (None, ""):
        raise ConfigError(f"config key '{where}' is missing")
    path = str(source[key])
    if not os.path.isfile(path):
        raise ConfigError(f"config key '{where}': file {path} does not exist")
    return path


def model_name(template):
    """The name the program gives a template's outputs and observed spectra."""
    return os.path.splitext(os.path.basename(template))[0]


def check_estimation_config(config):
    """Refuses a configuration of the estimation workflow, naming the key at fault."""
    template = _existing_file(config, "template")
    _existing_file(config, "estimation")
    observed = config.get("observed")
    if not observed:
        raise ConfigError("config key 'observed' is missing: list the observed spectrum files")
    if isinstance(observed, str):
        observed = [observed]
    name = model_name(template)
    for path in observed:
        if not os.path.isfile(str(path)):
            raise ConfigError(f"config key 'observed': file {path} does not exist")
        base = os.path.basename(str(path))
        if not (base.startswith(name + "_") and base.endswith(".obs")):
            raise ConfigError(
                f"config key 'observed': {base} is not named {name}_<spectrum>.obs, so the "
                f"estimation of {os.path.basename(template)} would not read it")
    _whole(config, "genealogies", 1)
    _whole(config, "cycles", 1)
    _whole(config, "threads", 1)
    _whole(config, "replicates", 1)
    _whole(config, "datasets", 1, "bootstrap")
    _whole(config, "replicates", 1, "bootstrap")
    _whole(config, "chromosomes", 1, "bootstrap")
    _whole(config, "length", 1, "bootstrap")
    _positive(config, "recombination_rate", "bootstrap", allow_zero=True)
    check_seed(config)
    check_resources(config)
    return [str(p) for p in observed]


def check_seed(config):
    seed = _whole(config, "seed", 1)
    if seed > SEED_MAX:
        raise ConfigError(
            f"config key 'seed' must be between 1 and {SEED_MAX} (the program's seed range), "
            f"not {seed}")
    return seed


def check_resources(config):
    if "resources" not in config:
        raise ConfigError("config key 'resources' is missing (mem_mb and runtime of a job)")
    _whole(config, "mem_mb", 1, "resources")
    _whole(config, "runtime", 1, "resources")


def check_simulate_config(config):
    """Refuses the `simulate` section of a configuration, naming the key at fault."""
    if not isinstance(config.get("simulate"), dict):
        raise ConfigError("config key 'simulate' is missing: the simulation entry point needs it")
    section = config["simulate"]
    has_template = "template" in section
    if has_template == ("parameter_file" in section):
        raise ConfigError("config key 'simulate' needs either 'template' (with 'estimation') "
                          "or 'parameter_file'")
    if has_template:
        _existing_file(config, "template", "simulate")
        _existing_file(config, "estimation", "simulate")
    else:
        _existing_file(config, "parameter_file", "simulate")
    simulations = _whole(config, "simulations", 1, "simulate")
    jobs = _whole(config, "jobs", 1, "simulate")
    if jobs > simulations:
        raise ConfigError(f"config key 'simulate.jobs' ({jobs}) exceeds 'simulate.simulations' "
                          f"({simulations})")
    check_seed(config)
    check_resources(config)


def split_count(total, parts):
    """`total` split into `parts` near-equal whole numbers, the larger ones first."""
    base, extra = divmod(total, parts)
    return [base + (1 if j < extra else 0) for j in range(parts)]


# ----------------------------------------------------------------------------------
# Result tables


def read_table(path):
    """A tab-separated file with a header line: (header, rows of strings)."""
    with open(path) as f:
        lines = [line.rstrip("\n") for line in f if line.strip()]
    if not lines:
        raise ValueError(f"{path} is empty")
    header = lines[0].split("\t")
    rows = [line.split("\t") for line in lines[1:]]
    for row in rows:
        if len(row) != len(header):
            raise ValueError(f"{path}: a line has {len(row)} columns, the header {len(header)}")
    return header, rows


def read_bestlhoods(path):
    """The values of a .bestlhoods file: an ordered dict of column name -> float."""
    header, rows = read_table(path)
    if len(rows) != 1:
        raise ValueError(f"{path}: expected one line of values, found {len(rows)}")
    values = {}
    for name, text in zip(header, rows[0]):
        try:
            values[name] = float(text)
        except ValueError:
            raise ValueError(f"{path}: column {name} holds {text!r}, not a number") from None
    return values


LIKELIHOOD_COLUMNS = ("EstLhoodIndependent", "MaxEstLhood", "MaxObsLhood")


def ranking_column(header):
    """The likelihood replicates are ranked by: the independent one where written."""
    return "EstLhoodIndependent" if "EstLhoodIndependent" in header else "MaxEstLhood"


def parameter_columns(header):
    return [name for name in header if name not in LIKELIHOOD_COLUMNS]


def rank_records(records):
    """Records (dicts holding a bestlhoods dict under 'values'), best first; ties keep
    the replicate order."""
    column = ranking_column(list(records[0]["values"]))
    return sorted(records, key=lambda r: -r["values"][column]), column


def format_number(value):
    if float(value).is_integer() and abs(value) < 1e15:
        return str(int(value))
    return f"{value:.10g}"


# ----------------------------------------------------------------------------------
# Bootstrap data sets


def bootstrap_parameter_file(maxl_text, chromosomes, length, recombination_rate,
                             transition_rate=0.33):
    """The parameter file of a bootstrap data set: the model of the best values (a
    _maxL.par of frequency data) whose chromosome section, one chromosome of one FREQ
    block, becomes `chromosomes` independent chromosomes of one DNA block of `length`
    sites, with the FREQ block's mutation rate and the given recombination rate."""
    lines = maxl_text.splitlines()
    content = [i for i, line in enumerate(lines) if line.strip() and not line.lstrip().startswith("//")]
    freq = [i for i in content if lines[i].split()[0] == "FREQ"]
    if len(freq) != 1:
        raise ValueError("the model has no single FREQ block to replace")
    position = content.index(freq[0])
    if position < 2:
        raise ValueError("the FREQ block has no chromosome section before it")
    blocks_line, chromosome_line = content[position - 1], content[position - 2]
    if lines[blocks_line].split()[0] != "1" or lines[chromosome_line].split()[0] != "1":
        raise ValueError("the model's frequency data must be one chromosome of one FREQ block")
    fields = lines[freq[0]].split()
    if len(fields) < 4:
        raise ValueError(f"FREQ block line too short: {lines[freq[0]]!r}")
    mutation_rate = fields[3]
    section = [
        "//Number of independent chromosomes, all of the same structure",
        f"{chromosomes} 0",
        "//Per chromosome: number of linkage blocks",
        "1",
        "//per Block: data type, sites, recombination rate, mutation rate, transition rate",
        f"DNA {length} {format_number(float(recombination_rate))} {mutation_rate} {transition_rate}",
    ]
    start = chromosome_line
    # The comment line just above the chromosome count belongs to the section.
    if start > 0 and lines[start - 1].lstrip().startswith("//"):
        start -= 1
    return "\n".join(lines[:start] + section + lines[freq[0] + 1:]) + "\n"


# ----------------------------------------------------------------------------------
# Intervals


def percentile(values, fraction):
    """The `fraction` quantile by linear interpolation between order statistics (the
    usual definition: position fraction * (n - 1) in the sorted values)."""
    ordered = sorted(values)
    if not ordered:
        raise ValueError("no values")
    position = fraction * (len(ordered) - 1)
    low = math.floor(position)
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (ordered[high] - ordered[low]) * (position - low)


def interval_rows(estimate, bootstrap):
    """Per parameter: estimate, bootstrap mean and standard deviation (n - 1), and the
    2.5 and 97.5 percentiles of the bootstrap estimates."""
    rows = []
    for name, value in estimate.items():
        sample = [b[name] for b in bootstrap]
        mean = sum(sample) / len(sample)
        sd = math.sqrt(sum((x - mean) ** 2 for x in sample) / (len(sample) - 1)) if len(sample) > 1 else float("nan")
        rows.append([name, value, mean, sd, percentile(sample, 0.025), percentile(sample, 0.975)])
    return rows


# ----------------------------------------------------------------------------------
# Spectrum files of several jobs


def concatenate_spectra(texts):
    """One spectrum file from several of the same kind, in the order given: the first
    line's count becomes the total number of observations, the second line (the column
    header, or the demes and sample sizes) is kept once and must agree, and the
    observations follow in order."""
    total = 0
    header = None
    title = None
    body = []
    for text in texts:
        lines = text.splitlines()
        match = re.match(r"\s*(\d+)(.*)$", lines[0]) if lines else None
        if not match or len(lines) < 2:
            raise ValueError("not a spectrum file: no count of observations on its first line")
        total += int(match.group(1))
        if header is None:
            header, title = lines[1], re.sub(r"\s*\(lhood=[^)]*\)", "", match.group(2))
        elif lines[1] != header:
            raise ValueError("spectrum files of different layouts cannot be concatenated")
        body.extend(line for line in lines[2:] if line.strip())
    return "\n".join([f"{total}{title}", header] + body) + "\n"


def concatenate_tables(texts):
    """Tab-separated tables with one header line, concatenated in order (the header
    once; all headers must agree)."""
    header = None
    body = []
    for text in texts:
        lines = [line for line in text.splitlines() if line.strip()]
        if header is None:
            header = lines[0]
        elif lines[0] != header:
            raise ValueError("tables of different columns cannot be concatenated")
        body.extend(lines[1:])
    return "\n".join([header] + body) + "\n"
