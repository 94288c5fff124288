// The function a parameter search maximises: TObjective, the interface the search
// calls (parameter values in, log10 likelihood out), and TLhoodObjective, the composite
// likelihood of the observed spectra under the template model rebuilt from the values.
#pragma once

#include <cstdint>

#include "coalescent/engine_message.h"
#include "model/sim_settings.h"
#include "parameters/param_values.h"
#include "parameters/sample_parameters.h"
#include "sfs/obs_afs.h"
#include "simulation/expected_sfs_simulator.h"

// The likelihood of a failed run, and of an evaluation whose model or genealogies
// failed: below any likelihood the search can meet.
constexpr double kWorstLhood = -3.4028234663852886e38;

class TObjective {
 public:
  virtual ~TObjective() = default;
  // log10 likelihood of the values of `params` (the simple parameters, the complex ones
  // derived from them); kWorstLhood when it cannot be evaluated.
  virtual double lhood(const TSampleParameters& params) = 0;
  // Genealogies per evaluation from now on (an objective without simulation ignores it).
  virtual void setSimsPerLhood(int /*sims*/) {}
  // From now on the monomorphic sites are left out of the likelihood: the reference
  // parameters no longer move and the polymorphic sites alone are scored.
  virtual void leaveOutMonoSites() {}
  // From now on every evaluation draws its genealogies from the streams named by `key`,
  // the same streams at every evaluation (common random numbers): the likelihood is then
  // a deterministic function of the values.  An objective without simulation ignores it.
  virtual void useCommonStreams(uint64_t /*key*/) {}
};

class TLhoodObjective : public TObjective {
 public:
  // Every argument must outlive the objective; the simulator's collection is the model
  // built from the settings, drawing from `generator` (its batches have their own).
  TLhoodObjective(TSimSettings& settings, TExpectedSFSSimulator& sfs, const TObsAFS& observed,
                  GlobalRandom& generator);

  // The template substituted with the values, read from memory into the settings, its
  // collection rebuilt and scored.
  double lhood(const TSampleParameters& params) override;
  void setSimsPerLhood(int sims) override { simsPerLhood = sims; }
  void leaveOutMonoSites() override { includeMonoSites = false; }
  void useCommonStreams(uint64_t key) override {
    commonStreams = true;
    streamKey = key;
  }

  // The likelihood of the model as it is built, without a rebuild.
  double currentModelLhood();
  // Back to the run's monomorphic class (-0), at the start of a search.
  void resetMonoSites() { includeMonoSites = settings.switches.includeMonoSites; }
  // The monomorphic sites are left out although the run scores them.
  bool monoSitesLeftOut() const { return includeMonoSites != settings.switches.includeMonoSites; }
  // The factor that rescales estimates made without the monomorphic sites, from the
  // expected spectra of the last evaluation and the first observation.
  double rescaleFactor() const;
  // The best likelihood the observed spectra allow, with the current monomorphic class.
  double maxObservedLhood() const;

  TSimSettings& settings;
  TExpectedSFSSimulator& sfs;
  const TObsAFS& observed;
  GlobalRandom& generator;    // of the rebuilt collection (template-level draws)
  TParamValues paramValues;   // the texts substituted into the template at the last rebuild
  int simsPerLhood = 0;       // genealogies per evaluation
  bool includeMonoSites;      // the monomorphic sites are scored
  int failedEvaluations = 0;  // model or genealogies that could not be made
  int scoredEvaluations = 0;  // evaluations that gave a likelihood
  // The reports of the genealogies that failed, each distinct one counted: a failure
  // belongs to the values tried, not to the model (see reportSearchFailures).
  TMessageTally failures;
  uint64_t runSeed = 0;        // the seed the common streams derive from
  bool commonStreams = false;  // every evaluation reseeds the batch generators from streamKey
  uint64_t streamKey = 0;

 private:
  bool rebuildModel();
  void reseedBatchGenerators();
};

// The genealogies that failed during the search of `objective`, each distinct report
// once with its count; when no evaluation gave a likelihood (and the search was not
// stopped), the model itself cannot be simulated and is kept as "<name>_bad.par".
void reportSearchFailures(TLhoodObjective& objective);

// The maximum likelihood the observed spectra allow: with both kinds of spectra the sum
// of the two kinds', as the likelihoods of the search are.
double maxObservedLhood(const TObsAFS& observed, const TRunSwitches& switches,
                        bool includeMonoSites);
