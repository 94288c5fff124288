// Refused inputs: every bad demes model, parameter file and command line ends with a
// message naming the field (and the line where yaml-cpp knows it) and status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demes/demes_from_par.h"
#include "demes/demes_reader.h"
#include "demes/par_from_demes.h"
#include "driver/program_runner.h"

namespace {

// Runs orvenna-demes on `args` in a scratch folder holding `files` (name, text).
TProgramResult runDemes(const std::vector<std::string>& args,
                        const std::vector<std::pair<std::string, std::string>>& files) {
  // One folder per test: CTest runs the tests of this file in parallel.
  const std::string dir = std::string(ORV_SCRATCH) + "/bad_input_" +
                          testing::UnitTest::GetInstance()->current_test_info()->name();
  // Clears what a previous run of this test left, so a name such as missing.yaml is really absent.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Each temporary stream is closed at the end of its statement, so the text is on disk before the
  // program starts.
  for (const auto& f : files) std::ofstream(dir + "/" + f.first) << f.second;
  return runProgram(ORV_DEMES_BINARY, args, dir, dir);
}

// A exists at all times and B splits from it 500 generations ago; the migration and pulse cases
// add to this model, so times above 500, such as 600 or 900, fall where B does not exist.
const char* const kGood = R"(time_units: generations
demes:
  - name: A
    epochs: [{start_size: 1000}]
  - name: B
    ancestors: [A]
    start_time: 500
    epochs: [{start_size: 800}]
)";

// A refused input and a part of the message it must give ("" for an input taken).
struct TBadInput {
  // Demes YAML or a parameter file, depending on the table that holds the case.
  std::string text;
  // A part of the error stream that must appear; an empty text means the stage must accept the
  // input instead.
  const char* message;
};

// Demes models the reader refuses.
const std::vector<TBadInput> kBadYaml = {
    {"time_units: generations\ndemes: [", "line 2"},
    {"- a\n- b\n", "a demes model is a mapping"},
    {"time_units: generations\ndemes: [5]\n", "demes[0] must be a mapping"},
    {"time_units: generations\ndemes:\n  - {name: [A], epochs: [{start_size: 1}]}\n",
     "demes[0]: name must be a text"},
    {"time_units: generations\ndemes:\n  - {name: A, epochs: [5]}\n",
     "epochs[0] must be a mapping"},
    {"time_units: generations\ndemes:\n  - {name: A, ancestors: B, epochs: [{start_size: "
     "1}]}\n",
     "ancestors must be a list of deme names"},
    {"demes:\n  - {name: A, epochs: [{start_size: 1}]}\n", "time_units is missing"},
    {"time_units: years\ndemes:\n  - {name: A, epochs: [{start_size: 1}]}\n",
     "generation_time is missing"},
    {"time_units: generations\ndemes: []\n", "at least one deme"},
    {"time_units: generations\nsurprise: 1\ndemes:\n  - {name: A, epochs: [{start_size: 1}]}\n",
     "line 2, column 1: the model: unknown field \"surprise\""},
    {"time_units: generations\ndemes:\n  - {name: A, epochs: [{start_size: 1, end_size: 2, "
     "size_function: linear, end_time: 10}]}\n",
     "size_function \"linear\" cannot be converted"},
    {"time_units: generations\ndemes:\n  - {name: A, epochs: [{start_size: 1, selfing_rate: "
     "0.1}]}\n",
     "line 3, column 54: demes[0] (A): epochs[0]: selfing_rate 0.1 cannot be converted"},
    {"time_units: generations\ndemes:\n  - {name: A, epochs: [{start_size: 1, cloning_rate: "
     "0.5}]}\n",
     "cloning_rate 0.5 cannot be converted"},
    {"time_units: generations\ndemes:\n  - {name: A, epochs: [{start_size: -5}]}\n",
     "sizes must be positive"},
    {"time_units: generations\ndemes:\n  - {name: A, epochs: [{start_size: many}]}\n",
     "start_size must be a number, read \"many\""},
    {"time_units: generations\ndemes:\n  - {name: A, epochs: [{start_size: 1}]}\n"
     "  - {name: A, epochs: [{start_size: 1}]}\n",
     "given to two demes"},
    {"time_units: generations\ndemes:\n  - {name: 1A, epochs: [{start_size: 1}]}\n",
     "not an identifier"},
    {"time_units: generations\ndemes:\n  - {name: B, ancestors: [A], start_time: 5, epochs: "
     "[{start_size: 1}]}\n",
     "ancestor \"A\" is not a deme listed before this one"},
    {"time_units: generations\ndemes:\n  - {name: A, epochs: [{end_time: 100, start_size: 1}, "
     "{end_time: 200, start_size: 1}]}\n",
     "epochs[1]: end_time 200 must be 0 or more and below the epoch's start 100"},
    {"time_units: generations\ndemes:\n  - {name: A, epochs: [{start_size: 1, end_size: 5}]}\n",
     "first epoch of a deme without start must have a constant size"},
    {"time_units: generations\ndemes:\n  - {name: A, epochs: [{start_size: 10}]}\n"
     "  - {name: B, ancestors: [A], proportions: [0.5], start_time: 5, epochs: [{start_size: "
     "1}]}\n",
     "proportions must sum to 1"},
    {"time_units: generations\ndemes:\n  - {name: A, start_time: 100, epochs: [{start_size: "
     "1}]}\n",
     "a deme with a finite start_time needs ancestors"},
    {std::string(kGood) + "migrations:\n  - {source: A, dest: B, rate: 2}\n",
     "rate must be from 0 to 1"},
    {std::string(kGood) + "migrations:\n  - {source: A, dest: B, rate: 0.1, start_time: 900}\n",
     "goes beyond the times where all its demes exist"},
    {std::string(kGood) + "migrations:\n  - {source: A, dest: C, rate: 0.1}\n",
     "\"C\" is not a deme"},
    {std::string(kGood) + "migrations:\n  - {demes: [A, B], rate: 0.6}\n"
                          "  - {source: A, dest: B, rate: 0.1, end_time: 100}\n",
     "overlaps an earlier one"},
    {std::string(kGood) + "migrations:\n  - {demes: [A, B], rate: 0.6, end_time: 100}\n"
                          "  - {source: A, dest: B, rate: 0.6, start_time: 100}\n",
     ""},
    {std::string(kGood) + "pulses:\n  - {sources: [A], dest: B, time: 600, proportions: "
                          "[0.1]}\n",
     "B does not exist at time 600"},
    {std::string(kGood) + "pulses:\n  - {sources: [A], dest: B, time: 60, proportions: "
                          "[0.1, 0.2]}\n",
     "one value per source"},
    {std::string(kGood) + "pulses:\n  - {sources: [A], dest: B, time: 60, proportions: "
                          "[1.5]}\n",
     "proportions must be from 0 to 1"},
};

