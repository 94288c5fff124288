// The recombination part of the site report at the head of a project file: how many
// crossovers the simulation made and where, grouped by chromosome.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <utility>
#include <vector>

class TBatchData;

// Site report at the head of a project file: the polymorphic sites of the simulation's
// numChroms chromosomes, with the ascertained ones when the switch asks for them.
void writePolSiteInfo(std::ostream& out, const TBatchData& data, int numChroms);
// The same with the ascertained part written or not whatever the switch says.
void writePolSiteInfo(std::ostream& out, const TBatchData& data, int numChroms, bool ascertained);

// One crossover: chromosome index (0-based) and the 0-based site position.
using TRecEventSite = std::pair<int, int64_t>;

// Written after writePolSiteInfo when the chromosomes recombine.
// Chromosomes are numbered from 1, in increasing order; within a chromosome the
// positions keep the order of `events`.
void writeRecombinationReport(std::ostream& out, int64_t totNumRecs,
                              const std::vector<TRecEventSite>& events);
