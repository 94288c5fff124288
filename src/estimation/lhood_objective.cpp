#include "estimation/lhood_objective.h"

#include "coalescent/build_deme_collection.h"
#include "foundation/interruption.h"
#include "sfs/sfs_lhood.h"

namespace {

// The likelihood of the last observation of one kind against the expected spectra.
double lastObservationLhood(TExpectedSFS& acc, const TObsAFS& obs, bool isMAF, bool multi,
                            bool includeMonoSites) {
  if (multi) {
    const std::vector<multiSFS>& list = obs.multi(isMAF);
    if (list.empty()) return 0;
    return (isMAF ? acc.expMultiMAF : acc.expMultiDAF).computeLhood(list.back(), includeMonoSites);
  }
  const std::vector<AFS>& list = obs.afs(isMAF);
  if (list.empty()) return 0;
  return (isMAF ? acc.expMAF : acc.expDAF).computeTotLogLHood(list.back(), includeMonoSites);
}

}  // namespace

TLhoodObjective::TLhoodObjective(TSimSettings& s, TExpectedSFSSimulator& simulator,
                                 const TObsAFS& obs, GlobalRandom& random)
    : settings(s),
      sfs(simulator),
      observed(obs),
      generator(random),
      includeMonoSites(s.switches.includeMonoSites) {
  sfs.demeCollection.failureTally = &failures;
}

// The expected spectra of simsPerLhood genealogies, made relative and scored against the
// last observation of each kind requested (the sum of the two with -m and -d).
double TLhoodObjective::currentModelLhood() {
  const TRunSwitches& sw = settings.switches;
  if (commonStreams) reseedBatchGenerators();
  if (sfs.generateSFSPerSimulationNoRec(simsPerLhood) != 1) {
    // A computation a stop request ended says nothing of the model.
    if (!sfs.interrupted) ++failedEvaluations;
    return kWorstLhood;
  }
  ++scoredEvaluations;
  TExpectedSFS& acc = sfs.expSFS;
  acc.setMutRate(settings.blocks[0][0].mutRate);
  acc.setNumSims(sfs.numGenealogies);
  acc.setRelativeValues(&observed);
  double lhood = 0;
  if (sw.compMAF)
    lhood += lastObservationLhood(acc, observed, true, sw.isMultiSFS, includeMonoSites);
  if (sw.compDAF)
    lhood += lastObservationLhood(acc, observed, false, sw.isMultiSFS, includeMonoSites);
  return lhood;
}

// Batch b draws from stream b + 1 of the key's own seed, itself a stream of the run
// seed beyond those of the run's generators: the same genealogies' random numbers at
// every evaluation with that key, whatever the number of threads.
void TLhoodObjective::reseedBatchGenerators() {
  const uint64_t keySeed = deriveStreamSeed(runSeed, streamKey);
  for (std::size_t b = 0; b < sfs.batchGenerators.size(); ++b) {
    GlobalRandom& g = sfs.batchGenerators[b];
    g.InitializeGenerator(deriveStreamSeed(keySeed, b + 1), g.batchLength());
  }
}

bool TLhoodObjective::rebuildModel() {
  if (!settings.createParFileFromTemplateFileNew(paramValues, false)) return false;
  if (!settings.readParFileFromString(true, 0, true)) return false;
  sfs.demeCollection = TDemeCollection();
  if (!buildDemeCollection(settings, sfs.demeCollection)) return false;
  sfs.demeCollection.random = &generator;
  sfs.demeCollection.failureTally = &failures;
  return true;
}

double TLhoodObjective::lhood(const TSampleParameters& params) {
  paramValues = TParamValues(params.params);
  if (!rebuildModel()) {
    ++failedEvaluations;
    return kWorstLhood;
  }
  return currentModelLhood();
}

void reportSearchFailures(TLhoodObjective& objective) {
  objective.failures.writeAndClear(
      "Genealogies that failed during the search (the likelihood of their values counted as "
      "the worst):");
  if (objective.scoredEvaluations == 0 && objective.failedEvaluations > 0 &&
      !interruptionRequested())
    objective.settings.write_bad_param_file();
}

double TLhoodObjective::rescaleFactor() const {
  const TRunSwitches& sw = settings.switches;
  const bool isMAF = !sw.compDAF;
  const TExpectedSFS& acc = sfs.expSFS;
  if (sw.isMultiSFS && !observed.multi(isMAF).empty())
    return (isMAF ? acc.expMultiMAF : acc.expMultiDAF)
        .computeRescaleFactorFromMultiSFS(observed.multi(isMAF)[0]);
  if (!sw.isMultiSFS && !observed.afs(isMAF).empty())
    return (isMAF ? acc.expMAF : acc.expDAF).computeRescaleFactorFromAFS(observed.afs(isMAF)[0]);
  return 1;
}

double TLhoodObjective::maxObservedLhood() const {
  return ::maxObservedLhood(observed, settings.switches, includeMonoSites);
}

double maxObservedLhood(const TObsAFS& observed, const TRunSwitches& switches,
                        bool includeMonoSites) {
  // With both kinds the likelihoods are sums of the two, and so is the best possible one.
  if (switches.compMAF && switches.compDAF)
    return computeMaxObsLhood(observed, true, includeMonoSites) +
           computeMaxObsLhood(observed, false, includeMonoSites);
  return computeMaxObsLhood(observed, includeMonoSites);
}