// Models the reader takes but a parameter file cannot hold.
const std::vector<TBadInput> kBeyondAParameterFile = {
    {"time_units: generations\ndemes:\n  - {name: A, epochs: [{end_time: 1e300, start_size: "
     "1}, {start_size: 2}]}\n",
     "beyond the times a parameter file holds"},
    {"time_units: generations\ndemes:\n  - {name: A, epochs: [{start_size: 1e300}]}\n",
     "cannot be written as a deme size"},
    {"time_units: generations\ndemes:\n  - {name: A, epochs: [{end_time: 10, start_size: "
     "1e300}, {start_size: 2}]}\n",
     "exceeds the 2147483647 a parameter file holds"},
    {"time_units: generations\ndemes:\n  - {name: A, epochs: [{end_time: 10.2, start_size: "
     "1}, {end_time: 10.1, start_size: 2}, {start_size: 3}]}\n",
     "shorter than a generation"},
};

// A parameter file of two demes with a DNA block.
std::string twoDemePar(const std::string& sizes, const std::string& samples,
                       const std::string& matrices, const std::string& events) {
  // The four parts are spliced in as raw text, so each must end with a newline; the rest is fixed:
  // two demes, no growth, one chromosome and one DNA block.
  return "//title\n2 demes\n//sizes\n" + sizes + "//samples\n" + samples +
         "//growth\n0\n0\n//matrices\n" + matrices + "//events\n" + events +
         "//chromosomes\n1 0\n//blocks\n1\n//block\nDNA 10 0 1e-7 0.33\n";
}
// A matrix count of zero, in the slot where the migration case gives 1 followed by its //matrix.
const std::string kNoMigration = "0\n";

