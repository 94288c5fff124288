// A demes model converted to a parameter file and back is the same model; a model
// written as YAML reads back the same.
#include <gtest/gtest.h>

#include <sstream>

#include "demes/demes_from_par.h"
#include "demes/demes_reader.h"
#include "demes/demes_writer.h"
#include "demes/par_from_demes.h"
#include "demes_fixtures.h"

namespace {

// samples pairs a deme name with its number of sampled individuals, handed to the parameter
// writer.
struct TRoundTrip {
  const char* name;
  const char* yaml;
  std::vector<std::pair<std::string, int>> samples;
};

// The third model leaves X's first epoch and all of Y's epochs to the default size 5000, ends
// ghost at 150 without sampling it, and has two pulses at time 160 whose listed order must
// survive.
const TRoundTrip kModels[] = {
    {"one constant deme",
     R"(
time_units: generations
demes:
  - name: pop
    epochs: [{start_size: 1000}]
)",
     {{"pop", 5}}},
    {"splits, growth, symmetric and asymmetric migration, years",
     R"(
description: three demes of a root
time_units: years
generation_time: 25
demes:
  - name: A
    epochs:
      - {end_time: 50000, start_size: 12000}
      - {start_size: 8000}
  - name: B
    ancestors: [A]
    start_time: 25000
    epochs:
      - {end_time: 5000, start_size: 2000}
      - {start_size: 2000, end_size: 30000}
  - name: C
    ancestors: [A]
    start_time: 12500
    epochs: [{start_size: 1500, end_size: 700}]
migrations:
  - {demes: [B, C], rate: 1e-4}
  - {source: A, dest: B, rate: 5e-5, start_time: 20000, end_time: 2500}
  - {source: C, dest: A, rate: 2e-4, start_time: 10000}
)",
     {{"A", 3}, {"B", 2}, {"C", 4}}},
    {"an ancestral deme that ends, admixture at a deme's start, pulses",
     R"(
time_units: generations
defaults:
  epoch: {start_size: 5000}
demes:
  - name: anc
    epochs: [{end_time: 1000, start_size: 20000}]
  - name: X
    ancestors: [anc]
    epochs:
      - {end_time: 300}
      - {start_size: 3000, end_size: 9000}
  - name: Y
    ancestors: [anc]
  - name: Z
    ancestors: [X, Y]
    proportions: [0.25, 0.75]
    start_time: 200
    epochs: [{start_size: 400}]
  - name: ghost
    ancestors: [Y]
    start_time: 800
    epochs: [{end_time: 150, start_size: 100}]
migrations:
  - {demes: [X, Y], rate: 1e-3, start_time: 500, end_time: 100}
pulses:
  - {sources: [ghost], dest: X, time: 400, proportions: [0.1]}
  - {sources: [X, ghost], dest: Y, time: 160, proportions: [0.2, 0.05]}
  - {sources: [Y], dest: X, time: 160, proportions: [0.3]}
  - {source: Z, dest: Y, time: 50, proportion: 0.5}
)",
     {{"X", 2}, {"Y", 2}, {"Z", 1}}},
};

// Each model goes YAML, parameter file, model, YAML, model, and the last must equal the first
// within 1e-9, including the years of the second model.
TEST(DemesRoundTrip, YamlToParToYamlGivesTheSameModel) {
  for (const TRoundTrip& c : kModels) {
    SCOPED_TRACE(c.name);
    TDemesModel model;
    ASSERT_TRUE(readDemesText(c.yaml, c.name, model));
    TParOptions options;
    options.samples = c.samples;
    options.block = "FREQ 1 0 2e-8 OUTEXP";
    options.source = "model.yaml";
    std::ostringstream par;
    ASSERT_TRUE(writeParFile(model, options, par));
    TDemesModel back;
    ASSERT_TRUE(demesFromParText(par.str(), "model.par", TYamlOptions(), back)) << par.str();
    std::ostringstream yaml;
    // The model back from the parameter file is written out and read again, so the comparison is
    // between two resolved models.
    writeDemesYaml(back, yaml);
    TDemesModel reread;
    ASSERT_TRUE(readDemesText(yaml.str(), "written", reread)) << yaml.str();
    demestest::expectSameModel(model, reread);
  }
}

