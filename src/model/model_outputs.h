// What a model can give of the outputs the run's switches ask for: the checks made once
// a parameter set is read, before anything is simulated, each refusal with its message.
#pragma once

class TSimSettings;

// How SNP ascertainment (-a, -A), read from the settings' switches, meets a model.
enum class TAscertainmentCheck {
  fits,         // not asked for, or the model can give ascertained data
  notForModel,  // asked for on data neither DNA nor frequency data: the model is simulated
                // without it (message written)
  refused,      // a deme or a panel the model does not have (message written)
};
TAscertainmentCheck checkAscertainment(const TSimSettings& s);

// False, with a message, when the switches ask for an output this model of simulated data
// cannot give: spectra without -s or of data other than DNA alone, a genotype table or
// VCF files without DNA in the first block, genotypic data (`genotypic`) from an odd sample.
bool refuseUnproducibleOutputs(const TSimSettings& s, bool genotypic);
