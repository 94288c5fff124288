#!/usr/bin/python3
"""Unit tests of tools/orvenna-report: the residuals against a table computed by hand,
the fitted classes of derived and minor-allele spectra, marginals, the model's history
read from a parameter file, and reports written for folders that lack files."""

import contextlib
import io
import os
import shutil
import tempfile
import unittest
from importlib.machinery import SourceFileLoader

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
report = SourceFileLoader("orvenna_report",
                          os.path.join(HERE, "..", "..", "tools", "orvenna-report")).load_module()

# Two demes of 10 genes; deme 1 joins deme 0 at 900 generations (backward), deme 0
# then doubles; deme 1 has growth rate 0.001 (its size N e^(0.001 t) at t generations
# back, as the engine grows it); migration until the join.
MAXL = """//Parameters for the coalescent simulation program : orvenna
2 samples to simulate :
//Population effective sizes (number of genes)
4000
1000
//Samples sizes and samples age
10
10
//Growth rates : negative growth implies population expansion
0
0.001
//Number of migration matrices : 0 implies no migration between demes
2
//Migration matrix 0
0 0.001
0.0005 0
//Migration matrix 1
0 0
0 0
//historical event: time, source, sink, migrants, new deme size, new growth rate, migration matrix index
2 historical events
300 1 1 0 1 keep keep
900 1 0 1 2 0 1
//Number of independent loci [chromosome]
1 0
//Per chromosome: Number of linkage blocks
1
//per Block: frequency data, mutation rate per site and generation, expected spectra written
FREQ 1 0 2.5e-8 OUTEXP
"""


class Residuals(unittest.TestCase):
    def test_three_class_spectrum_against_hand_computed_table(self):
        # Derived alleles in 4 genes: classes 1..3 polymorphic, 15 polymorphic sites;
        # expected 0.5, 0.3, 0.2 of them: 7.5, 4.5 and 3 sites.
        observed = [900, 10, 4, 1, 0]
        expected = [0, 0.5, 0.3, 0.2, 0]
        classes, o, e = report.one_dimensional_fit(observed, expected, "DAF")
        # class, observed, expected, (o-e)/sqrt(e), 3/2 (o^2/3 - e^2/3 + e^-1/3 / 9) / e^1/6
        table = [(1, 10, 7.5, 0.912871, 0.929329),
                 (2, 4, 4.5, -0.235702, -0.161730),
                 (3, 1, 3.0, -1.154701, -1.252826)]
        np.testing.assert_array_equal(classes, [row[0] for row in table])
        np.testing.assert_array_equal(o, [row[1] for row in table])
        np.testing.assert_allclose(e, [row[2] for row in table])
        np.testing.assert_allclose(report.poisson_residuals(o, e), [row[3] for row in table],
                                   atol=1e-6)
        np.testing.assert_allclose(report.anscombe_residuals(o, e), [row[4] for row in table],
                                   atol=1e-6)

    def test_empty_observed_class_and_class_without_expectation(self):
        # o = 0, e = 2: Poisson -sqrt(2); Anscombe 3/2 (-2^2/3 + 2^-1/3 / 9) / 2^1/6.
        # e = 0 has no residual.
        np.testing.assert_allclose(report.poisson_residuals([0, 3], [2, 0]), [-1.414214, np.nan],
                                   atol=1e-6)
        np.testing.assert_allclose(report.anscombe_residuals([0, 3], [2, 0]), [-2.003469, np.nan],
                                   atol=1e-6)