// Parameter files whose model demes cannot state.
const std::vector<TBadInput> kParameterFilesDemesCannotState = {
    {twoDemePar("1000\n1000\n", "4\n4\n", kNoMigration,
                "1 historical event\n100 0 0 0 0.1 0 0 instbot\n"),
     "instantaneous bottleneck"},
    {twoDemePar("1000\n1000\n", "4 0 0.5\n4\n", kNoMigration,
                "1 historical event\n100 1 0 1 1 0 0\n"),
     "inbreeding coefficient"},
    {twoDemePar("1000\n1000\n", "4\n4\n", kNoMigration,
                "1 historical event\n100 1 0 1 1 -0.01 0\n"),
     "keeps the growth rate -0.01 in its oldest epoch"},
    {twoDemePar("1000\n1000\n", "4\n4\n", "1\n//matrix\n0 0.01\n0 0\n",
                "1 historical event\n100 1 0 1 1 0 keep\n"),
     "migrate to deme 1, whose own lineages all left"},
    {twoDemePar("1000\n1000\n", "4\n4\n", kNoMigration,
                "2 historical events\n100 1 0 1 1 0 0\n200 0 1 0.5 1 0 0\n"),
     "event no.2: sends lineages of deme 0 to deme 1, whose own lineages all left"},
};

// Where an input is refused: by the demes reader, by the writer of its parameter file
// (the model itself is read), or by the reader of parameter files.
enum class TStage { demesReader, parFileWriter, parFileReader };

// Whether `stage` takes `text`, its messages on the error stream.
bool takes(TStage stage, const std::string& text) {
  // One model is filled by whichever stage runs; only the returned flag and the captured messages
  // are judged.
  TDemesModel model;
  switch (stage) {
    case TStage::demesReader:
      // The name bad.yaml is what the caller later expects in the "ERROR in file" line.
      return readDemesText(text, "bad.yaml", model);
    case TStage::parFileWriter: {
      // The writer stage needs a model the reader takes; EXPECT_TRUE reports a reader failure yet
      // still lets the writer run.
      EXPECT_TRUE(readDemesText(text, "model.yaml", model));
      TParOptions options;
      options.block = "DNA 10 0 1e-7 0.33";
      std::ostringstream par;
      // The written text is discarded; only whether the writer accepted the model counts.
      return writeParFile(model, options, par);
    }
    case TStage::parFileReader:
      return demesFromParText(text, "bad.par", TYamlOptions(), model);
  }
  // Reached only for a value outside the three stages, since every case returns; it keeps every
  // path of the function returning a value.
  return true;
}

// Every refused input names the field (the demes reader also the file); the one input
// of the tables taken (rates that only touch at a bound) is a valid model.
TEST(DemesBadInput, RefusedInputsNameTheField) {
  // Pairs each table with the stage that must refuse its inputs; the member is a reference, so the
  // vectors are not copied.
  const struct {
    TStage stage;
    const std::vector<TBadInput>& inputs;
  } tables[] = {
      {TStage::demesReader, kBadYaml},
      {TStage::parFileWriter, kBeyondAParameterFile},
      {TStage::parFileReader, kParameterFilesDemesCannotState},
  };
  for (const auto& table : tables)
    for (const TBadInput& c : table.inputs) {
      SCOPED_TRACE(c.text);
      // Capture must start before the stage runs and be collected right after, since the reader,
      // writer and parser report on the error stream.
      testing::internal::CaptureStderr();
      const bool taken = takes(table.stage, c.text);
      const std::string err = testing::internal::GetCapturedStderr();
      // The one empty message belongs to two migrations that meet at time 100 without overlapping;
      // that input must be taken, and the error checks are skipped.
      if (std::string(c.message).empty()) {
        EXPECT_TRUE(taken) << err;
        continue;
      }
      // A refusal must both fail and say why: the expected part has to appear in the captured
      // text.
      EXPECT_FALSE(taken);
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
      // Only reader cases are checked for the file name; the writer stage reads under model.yaml
      // and the parameter reader under bad.par.
      if (table.stage == TStage::demesReader) {
        EXPECT_NE(err.find("ERROR in file \"bad.yaml\""), std::string::npos) << err;
      }
    }
}

