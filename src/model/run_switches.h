// TRunSwitches: the run switches of the command line as one value. The driver owns it
// for the whole run, fills it from the options before anything is read or simulated,
// and hands it down by const reference: the settings of every parameter set, the batch
// data of every worker and every spectrum holder read the same value and never change
// it (the parameter sets read the driver's copy, which only drops SNP ascertainment for
// models that cannot give it). Tests make their own value, so no test depends on
// another's choices.
#pragma once

#include <string>

#include "foundation/my_string.h"

struct TRunSwitches {
  // --- batches, threads, memory ---------------------------------------------------
  int numBatches = 12;                     // -B
  int numThreads = 1;                      // -c (0: the thread library chooses)
  int numPolSitesToKeepInMemory = 100000;  // -k
  int numRanNumToKeep = 20000;             // -K: length of a generator's batch of deviates
  int logPrecision = 23;                   // --logprecision: bits of the logarithm table

  // --- data output ------------------------------------------------------------
  bool consoleOutput = true;                     // -q clears it
  bool OUTPUT_TESSALY = true;                    // -x clears it
  bool OUTPUT_DNA_AS_SNP = false;                // -s
  int maxNumSNPs = 0;                            // -s (0: all)
  bool printAllSites = false;                    // -S
  int useInfiniteSiteModel = 0;                  // -I
  bool generateIndividualGenotypeTable = false;  // -G
  bool outputTree = false;                       // -T
  bool recordMRCAs = false;                      // --recordMRCA
  bool writeVcf = false;                         // --vcf: the DNA of each simulation as VCF

  // --- spectra -------------------------------------------------------------------
  bool compDAF = false;           // -d
  bool compMAF = false;           // -m
  bool isMultiSFS = false;        // -u
  bool computePooledSFS = false;  // -P
  bool foldedSFS = false;         // --foldedSFS
  bool noSingleton = false;       // --nosingleton
  bool fsFiles = false;           // --fs: each spectrum file also as a .fs file
  bool pairsInOneFile = false;    // --pairsInOneFile: joint spectra of all pairs in one file
  double minValidSFSEntry = 1.0;  // -C
  bool includeMonoSites = true;   // -0 clears it

  // --- SNP ascertainment ------------------------------------------------------------
  bool SNPascertainment = false;  // -a, -A
  int ascertainedDeme = -1;       // -a
  int ascertainedSize = 0;        // -A

  // --- estimation ----------------------------------------------------------------
  double brentTOL = 0.01;          // -w
  double brentFinalRange = 1.0;    // -z
  int brentResetParam = 0;         // -y
  int timeScan = 50;               // --timeScan
  bool isInitParamValues = false;  // --initValues

  // --- input files and the start of the run -------------------------------------------
  my_string templateFileName = " ";  // -t
  my_string parFileName = " ";       // -i, or the template's .par
  std::string strTime;               // local start time, "%d/%m/20%y at %H:%M:%S"
};
