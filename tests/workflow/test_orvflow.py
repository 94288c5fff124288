"""Unit tests of workflow/scripts/orvflow.py: seeds, configuration checks, ranking, the
bootstrap parameter file, percentiles and the concatenation of spectrum files."""

import copy
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "workflow",
                                "scripts"))
import orvflow  # noqa: E402

MAXL = """//Parameters for the coalescent simulation program : orvenna
1 samples to simulate :
//Population effective sizes (number of genes)
12000
//Samples sizes and samples age
10
//Growth rates : negative growth implies population expansion
0
//Number of migration matrices : 0 implies no migration between demes
0
//historical event: time, source, sink, migrants, new deme size, new growth rate, migration matrix index
1 historical event
800 0 0 0 0.25 0 0
//Number of independent loci [chromosome]
1 0
//Per chromosome: Number of linkage blocks
1
//per Block: frequency data, mutation rate per site and generation, expected spectra written
FREQ 1 0 2.5e-8 OUTEXP
"""


class SeedTest(unittest.TestCase):
    def test_every_job_of_a_large_workflow_has_its_own_seed_in_the_program_range(self):
        seeds = orvflow.workflow_seeds(12345, 2000, 500, 20, 5000)
        self.assertEqual(len(seeds), 2000 + 500 + 500 * 20 + 5000)
        self.assertEqual(len(set(seeds.values())), len(seeds))
        self.assertTrue(all(1 <= s <= orvflow.SEED_MAX for s in seeds.values()))

    def test_seeds_depend_on_the_master_seed_and_are_reproducible(self):
        a = orvflow.workflow_seeds(1, 50, 5, 2, 0)
        self.assertEqual(a, orvflow.workflow_seeds(1, 50, 5, 2, 0))
        b = orvflow.workflow_seeds(2, 50, 5, 2, 0)
        self.assertLess(len(set(a.values()) & set(b.values())), 3)
        # A longer run keeps the seeds of the shorter one.
        longer = orvflow.workflow_seeds(1, 80, 5, 2, 0)
        self.assertTrue(all(longer[key] == seed for key, seed in a.items()))

    def test_consecutive_jobs_get_spread_seeds(self):
        seeds = [orvflow.job_seed(7, "estimate", i) for i in range(1000)]
        # Roughly uniform over the range: the mean within 4 standard errors of the middle.
        mean = sum(seeds) / len(seeds)
        se = orvflow.SEED_MAX / 12**0.5 / len(seeds) ** 0.5
        self.assertLess(abs(mean - orvflow.SEED_MAX / 2), 4 * se)


def valid_config(folder):
    for name in ("m.tpl", "m.est", "m_DAFpop0.obs"):
        with open(os.path.join(folder, name), "w") as f:
            f.write("x\n")
    return {
        "template": os.path.join(folder, "m.tpl"),
        "estimation": os.path.join(folder, "m.est"),
        "observed": [os.path.join(folder, "m_DAFpop0.obs")],
        "genealogies": 100,
        "cycles": 2,
        "threads": 1,
        "replicates": 2,
        "bootstrap": {"datasets": 2, "replicates": 1, "chromosomes": 10, "length": 1000,
                      "recombination_rate": 0},
        "seed": 5,
        "resources": {"mem_mb": 100, "runtime": 5},
    }


class ConfigTest(unittest.TestCase):
    def test_refusals_name_the_key(self):
        with tempfile.TemporaryDirectory() as folder:
            base = valid_config(folder)
            self.assertEqual(orvflow.check_estimation_config(base), base["observed"])

            def with_value(path, value):
                config = copy.deepcopy(base)
                target = config
                for key in path[:-1]:
                    target = target[key]
                if value is None:
                    del target[path[-1]]
                else:
                    target[path[-1]] = value
                return config

            cases = [
                (("template",), os.path.join(folder, "missing.tpl"), "'template'"),
                (("estimation",), None, "'estimation'"),
                (("observed",), [os.path.join(folder, "m_DAFpop1.obs")], "'observed'"),
                (("observed",), [os.path.join(folder, "m.est")], "'observed'"),
                (("replicates",), 0, "'replicates'"),
                (("bootstrap", "datasets"), 0, "'bootstrap.datasets'"),
                (("bootstrap", "replicates"), 0, "'bootstrap.replicates'"),
                (("bootstrap", "length"), "long", "'bootstrap.length'"),
                (("bootstrap", "recombination_rate"), -1, "'bootstrap.recombination_rate'"),
                (("seed",), 0, "'seed'"),
                (("seed",), 2**31, "'seed'"),
                (("seed",), 1.5, "'seed'"),
                (("resources", "mem_mb"), None, "'resources.mem_mb'"),
            ]
            for path, value, key in cases:
                with self.subTest(path=path, value=value):
                    with self.assertRaises(orvflow.ConfigError) as raised:
                        orvflow.check_estimation_config(with_value(path, value))
                    self.assertIn(key, str(raised.exception))

    def test_simulate_section(self):
        with tempfile.TemporaryDirectory() as folder:
            config = valid_config(folder)
            config["simulate"] = {"template": config["template"], "estimation": config["estimation"],
                                  "simulations": 10, "jobs": 3}
            orvflow.check_simulate_config(config)
            config["simulate"]["jobs"] = 11
            with self.assertRaisesRegex(orvflow.ConfigError, "'simulate.jobs'"):
                orvflow.check_simulate_config(config)
            config["simulate"] = {"parameter_file": os.path.join(folder, "none.par"),
                                  "simulations": 10, "jobs": 3}
            with self.assertRaisesRegex(orvflow.ConfigError, "'simulate.parameter_file'"):
                orvflow.check_simulate_config(config)
        self.assertEqual(orvflow.split_count(10, 3), [4, 3, 3])
        self.assertEqual(sum(orvflow.split_count(1000, 7)), 1000)


