// Echo of a parameter file on the console and in the simulation-conditions file.
// Numbers are written in the stream's current format: the fixed notation left by a
// printed matrix or block line applies to everything written after it.
#include <iomanip>
#include <ostream>

#include "model/sim_settings.h"
#include "model/time_unit.h"

// The sfspool column goes only to the file and only when foundSFSPool is set; the console never
// shows it.
void TSimSettings::echoDemeSizes(std::ostream& out, bool toFile) const {
  out << "\nDeme sizes\n";
  for (int i = 0; i < numDemes; ++i) {
    out << "Deme " << i << "\t" << demeSizes[i];
    if (toFile && foundSFSPool) out << "\tsfspool\t" << sfsPools[static_cast<std::size_t>(i)];
    out << "\n";
  }
  out << "\n";
}

// The console copy gets one extra blank line after the sample ages, the only layout difference
// between the two copies here.
void TSimSettings::echoSamples(std::ostream& out, bool toFile) const {
  out << "\nSample sizes\n";
  for (int i = 0; i < numDemes; ++i) out << "Deme " << i << "\t" << sampleSizes[i] << "\n";
  out << "\nSample ages\n";
  for (int i = 0; i < numDemes; ++i) out << "Deme " << i << "\t" << sampleAges[i] << "\n";
  if (!toFile) out << "\n";
  out << "\nInbreeding coefficients\n";
  for (int i = 0; i < numDemes; ++i) out << "Deme " << i << "\t" << inbreedingCoefs[i] << "\n";
  out << "\n";
}

void TSimSettings::echoGrowthRates(std::ostream& out) const {
  out << "Growth rates\n";
  for (int i = 0; i < numDemes; ++i) out << "Deme " << i << "\t" << growthRates[i] << "\n";
  out << "\n";
}

// The file header leaves out the matrix number m, the console header shows it; both give the
// factor kCTTimeUnit because the stored rates already include it. Printing the matrix leaves fixed
// notation with 7 decimals on the stream, which shapes every number echoed after it.
void TSimSettings::echoMigrationMatrix(std::ostream& out, bool toFile, int m) const {
  if (toFile)
    out << "\nMigration matrix\n"
        << "Note that migration rates have been pre-multiplied by factor "
           "TDemeCollection::CTTimeUnit ("
        << kCTTimeUnit << ")\n";
  else
    out << "\nMigration matrix " << m << "\t"
        << "(note that migration rates have been pre-multiplied by " << kCTTimeUnit << ")\n";
  out << migrMatrices[m];
}

void TSimSettings::echoEvents(std::ostream& out) const {
  out << "\nHistorical events\n";
  // Events are numbered from 0 in their stored order; with none, the loop writes nothing and the
  // message below stands in its place.
  for (int e = 0; e < numEvents; ++e) out << "Event " << e << "\n" << events[e] << "\n";
  if (numEvents == 0) out << "No historical events defined in input file ...\n";
  out << "\n";
}

void TSimSettings::echoChromosomes(std::ostream& out, bool toFile) const {
  out << "\nNumber of independent loci to simulate : " << numIndependentChroms;
  // The file and console wordings differ only in the capital of "With".
  if (differentChromStructures)
    out << "\nEach with a different chromosomal structure\n";
  else if (toFile)
    out << "\nWith the same chromosomal structure\n";
  else
    out << "\nwith the same chromosomal structure\n";
}

void TSimSettings::echoStructure(std::ostream& out, int s) const {
  out << "\nNumber of linkage blocks to simulate in structure " << (s + 1) << ": " << numBlocks[s]
      << "\n";
}

namespace {

// Sets fixed notation with 10 decimals and leaves it on the stream; callers change only the
// precision afterwards, to 5, so later numbers stay in fixed notation.
void writeRates(std::ostream& out, const TBlock& b) {
  out << std::fixed << std::setprecision(10) << b.recRate << "   " << b.mutRate;
}

void echoFreqBlock(std::ostream& out, bool toFile, const TBlock& b, bool writeExpected,
                   const TRunSwitches& switches) {
  if (toFile)
    out << "\n   " << b.numSites << " partially linked "
        << "FREQ data:\n      recombination and mutation rates                  : ";
  else
    out << "Data type: FREQ   :  recombination and mutation rates\n";
  writeRates(out, b);
  if (!toFile) out << "   ";
  // Each expected spectrum is announced only when the block line asked for it and its switch is
  // on; OUTEXP with -d alone gives "Do not output expected MAF spectrum" then "Output expected DAF
  // spectrum".
  if (writeExpected && switches.compMAF)
    out << "\n   Output expected MAF spectrum";
  else
    out << "\n   Do not output expected MAF spectrum";
  if (writeExpected && switches.compDAF)
    out << (toFile ? "\n  Output expected DAF spectrum" : "\n   Output expected DAF spectrum");
  else
    out << "\n   Do not output expected DAF spectrum";
}

}  // namespace

void TSimSettings::echoBlock(std::ostream& out, bool toFile, const TBlock& b) const {
  // FREQ blocks use their own layout, without the shared sites line written below, and end with
  // one newline.
  if (b.dataType == FREQ) {
    echoFreqBlock(out, toFile, b, writeExpectedSFS, switches);
    out << "\n";
    return;
  }
  out << "\n   " << b.numSites << " partially linked ";
  switch (b.dataType) {
    case MICROSAT:
      out << (toFile ? "MICROSAT loci:" : "MICROSAT:")
          << "\n      recombination, mutation rates, geometric parameter, and range constraint : ";
      writeRates(out, b);
      out << "   " << std::setprecision(5) << b.geomParam << "   " << b.rangeConstraint;
      break;
    case RFLP:
      out << (toFile ? "RFLP loci:" : "RFLP    :")
          << "\n      recombination and mutation rates                  : ";
      writeRates(out, b);
      break;
    case DNA:
      out << (toFile ? "DNA loci:" : "DNA     :")
          << "\n      recombination, mutation rates and transition rates :";
      writeRates(out, b);
      out << "   " << std::setprecision(5) << b.transitionRate;
      break;
    // STANDARD blocks and any type not listed above take this wording.
    default:
      out << (toFile ? "STANDARD loci:" : "STANDARD     :")
          << "\n      recombination rate and minimum frequency      : ";
      writeRates(out, b);
      out << "   ";
      break;
  }
  out << "\n";
}