// Skips the parameter file; here the description is compared too, which the other test leaves
// aside.
TEST(DemesRoundTrip, WrittenYamlReadsBackTheSameModel) {
  for (const TRoundTrip& c : kModels) {
    SCOPED_TRACE(c.name);
    TDemesModel model;
    ASSERT_TRUE(readDemesText(c.yaml, c.name, model));
    std::ostringstream yaml;
    writeDemesYaml(model, yaml);
    TDemesModel reread;
    ASSERT_TRUE(readDemesText(yaml.str(), "written", reread)) << yaml.str();
    demestest::expectSameModel(model, reread);
    EXPECT_EQ(reread.description, model.description);
  }
}

}  // namespace

namespace {

// What the reader fills in: epoch sizes and end times, start times from ancestors, time
// bounds of migrations (where all their demes exist), symmetric migrations as ordered
// pairs, asymmetric ones alone.
TEST(DemesReader, DefaultsAreResolved) {
  TDemesModel m;
  // The defaults block supplies the rate 1e-4 of the symmetric migration, which gives none.
  ASSERT_TRUE(readDemesText(R"(
time_units: years
generation_time: 30
defaults:
  migration: {rate: 1e-4}
demes:
  - name: A
    epochs: [{end_time: 900, start_size: 100}, {end_time: 300, end_size: 50},
             {end_time: 100, start_size: 70}]
  - {name: B, ancestors: [A], start_time: 600, epochs: [{start_size: 10}]}
  - {name: C, ancestors: [A], epochs: [{start_size: 20}]}
migrations:
  - {demes: [A, B]}
  - {source: B, dest: C, rate: 2e-4, end_time: 50}
)",
                            "defaults", m));
  ASSERT_EQ(m.demes.size(), 3u);
  // A's second epoch has no start_size and its third no end_size; both are filled from
  // neighbouring values.
  const std::vector<TDemesEpoch>& a = m.demes[0].epochs;
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[1].startSize, 100);  // the end size of the epoch before
  EXPECT_EQ(a[1].endSize, 50);
  EXPECT_EQ(a[2].endSize, 70);  // the start size
  // B's only epoch, without an end_time, reaches the present.
  EXPECT_EQ(m.demes[1].epochs[0].endTime, 0);
  EXPECT_EQ(m.demes[2].startTime, 100);  // its ancestor's end
  // A single ancestor gets the proportion 1.
  EXPECT_EQ(m.demes[2].proportions, std::vector<double>{1.0});
  // Times stay in years despite generation_time 30; the symmetric pair becomes B to A and A to B,
  // in that order, each from 600, where B starts, to 100, where A ends, and B to C starts at C's
  // start, 100.
  ASSERT_EQ(m.migrations.size(), 3u);
  const struct {
    const char* source;
    const char* dest;
    double rate, start, end;
  } expected[] = {
      {"B", "A", 1e-4, 600, 100}, {"A", "B", 1e-4, 600, 100}, {"B", "C", 2e-4, 100, 50}};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(m.migrations[k].source, expected[k].source);
    EXPECT_EQ(m.migrations[k].dest, expected[k].dest);
    EXPECT_EQ(m.migrations[k].rate, expected[k].rate);
    EXPECT_EQ(m.migrations[k].startTime, expected[k].start);
    EXPECT_EQ(m.migrations[k].endTime, expected[k].end);
  }
}

// A parameter file written by hand (the two-deme example): demes named by index, times in
// generations, sizes of gene copies halved.
TEST(DemesFromPar, HandWrittenFileGivesItsModel) {
  TDemesModel m;
  // The deme numbers of the file become the names deme0 and deme1, and times stay in generations.
  ASSERT_TRUE(demesFromParFile(std::string(ORV_EXAMPLES) + "/two_demes.par", TYamlOptions(), m));
  TDemesModel expected;
  ASSERT_TRUE(readDemesText(R"(
time_units: generations
demes:
  - {name: deme0, epochs: [{start_size: 5000}]}
  - {name: deme1, ancestors: [deme0], start_time: 2000, epochs: [{start_size: 5000}]}
migrations:
  - {demes: [deme0, deme1], rate: 0.0005, end_time: 0}
)",
                            "expected", expected));
  // expectSameModel looks up the first model's names in the second, so the generated names must be
  // exactly deme0 and deme1.
  demestest::expectSameModel(expected, m);
}

}  // namespace
