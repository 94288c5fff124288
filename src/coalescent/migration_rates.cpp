// Emigration lists and rates: built from the matrix in force and kept in agreement
// with the demes alive at every moment (matrix changes, deaths, revivals).
#include "coalescent/deme_collection.h"

void TDemeCollection::buildEmigrProbaListForAllDemes(bool initial) {
  if (initial && migrMatrices && migrMatrices->GetItemsInContainer() > 0) {
    curMigrMatrix = &(*migrMatrices)[0];
    curMigrMatrixIndex = 0;
  }
  const bool usable = curMigrMatrix && curMigrMatrix->hasRows() && curMigrMatrix->size >= numDemes;
  for (TDeme& d : demes) {
    d.sinkDemes.clear();
    if (!usable) continue;
    const double* row = (*curMigrMatrix)[d.demeId];
    for (int j = 0; j < numDemes; ++j) {
      if (j == d.demeId || !demes[static_cast<std::size_t>(j)].isAlive || !(row[j] > 0)) continue;
      d.sinkDemes.push_back(TMigr2Sink{row[j], static_cast<int16_t>(j)});
    }
    sortEmigrationList(d.sinkDemes);
  }
  if (initial) {
    for (TDeme& d : demes) {
      d.initSinkDemes = d.sinkDemes;
      d.initMigrProbaCT = 0;
      for (const TMigr2Sink& e : d.initSinkDemes) d.initMigrProbaCT += e.rate;
    }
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
  for (TDeme& d : demes) {
    for (auto it = d.sinkDemes.begin(); it != d.sinkDemes.end(); ++it) {
      if (it->sink == deadDeme) {
        d.sinkDemes.erase(it);
        sinkListsChanged = true;
        break;
      }
    }
  }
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
