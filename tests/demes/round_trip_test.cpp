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

struct TRoundTrip {
  const char* name;
  const char* yaml;
  std::vector<std::pair<std::string, int>> samples;
};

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
    writeDemesYaml(back, yaml);
    TDemesModel reread;
    ASSERT_TRUE(readDemesText(yaml.str(), "written", reread)) << yaml.str();
    demestest::expectSameModel(model, reread);
  }
}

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