class RankingTest(unittest.TestCase):
    def test_independent_likelihood_ranks_when_written(self):
        records = [
            {"values": {"N": 1, "MaxEstLhood": -10, "MaxObsLhood": -5}},
            {"values": {"N": 2, "MaxEstLhood": -9, "MaxObsLhood": -5}},
            {"values": {"N": 3, "MaxEstLhood": -9, "MaxObsLhood": -5}},
        ]
        ranked, column = orvflow.rank_records(records)
        self.assertEqual(column, "MaxEstLhood")
        self.assertEqual([r["values"]["N"] for r in ranked], [2, 3, 1])  # ties keep order
        for r, independent in zip(records, (-20, -30, -25)):
            r["values"]["EstLhoodIndependent"] = independent
        ranked, column = orvflow.rank_records(records)
        self.assertEqual(column, "EstLhoodIndependent")
        self.assertEqual([r["values"]["N"] for r in ranked], [1, 3, 2])
        self.assertEqual(orvflow.parameter_columns(list(records[0]["values"])), ["N"])


class BootstrapFileTest(unittest.TestCase):
    def test_chromosome_section_becomes_dna_blocks_of_the_layout(self):
        text = orvflow.bootstrap_parameter_file(MAXL, 40, 20000, 1e-8)
        lines = text.splitlines()
        # Everything above the chromosome section is kept as it was.
        head = MAXL.splitlines()[:13]
        self.assertEqual(lines[:13], head)
        content = [line for line in lines[13:] if not line.startswith("//")]
        self.assertEqual(content, ["40 0", "1", "DNA 20000 1e-08 2.5e-8 0.33"])
        self.assertNotIn("FREQ", text)

    def test_models_that_are_not_one_freq_block_are_refused(self):
        two_blocks = MAXL.replace("//Per chromosome: Number of linkage blocks\n1",
                                  "//Per chromosome: Number of linkage blocks\n2")
        two_blocks += "FREQ 1 0 1e-8\n"
        for text in (MAXL.replace("FREQ 1 0 2.5e-8 OUTEXP", "DNA 100 0 1e-8 0.33"), two_blocks,
                     MAXL.replace("\n1 0\n", "\n3 0\n")):
            with self.assertRaises(ValueError):
                orvflow.bootstrap_parameter_file(text, 10, 100, 0)


class IntervalTest(unittest.TestCase):
    def test_percentiles_interpolate_between_order_statistics(self):
        cases = [([4, 1, 3, 2], 0.025, 1.075), ([4, 1, 3, 2], 0.975, 3.925), ([5], 0.5, 5),
                 (list(range(1, 201)), 0.025, 5.975), (list(range(1, 201)), 0.975, 195.025)]
        for values, fraction, expected in cases:
            with self.subTest(values=values[:4], fraction=fraction):
                self.assertAlmostEqual(orvflow.percentile(values, fraction), expected)

    def test_interval_rows(self):
        rows = orvflow.interval_rows({"N": 10.0}, [{"N": v} for v in (8.0, 10.0, 12.0, 14.0)])
        name, estimate, mean, sd, low, high = rows[0]
        self.assertEqual((name, estimate, mean), ("N", 10.0, 11.0))
        self.assertAlmostEqual(sd, (20 / 3) ** 0.5)
        self.assertAlmostEqual(low, 8.15)
        self.assertAlmostEqual(high, 13.85)


class ConcatenationTest(unittest.TestCase):
    def test_one_dimensional_joint_and_multidimensional_spectra(self):
        one = "1 observations\nd0_0\td0_1\t\n90\t10\t\n"
        two = "2 observations\nd0_0\td0_1\t\n80\t20\t\n70\t30\t\n"
        self.assertEqual(orvflow.concatenate_spectra([one, two]),
                         "3 observations\nd0_0\td0_1\t\n90\t10\t\n80\t20\t\n70\t30\t\n")
        joint = "1 observations\n\td0_0\td0_1\nd1_0\t5\t1\nd1_1\t2\t0\n"
        self.assertEqual(orvflow.concatenate_spectra([joint, joint]),
                         "2 observations\n\td0_0\td0_1\nd1_0\t5\t1\nd1_1\t2\t0\nd1_0\t5\t1\nd1_1\t2\t0\n")
        multi = ("1 observations. No. of demes and sample sizes are on next line (lhood=-3.5)\n"
                 "2\t2\t2\n9\t1\t0\t0\n")
        self.assertEqual(orvflow.concatenate_spectra([multi, multi]).splitlines()[:2],
                         ["2 observations. No. of demes and sample sizes are on next line",
                          "2\t2\t2"])
        with self.assertRaises(ValueError):
            orvflow.concatenate_spectra([one, "1 observations\nd0_0\td0_1\td0_2\t\n1\t2\t3\t\n"])

    def test_parameter_tables(self):
        self.assertEqual(orvflow.concatenate_tables(["N\tT\n1\t2\n", "N\tT\n3\t4\n5\t6\n"]),
                         "N\tT\n1\t2\n3\t4\n5\t6\n")
        with self.assertRaises(ValueError):
            orvflow.concatenate_tables(["N\n1\n", "T\n2\n"])


if __name__ == "__main__":
    unittest.main()
