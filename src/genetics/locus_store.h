// TLocusStore: the sampled genes' states at the polymorphic sites of finished
// chromosomes, one locus matrix per chromosome and deme, with the simulation's site
// lists that name the matrices' columns.
#pragma once

#include <vector>

#include "coalescent/deme_collection.h"
#include "foundation/array_as_vector.h"
#include "genetics/locus_array.h"
#include "genetics/node_state_table.h"
#include "genetics/polym_site_info.h"

// The polymorphic sites of every chromosome of a simulation, one list per chromosome.
// Batches share the simulation's lists: each touches only its own chromosomes' lists.
using TSiteLists = std::vector<MY_TArrayAsVector<TPolymSiteInfo>>;

class TLocusStore {
 public:
  // Matrices of the sampled genes of `genealogy`, captured from `nodeStates`; both must
  // outlive the store.
  TLocusStore(const TDemeCollection& genealogy, const TNodeStateTable& nodeStates)
      : collection(genealogy), polymSites(nodeStates) {}
  TLocusStore(const TLocusStore&) = delete;
  TLocusStore& operator=(const TLocusStore&) = delete;

  // One locus list per deme of the collection, every sampled deme's emptied with room
  // for n chromosomes.
  void ReserveLoci(int n);
  // One locus matrix per sampled deme from the states the genealogy holds.
  void writeLocusDataToArrayNew();
  // Appends to deme d's list one matrix of its sampled genes' states held in memory.
  void printHaplotypesToDataArray(int d);
  // Every deme's locus matrices freed.
  void flushLoci();
  // Moves the matrices of `batch` to the end of these lists, deme by deme.
  void takeLoci(TLocusStore& batch);

  const MY_TArrayAsVector<TPolymSiteInfo>& sites(int chrom) const {
    return (*polSitesInfo)[static_cast<std::size_t>(chrom)];
  }
  // The simulation's site lists, none before they are pointed at.
  const TSiteLists& siteLists() const {
    static const TSiteLists none;
    return polSitesInfo ? *polSitesInfo : none;
  }
  int numSiteLists() const { return static_cast<int>(siteLists().size()); }

  const TDemeCollection& collection;   // whose sampled genes the matrices hold
  const TNodeStateTable& polymSites;   // the node states a finished chromosome leaves
  TSiteLists* polSitesInfo = nullptr;  // the simulation's site lists (not owned)
  // Per deme, one locus matrix per chromosome; one list per deme of the collection
  // from ReserveLoci on.
  std::vector<TLocusList> loci;
  int storeFirstChrom = 0;  // chromosome of the first locus matrix
};
