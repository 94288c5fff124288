// The evaluation steps of the command line, one function per group of options, each
// returning false after printing its message when the run must stop.
#pragma once

#include "driver/any_option.h"
#include "driver/run_options.h"

// Parameter file, or template with definition / estimation files (-i -t -f -F -e -E).
bool evaluateInputFiles(AnyOption& options, TRunOptions& run);
bool evaluateNumSims(AnyOption& options, TRunOptions& run);              // -n
bool evaluateAscertainment(AnyOption& options, TRunSwitches& switches);  // -a -A --nosingleton
bool evaluateDnaAsSnp(AnyOption& options, TRunSwitches& switches);       // -s
bool evaluateMemory(AnyOption& options, TRunSwitches& switches);         // -k -K
void evaluateSpectrumKinds(AnyOption& options, TRunSwitches& switches);  // -I -u --foldedSFS -d -m
bool evaluateBatchesAndThreads(AnyOption& options, TRunSwitches& switches);  // -B -c
bool evaluateNumBoot(AnyOption& options, TRunOptions& run);                  // -b
bool evaluateSeed(AnyOption& options, TRunOptions& run);                     // -r
bool evaluateLogPrecision(AnyOption& options, TRunSwitches& switches);       // --logprecision
bool evaluateTimeScan(AnyOption& options, TRunSwitches& switches);           // --timeScan
bool evaluateFilePresence(const TRunOptions& run);                           // the input files open
bool evaluateMaximisation(AnyOption& options, TRunOptions& run);             // -M -w -L -l
bool evaluateSpectrumLikelihood(AnyOption& options, TRunSwitches& switches);  // -C -0
bool evaluateRepetitions(AnyOption& options, TRunOptions& run);               // -R
bool evaluateFinalRange(AnyOption& options, TRunSwitches& switches);          // -z
bool evaluateResetParam(AnyOption& options, TRunSwitches& switches);          // -y
