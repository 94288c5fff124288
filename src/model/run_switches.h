// TSimSettingsSwitches: the run switches of the command line, shared by every
// settings object and every batch; written by the driver before any thread starts.
#pragma once

#include "foundation/my_string.h"

struct TSimSettingsSwitches {
  static inline int numBatches = 12;                           // -B
  static inline int numThreads = 1;                            // -c (0: the thread library chooses)
  static inline int numPolSitesToKeepInMemory = 100000;        // -k
  static inline int maxNumSNPs = 0;                            // -s (0: all)
  static inline bool printAllSites = false;                    // -S
  static inline int useInfiniteSiteModel = 0;                  // -I
  static inline bool compDAF = false;                          // -d
  static inline bool compMAF = false;                          // -m
  static inline bool isMultiSFS = false;                       // -u
  static inline bool computePooledSFS = false;                 // -P
  static inline bool SNPascertainment = false;                 // -a, -A
  static inline int ascertainedDeme = -1;                      // -a
  static inline int ascertainedSize = 0;                       // -A
  static inline bool noSingleton = false;                      // --nosingleton
  static inline bool generateIndividualGenotypeTable = false;  // -G
  static inline bool outputTree = false;                       // -T
  static inline bool recordMRCAs = false;                      // --recordMRCA
  static inline double brentTOL = 0.01;                        // -w
  static inline double brentFinalRange = 1.0;                  // -z
  static inline int brentResetParam = 0;                       // -y
  static inline int timeScan = 50;                             // --timeScan
  static inline bool isInitParamValues = false;                // --initValues
  static inline my_string templateFileName = " ";              // -t
  static inline my_string parFileName = " ";                   // -i, or the template's .par
};
