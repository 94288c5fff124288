// TSimSettings: the settings object of one parameter set (the model records read
// from a parameter file), with a view of the run switches of the command line.
#pragma once

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <string>
#include <vector>

#include "foundation/array_as_vector.h"
#include "foundation/my_string.h"
#include "foundation/sorted_array.h"
#include "model/block.h"
#include "model/historical_event.h"
#include "model/migration_matrix.h"
#include "model/run_switches.h"
#include "parameters/template_parameters.h"

class TParLineReader;
struct TParEcho;

class TSimSettings {
 public:
  // The switches the model is read and simulated under (the run sequence's model
  // switches, or a test's), outliving these settings.
  explicit TSimSettings(const TRunSwitches& runSwitches) : switches(runSwitches) {}
  TSimSettings(const TSimSettings&) = delete;
  TSimSettings& operator=(const TSimSettings&) = delete;

  const TRunSwitches& switches;

  // --- demes and samples -------------------------------------------------
  int numDemes = 0;
  MY_TArrayAsVector<int64_t> demeSizes;  // gene copies
  MY_TArrayAsVector<bool> admixedDemes;  // source of a recordadmorigin event (use .items[i])
  MY_TArrayAsVector<int> sampleSizes;    // sampled gene copies per deme
  int totSampleSize = 0;
  MY_TArrayAsVector<double> sampleAges;  // generations
  MY_TArrayAsVector<double> inbreedingCoefs;
  MY_TArrayAsVector<double> growthRates;  // per generation
  bool isPopGrowthInParFile = false;      // a growth rate, or an event's new one, is not 0
  MY_TArrayAsVector<int64_t> deathTimes;  // last event moving all lineages away, 0 if none

  // --- migration and events ----------------------------------------------
  int numMigMat = 0;                                 // matrices in the file (0: one zero matrix)
  MY_TArrayAsVector<TMigrationMatrix> migrMatrices;  // rates x CTTimeUnit
  MY_TSArrayAsVector<THistoricalEvent> events{10, 10};
  int numEvents = 0;

  // --- chromosome structures (one entry per structure) ----------------------
  int numIndependentChroms = 0;
  int differentChromStructures = 0;
  int numChromStructures = 0;
  std::vector<MY_TArrayAsVector<int64_t>> blockLengths;  // numSites of each block
  std::vector<MY_TArrayAsVector<TBlock>> blocks;
  std::vector<int> numBlocks;
  std::vector<int64_t> totNumSites;
  std::vector<double> totRecRate;
  // Some chromosome structure recombines (a non-zero total recombination rate).
  bool hasRecombiningStructure() const {
    for (double r : totRecRate)
      if (r != 0) return true;
    return false;
  }
  std::vector<double> totMutRate;
  std::vector<bool> hasMixedDataTypes;
  bool writeExpectedSFS = false;      // the last FREQ block line carried OUTEXP
  bool hasInstantBottleneck = false;  // an accepted event carries instbot
  bool isRecombiningModel = false;    // some block has recRate > 0
  // Values of the last block line read: a block line that stops early keeps them.
  TBlock blockReadValues;

  // --- parameters of a template run ---------------------------------------------------
  // The parameter definitions and value sets, copied from the master settings of the run.
  TTemplateParameters templateParams;
  // The text of the parameter file when it is held in memory: produced from the template,
  // or read from a named pipe.  A regular file is read where it stands: then the text is
  // empty and parFileSource names the file.
  std::string parFileText;
  my_string parFileSource;
  // Some parameter of the estimation file carries the keyword "reference".
  bool isReferenceParameters() const { return templateParams.sampleParams.isReferenceParameters(); }

  // Substitutes value set `index` into the template file and writes the parameter file
  // (switches.parFileName).  False, with nothing written, when the template cannot be
  // read or no such set is stored; false with the message when the write fails.
  bool createParFileFromTemplateFile(int index);
  // Substitutes `values` into the template (read once into templateParams.templateText)
  // leaving the text in parFileText; with writeMaxL also writes it to the output folder
  // as maxLikelihoodParFileName().
  bool createParFileFromTemplateFileNew(const TParamValues& values, bool writeMaxL);
  // The parameter file of the best values of a maximisation: the output folder, the
  // parameter file's name without folder and extension, then "_maxL.par".
  std::string maxLikelihoodParFileName() const;

  // --- spectrum pools and the deme to connect (rebuilt at every reading) ----------
  std::vector<int> sfsPools;  // spectrum pool of each deme, -1 for none
  int numSFSPools = 0;
  bool foundSFSPool = false;  // some deme line names its pool with sfspool
  MY_TArrayAsVector<int> connectablePops{10, 10};
  bool popToConnectFound = false;
  int popToConnect = -1;
  bool findBestConnection = false;
  int popToConnectAge = 0;

  // --- file names of the current iteration --------------------------------
  my_string inputFileName;
  my_string genericName;       // input file name without extension and directory
  my_string iterationName;     // genericName_<iteration + 1>
  my_string workingDirectory;  // genericName + "/": the output directory
  my_string outputPrefix;      // workingDirectory + iterationName
  my_string batchListFileName, batFileName, paupFileName;
  my_string trueTreesFileName, mutTreesFileName, ascTreesFileName;
  my_string logFileName, simParamFileName;
  std::ofstream TsySimulConditions;  // the simulation-conditions file
  int numIterations = 1;
  int iteration = 0;

