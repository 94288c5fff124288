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
      insertSink(d.sinkDemes, TMigr2Sink{row[j], static_cast<int16_t>(j)});
    }
  }
  if (initial) {
    for (TDeme& d : demes) {
      d.initSinkDemes = d.sinkDemes;
      d.initMigrProbaCT = 0;
      for (const TMigr2Sink& e : d.initSinkDemes) d.initMigrProbaCT += e.rate;
    }
    sinkListsChanged = false;
  } else {
    sinkListsChanged = true;
  }
}

void TDemeCollection::computeEmigrProbaForAllMigrMatrices(int numMatrices) {
  initTotMigrProbaCT = 0;
  initIsMigration = false;
  if (numMatrices <= 0 || !migrMatrices) return;
  emigrProbCT.assign(static_cast<std::size_t>(numMatrices),
                     std::vector<double>(static_cast<std::size_t>(numDemes), 0.0));
  for (int m = 0; m < numMatrices && m < migrMatrices->GetItemsInContainer(); ++m) {
    const TMigrationMatrix& matrix = (*migrMatrices)[m];
    if (!matrix.hasRows() || matrix.size < numDemes) continue;
    for (int i = 0; i < numDemes; ++i) {
      double sum = 0;
      for (int j = 0; j < numDemes; ++j)
        if (j != i && demes[static_cast<std::size_t>(j)].isAlive) sum += matrix[i][j];
      emigrProbCT[static_cast<std::size_t>(m)][static_cast<std::size_t>(i)] = sum;
      if (m == 0 && !demes[static_cast<std::size_t>(i)].hasSampleAge)
        initTotMigrProbaCT += sum * demes[static_cast<std::size_t>(i)].sampleSize;
    }
  }
  initIsMigration = initTotMigrProbaCT > 0;
}

bool TDemeCollection::resetMigrProbaInAllDemes() {
  // Each deme's own sum under the first matrix (alive sinks only), rather than the
  // shared per-model table: collections of different models can then coexist.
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
  if (!migrMatrices || index < 0 || index >= migrMatrices->GetItemsInContainer()) return;
  curMigrMatrixIndex = index;
  curMigrMatrix = &(*migrMatrices)[index];
  buildEmigrProbaListForAllDemes(false);
  isMigration = recomputeAllMigrProba();
}
