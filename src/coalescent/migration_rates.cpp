// Emigration lists and rates: built from the matrix in force and kept in agreement
// with the demes alive at every moment (matrix changes, deaths, revivals).
#include "coalescent/deme_collection.h"

void TDemeCollection::buildEmigrProbaListForAllDemes(bool initial) {
  setEmigrationLists(initial);
  if (initial)
    for (TDeme& d : demes) d.initMigrProbaCT = d.aliveSinkRate(*this);
}

void TDemeCollection::setEmigrationLists(bool initial) {
  if (initial && migrMatrices && migrMatrices->GetItemsInContainer() > 0) {
    curMigrMatrix = &(*migrMatrices)[0];
    curMigrMatrixIndex = 0;
  }
  for (TDeme& d : demes)
    d.sinkDemes =
        emigrationOrders ? emigrationOrders->list(curMigrMatrixIndex, d.demeId) : TEmigrationList();
  if (initial) {
    for (TDeme& d : demes) d.initSinkDemes = d.sinkDemes;
    sinkListsChanged = false;
    closedGroups.invalidate();
  } else {
    sinkListsChanged = true;
  }
}

bool TDemeCollection::resetMigrProbaInAllDemes() {
  // Each deme's own sum under the first matrix (alive sinks only, from its list).
  totMigrProbaCT = 0;
  for (TDeme& d : demes) {
    d.migrProbaCT = d.isAlive ? d.initMigrProbaCT : 0.0;
    totMigrProbaCT += d.numLineages * d.migrProbaCT;
  }
  return totMigrProbaCT > 0;
}

bool TDemeCollection::computeMigrProbaPerActiveDeme() {
  if (!isMigration) return false;
  totMigrProbaCT = 0;
  bool some = false;
  for (int k = 0; k < numActiveDemes; ++k) {
    TDeme& d = demes[static_cast<std::size_t>(activeDemes[static_cast<std::size_t>(k)])];
    d.migrProbaCT = d.isAlive ? d.aliveSinkRate(*this) : 0.0;
    totMigrProbaCT += d.numLineages * d.migrProbaCT;
    if (d.migrProbaCT > 0) some = true;
  }
  return some;
}

bool TDemeCollection::recomputeAllMigrProba() {
  totMigrProbaCT = 0;
  for (TDeme& d : demes) {
    d.migrProbaCT = d.isAlive ? d.aliveSinkRate(*this) : 0.0;
    totMigrProbaCT += d.numLineages * d.migrProbaCT;
  }
  return totMigrProbaCT > 0;
}

bool TDemeCollection::updateMigrProbaPerActiveDemeToDeadDeme(int deadDeme) {
  if (demes[static_cast<std::size_t>(deadDeme)].numLineages > 0) {
    reportExtinction(deadDeme);
    return false;
  }
  // The lists keep the dead deme: their walks skip it.
  return recomputeAllMigrProba();
}

void TDemeCollection::changeMigrMatrix(int index) {
  if (!migrMatrices || index < 0 || index >= migrMatrices->GetItemsInContainer()) {
    failBrokenState("change to migration matrix " + std::to_string(index) + ", which is not there");
    return;
  }
  curMigrMatrixIndex = index;
  curMigrMatrix = &(*migrMatrices)[index];
  buildEmigrProbaListForAllDemes(false);
  // A new matrix in force ends a nomig: its rates apply from here.
  migrationStopped = false;
  setMigrationFromRates(recomputeAllMigrProba());
}