  // --- limits on the counts of a parameter file ----------------------------
  // Counts are also refused when the rest of the file is too short to hold the lines
  // they announce, so no absurd count can size an allocation.
  static constexpr int kMaxDemes = 10000;  // an N x N matrix of doubles each (800 MB)
  static constexpr int64_t kMaxTotalSampleSize = 100000000;  // gene copies over all demes

  // --- reading a parameter file --------------------------------------------
  // Reads one model from `in`, echoes it on the console (consoleOutput) and, with
  // writeSimParam, into the simulation-conditions file. False on any error, with
  // the message on the error stream; false without a message when `in` has failed.
  bool readInputFile(std::istream& in, bool createStructures, int iteration, bool writeSimParam);
  // The reading itself, from a file or from a text in memory; `quiet` keeps the echo off
  // the console whatever consoleOutput says.
  bool readModel(TParLineReader& r, bool createStructures, bool writeSimParam, bool quiet);
  // Sets the file names of this iteration from `name`, creates the output directory
  // (unless noDirectory) and reads the file.  A regular file is read where it stands,
  // without a copy of its text.  Any other input (a named pipe) is read into parFileText
  // and, with fileText, into *fileText when it is empty; a fileText that is not empty is
  // read instead of the file: the repetitions of a run then open a pipe once, and it
  // serves them all.
  bool readInputFile(const my_string& name, bool createStructures, int iteration,
                     bool writeSimParam, bool noDirectory, std::string* fileText = nullptr);
  // Reads the model from parFileText (a template's substituted text); `quiet` as in
  // readModel (the rebuilds of an estimation are quiet: the search reports its steps).
  bool readParFileFromString(bool createStructures, int iteration, bool quiet);
  // Keeps the parameter file of a non-convergent simulation as <parFileName>_bad.par:
  // the lines of parFileText (of parFileSource when the text is empty) without their
  // leading blanks, each with a line end, and one more line end.
  void write_bad_param_file() const;
  void setFileNames(const my_string& name, int iteration);
  // The name the spectrum files of this parameter set start with: genericName, then
  // "_def<iteration + 1>" when the run has several parameter sets, so that no set
  // replaces the spectra of another.
  std::string spectrumFilePrefix() const;
  // The output folder (workingDirectory without its trailing slash).
  std::string outputDirectory() const;

  // --- chromosome structures ------------------------------------------------
  void createNewChromStructures(int n);
  bool resetChromStructures();
  // Data type of the block holding site `pos` of `chromosome`; STANDARD outside.
  DataType getDataType(int64_t pos, int chromosome) const;

  // Data type of the first block of structure 0, which decides the mode of a run.
  DataType firstDataType() const;

  // --- steps of readInputFile, in file order ---------------------------------
  void clearModelRecords();
  bool readDemes(TParLineReader& r, const TParEcho& echo);
  bool readDemeLine(TParLineReader& r, int deme);
  bool readDemeKeywords(TParLineReader& r, int deme, const std::string& words);
  bool readSamples(TParLineReader& r, const TParEcho& echo);
  bool readSampleLine(TParLineReader& r, int deme);
  bool readGrowthRates(TParLineReader& r, const TParEcho& echo);
  bool readMigrationMatrices(TParLineReader& r, const TParEcho& echo);
  bool readMatrixRow(TParLineReader& r, TMigrationMatrix& m, int matrix, int row);
  bool readEvents(TParLineReader& r, const TParEcho& echo);
  bool checkEvent(TParLineReader& r, const THistoricalEvent& e, int eventNo);
  bool readChromosomes(TParLineReader& r, const TParEcho& echo, bool createStructures);
  bool readStructure(TParLineReader& r, const TParEcho& echo, int s);
  bool readBlockLine(TParLineReader& r, const TParEcho& echo, int s, int k, bool& isBlock);
  bool readBlockNumbers(TParLineReader& r, const std::string& line, DataType type,
                        const std::string& where);
  bool appendBlock(TParLineReader& r, int s, const TBlock& b);
  void warnUnreadLines(TParLineReader& r);
  void finishStructure(int s);
  my_string readerLabel() const;
  int growthRatesLine = 0;  // line of deme 0's growth rate in the file being read

  // --- echo of the model (console: toFile false; simulation-conditions file: true) ---
  void echoDemeSizes(std::ostream& out, bool toFile) const;
  void echoSamples(std::ostream& out, bool toFile) const;
  void echoGrowthRates(std::ostream& out) const;
  void echoMigrationMatrix(std::ostream& out, bool toFile, int m) const;
  void echoEvents(std::ostream& out) const;
  void echoChromosomes(std::ostream& out, bool toFile) const;
  void echoStructure(std::ostream& out, int s) const;
  void echoBlock(std::ostream& out, bool toFile, const TBlock& b) const;
};