TEST(DemesBadInput, CommandLineRefusalsExitWithStatusOne) {
  const std::vector<std::pair<std::string, std::string>> files = {{"good.yaml", kGood},
                                                                  {"bad.yaml", "time_units: [\n"}};
  // to-yaml on good.yaml feeds a YAML text to the parameter reader, and a.par is never written, so
  // its expected message shows the misplaced --samples is refused before any file is read.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "a command is missing"},
      {{"to-json", "good.yaml"}, "unknown command"},
      {{"to-par", "good.yaml", "--block", "DNA 10 0 1e-7 0.33"}, "to-par needs --samples"},
      {{"to-par", "good.yaml", "--samples", "A=2"}, "to-par needs --block"},
      {{"to-par", "good.yaml", "--samples", "A=two", "--block", "DNA 10 0 1e-7 0.33"},
       "--samples takes name=n"},
      {{"to-par", "good.yaml", "--samples", "C=2", "--block", "DNA 10 0 1e-7 0.33"},
       "\"C\", which is not a deme"},
      {{"to-par", "good.yaml", "--samples", "A=2", "--block", "DNA 10 0 1e-7 0.33", "--ploidy",
        "0"},
       "--ploidy must be"},
      {{"to-par", "good.yaml", "--samples", "A=2", "--block", "NOTATYPE 1 2 3"},
       "refused by the model reader"},
      {{"to-par", "missing.yaml", "--samples", "A=2", "--block", "DNA 10 0 1e-7 0.33"},
       "unable to read the demes file"},
      {{"to-par", "bad.yaml", "--samples", "A=2", "--block", "DNA 10 0 1e-7 0.33"},
       "ERROR in file \"bad.yaml\", line 2"},
      {{"to-yaml", "good.yaml"}, "ERROR in file \"good.yaml\""},
      {{"to-yaml", "missing.par"}, "unable to read the parameter file"},
      {{"to-yaml", "a.par", "--samples", "A=2"}, "--samples belongs to to-par"},
  };
  // Each case gets a freshly written folder; a refusal must give status 1, print nothing on
  // standard output and name its cause on the error stream.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const TProgramResult r = runDemes(c.args, files);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// Times that are not whole generations are rounded, with a warning naming them.
TEST(DemesBadInput, RoundedTimesAreWarnedAbout) {
  // In years with a generation time of 29, the end time 1000 is 1000 / 29 = 34.48 generations,
  // written as 34; the older epoch's 100 individuals appear as 200 gene copies.
  const TProgramResult r =
      runDemes({"to-par", "years.yaml", "--samples", "A=1", "--block", "DNA 10 0 1e-7 0.33"},
               {{"years.yaml",
                 "time_units: years\ngeneration_time: 29\ndemes:\n  - {name: A, "
                 "epochs: [{end_time: 1000, start_size: 100}, {start_size: 50}]}\n"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("WARNING: A's epoch 0 end_time is 34.48"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("\n34 0 0 0 200 0 0 absoluteresize"), std::string::npos) << r.out;
}

// The example of examples/ converts, runs in the program and converts back.
TEST(DemesExample, ConvertsRunsAndConvertsBack) {
  std::ifstream in(std::string(ORV_EXAMPLES) + "/demes/out_of_africa.yaml");
  ASSERT_TRUE(in);
  std::stringstream yaml;
  yaml << in.rdbuf();
  // Converts the example with five individuals sampled in each of YRI, CEU and CHB.
  TProgramResult r = runDemes({"to-par", "model.yaml", "--samples", "YRI=5,CEU=5,CHB=5", "--block",
                               "DNA 1000 0 1.25e-8 0.33", "--chromosomes", "10"},
                              {{"model.yaml", yaml.str()}});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string par = r.out;
  // The program simulates it: the sampled demes are 3, 4 and 5.
  const std::string dir = std::string(ORV_SCRATCH) + "/example_run";
  // A folder apart from the one runDemes uses for this test, cleared before the parameter file
  // goes in.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/model.par") << par;
  const TProgramResult run =
      runProgram(ORV_BINARY, {"-i", "model.par", "-n", "1", "-s", "0", "-d", "-q"}, dir, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // model_DAFpop5.obs is named for deme 5, the last of the sampled demes 3 to 5, and shows the run
  // wrote output for it.
  EXPECT_TRUE(std::filesystem::exists(dir + "/model/model_DAFpop5.obs"));
  // The same parameter text goes back to YAML; the example and the result are both read again, and
  // only their deme count and time units are compared.
  r = runDemes({"to-yaml", "model.par"}, {{"model.par", par}});
  ASSERT_EQ(r.status, 0) << r.err;
  TDemesModel original, back;
  ASSERT_TRUE(readDemesText(yaml.str(), "example", original));
  ASSERT_TRUE(readDemesText(r.out, "converted back", back));
  EXPECT_EQ(back.demes.size(), original.demes.size());
  EXPECT_EQ(back.timeUnits, original.timeUnits);
}

}  // namespace
