// buildDemeCollection: the model set-up of a deme collection from the records of a
// parameter set, checked for values the engine cannot simulate, with the sample's tips.
#pragma once

class TDemeCollection;
class TSimSettings;

// Checks the settings' model records, then runs the whole set-up: create_demes,
// sizes, growth rates, events, sample sizes and ages, inbreeding (in that order),
// calcInvNChoose2, the scaled sizes, the emigration lists, and create_lineagesNoRec
// with structure 0's number of sites.  Values the engine cannot simulate are refused
// here rather than met in every genealogy: among them an odd sample with inbreeding,
// and a sample taken from, or migrants sent to, a deme whose size an event (or the
// model) has set to 0.  On a bad value writes one message naming it to the error
// stream and returns false (the collection is then unusable).  The collection keeps a
// pointer to settings.migrMatrices, so the settings must outlive it and its copies;
// the caller still sets `random` before building genealogies.
bool buildDemeCollection(const TSimSettings& settings, TDemeCollection& demes);