class FittedClasses(unittest.TestCase):
    def test_classes_of_each_kind(self):
        # (kind, observed, expected, classes, expected counts)
        cases = [
            # derived: 0 and n are monomorphic
            ("DAF", [50, 6, 3, 1, 7], [0, 0.6, 0.3, 0.1, 0], [1, 2, 3], [6, 3, 1]),
            # minor allele of a one-deme file, already folded (zeros above n/2)
            ("MAF", [50, 6, 4, 0, 0], [0, 0.75, 0.25, 0, 0], [1, 2], [7.5, 2.5]),
            # minor allele marginal of a joint spectrum: counts above n/2 are folded
            ("MAF", [40, 5, 2, 1, 10], [0, 0.5, 0.25, 0.25, 0], [1, 2], [6, 2]),
        ]
        for kind, observed, expected, classes, counts in cases:
            with self.subTest(kind=kind, observed=observed):
                got_classes, _, got_counts = report.one_dimensional_fit(observed, expected, kind)
                np.testing.assert_array_equal(got_classes, classes)
                np.testing.assert_allclose(got_counts, counts)

    def test_joint_mask_leaves_out_the_monomorphic_corners(self):
        daf = report.polymorphic_mask((3, 4), "DAF")
        maf = report.polymorphic_mask((3, 4), "MAF")
        self.assertEqual((daf.sum(), daf[0, 0], daf[2, 3]), (10, False, False))
        self.assertEqual((maf.sum(), maf[0, 0], maf[2, 3]), (11, False, True))

    def test_marginals_of_a_multidimensional_spectrum(self):
        spectra = report.Spectra("DAF")
        cube = np.arange(2 * 3 * 4, dtype=float).reshape(2, 3, 4)
        spectra.multi = (cube, cube / cube.sum())
        report.complete_marginals(spectra)
        self.assertEqual(sorted(spectra.pairs), [(1, 0), (2, 0), (2, 1)])
        # rows deme 2, columns deme 0
        np.testing.assert_array_equal(spectra.pairs[(2, 0)][0], cube.sum(axis=1).T)
        np.testing.assert_array_equal(spectra.single[1][0], cube.sum(axis=(0, 2)))
        self.assertEqual(sorted(spectra.single), [0, 1, 2])
        self.assertEqual(spectra.marginal, {0, 1, 2, (1, 0), (2, 0), (2, 1)})


class Model(unittest.TestCase):
    def test_history_of_a_two_deme_model(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "m_maxL.par")
            with open(path, "w") as f:
                f.write(MAXL)
            model = report.read_model(path)
        stretches, moves, matrices, top = report.model_history(model)
        self.assertEqual(top, 1080)
        # deme 0: 4000 until the join, then twice that; deme 1 grows backward in time
        # until 300 (growth kept), ends at 900.
        self.assertEqual([(b, e, s) for b, e, s, _ in stretches[0]],
                         [(0, 900, 4000), (900, 1080, 8000)])
        self.assertEqual([(b, e) for b, e, _, _ in stretches[1]], [(0, 300), (300, 900)])
        self.assertAlmostEqual(stretches[1][1][2], 1000 * np.exp(0.3))
        self.assertEqual(stretches[1][1][3], 0.001)
        self.assertEqual(moves, [(900, 1, 0, 1.0)])
        self.assertEqual(matrices, [(0, 900, 0), (900, 1080, 1)])


class MissingFiles(unittest.TestCase):
    def test_report_names_what_is_missing_and_shows_the_rest(self):
        with tempfile.TemporaryDirectory() as work:
            folder = os.path.join(work, "m")
            os.mkdir(folder)
            with open(os.path.join(folder, "m_maxL.par"), "w") as f:
                f.write(MAXL)
            page = os.path.join(work, "page.html")
            errors = io.StringIO()
            with contextlib.redirect_stderr(errors), contextlib.redirect_stdout(io.StringIO()):
                status = report.main_with([folder, "-o", page])
            self.assertEqual(status, 0)
            text = report.read_text(page)
            for missing in ("m.bestlhoods", "m.brent_lhoods", "m_DAFpop0.txt"):
                self.assertIn(missing, errors.getvalue())
                self.assertIn(missing, text)
            self.assertEqual(text.count("<img"), 1)  # the model
            # A file that cannot be read leaves its section out, with the reason.
            with open(os.path.join(folder, "m.brent_lhoods"), "w") as f:
                f.write("Param#\tN\tDAFLHood\n0\tmany\t-12.5\n")
            errors = io.StringIO()
            with contextlib.redirect_stderr(errors), contextlib.redirect_stdout(io.StringIO()):
                self.assertEqual(report.main_with([folder, "-o", page]), 0)
            self.assertIn("search not shown", errors.getvalue())
            self.assertIn("'many'", errors.getvalue())
            self.assertEqual(report.read_text(page).count("<img"), 1)
            with contextlib.redirect_stderr(errors):
                self.assertEqual(report.main_with([os.path.join(work, "none")]), 1)

    def test_workflow_tables_without_the_best_replicate(self):
        with tempfile.TemporaryDirectory() as work:
            results = os.path.join(work, "results")
            shutil.copytree(os.path.join(HERE, "results"), results)
            os.remove(os.path.join(results, "intervals.tsv"))
            errors = io.StringIO()
            with contextlib.redirect_stderr(errors), contextlib.redirect_stdout(io.StringIO()):
                self.assertEqual(report.main_with(["--results", results]), 0)
            text = report.read_text(os.path.join(results, "report.html"))
            for missing in ("best", "intervals.tsv"):
                self.assertIn(os.path.join(results, missing), errors.getvalue())
            self.assertEqual((text.count("<img"), "<h2>Replicates</h2>" in text), (1, True))


if __name__ == "__main__":
    unittest.main()
