#include "demes/par_from_demes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>
#include <ostream>
#include <sstream>

#include "demes/number_text.h"

namespace {

// Events of one time are written in this order, which is the order the program applies
// them looking back: demes come to life (and change epoch) first, so that lineages can
// reach them; then the pulses, the latest of the list first (pulses of one time happen
// in list order forward in time); then the demes' starts; matrix changes alone last.
enum TEventKind { kResize = 0, kPulse = 1, kStart = 2, kMatrix = 3 };

struct TEventLine {
  int64_t time = 0;
  TEventKind kind = kMatrix;
  int source = 0;
  int sink = 0;
  double migrants = 0;
  double newSize = 1;  // absolute for a resize, relative (1) otherwise
  bool keepGrowth = true;
  double growth = 0;
  std::string comment;
};

// Times of events are whole generations below this.
constexpr double kMaxGenerations = 1e15;

// Deme sizes of events are absolute sizes, read up to this many gene copies.
constexpr double kMaxEventSize = 2147483647.0;

using TMatrix = std::vector<std::vector<double>>;

class TParBuilder {
 public:
  TParBuilder(const TDemesModel& demesModel, const TParOptions& parOptions)
      : m(demesModel), o(parOptions) {}
  bool write(std::ostream& out);

 private:
  bool convertTimes();
  int64_t generations(double t, const std::string& what);
  bool epochRates();
  bool addEpochEvents();
  void addPulseEvents();
  void addStartEvents();
  void buildMatrices();
  std::size_t matrixAfter(int64_t t) const;
  bool writeDemes(std::ostream& out);
  bool writeSamples(std::ostream& out);
  void writeEvents(std::ostream& out);

  const TDemesModel& m;
  const TParOptions& o;
  // Times in whole generations: each deme's start and epoch ends, migrations, pulses.
  std::vector<int64_t> startGen;
  std::vector<std::vector<int64_t>> epochEndGen;
  std::vector<std::vector<double>> epochRate;  // growth rate of each epoch, per generation
  std::vector<std::pair<int64_t, int64_t>> migrationGen;  // start, end
  std::vector<int64_t> pulseGen;
  std::vector<TEventLine> events;
  std::vector<int64_t> breaks;  // times where the migration matrix may change, from 0
  std::vector<TMatrix> matrices;
  std::vector<std::size_t> matrixOfBreak;  // matrix in force after each break
  bool timesFit = true;                    // every time converted is below kMaxGenerations
};

constexpr int64_t kNoStart = INT64_MAX;

int64_t TParBuilder::generations(double t, const std::string& what) {
  if (std::isinf(t)) return kNoStart;
  const double g = t / m.generationTime;
  const double rounded = std::round(g);
  if (!(rounded < kMaxGenerations)) {
    std::cerr << "ERROR: " << what << " is " << shortestNumber(g)
              << " generations, beyond the times a parameter file holds" << std::endl;
    timesFit = false;
    return 0;
  }
  if (std::fabs(g - rounded) > 1e-6 * std::max(1.0, g))
    std::cerr << "WARNING: " << what << " is " << shortestNumber(g) << " generations, written as "
              << shortestNumber(rounded) << std::endl;
  return static_cast<int64_t>(rounded);
}

bool TParBuilder::convertTimes() {
  for (const TDemesDeme& d : m.demes) {
    startGen.push_back(generations(d.startTime, d.name + "'s start_time"));
    std::vector<int64_t> ends;
    for (std::size_t k = 0; k < d.epochs.size(); ++k) {
      const int64_t end =
          generations(d.epochs[k].endTime, d.name + "'s epoch " + std::to_string(k) + " end_time");
      const int64_t begin = k == 0 ? startGen.back() : ends.back();
      if (!timesFit) return false;
      if (!(begin > end)) {
        std::cerr << "ERROR: epoch " << k << " of deme " << d.name
                  << " is shorter than a generation once times are whole generations" << std::endl;
        return false;
      }
      ends.push_back(end);
    }
    epochEndGen.push_back(ends);
  }
  for (const TDemesMigration& g : m.migrations)
    migrationGen.push_back(
        {generations(g.startTime, "the start_time of a migration into " + g.dest),
         generations(g.endTime, "the end_time of a migration into " + g.dest)});
  for (const TDemesPulse& p : m.pulses) pulseGen.push_back(generations(p.time, "a pulse's time"));
  return timesFit;
}

// r = log(start size / end size) / length: the size grows by exp(r t) looking back.
bool TParBuilder::epochRates() {
  for (std::size_t d = 0; d < m.demes.size(); ++d) {
    std::vector<double> rates;
    const std::vector<TDemesEpoch>& epochs = m.demes[d].epochs;
    for (std::size_t k = 0; k < epochs.size(); ++k) {
      const int64_t begin = k == 0 ? startGen[d] : epochEndGen[d][k - 1];
      const TDemesEpoch& e = epochs[k];
      rates.push_back(e.startSize == e.endSize
                          ? 0.0
                          : std::log(e.startSize / e.endSize) /
                                static_cast<double>(begin - epochEndGen[d][k]));
    }
    epochRate.push_back(rates);
  }
  return true;
}

// An absolute resize at the end of every epoch but the one reaching the present: the
// epoch's end size and growth rate.  A deme that ends before the present has size 0
// until then, so its last epoch's resize brings it to life.
bool TParBuilder::addEpochEvents() {
  for (std::size_t d = 0; d < m.demes.size(); ++d) {
    const TDemesDeme& deme = m.demes[d];
    for (std::size_t k = 0; k < deme.epochs.size(); ++k) {
      if (epochEndGen[d][k] == 0) continue;
      TEventLine e;
      e.time = epochEndGen[d][k];
      e.kind = kResize;
      e.source = e.sink = static_cast<int>(d);
      e.newSize = deme.epochs[k].endSize * o.ploidy;
      if (e.newSize > kMaxEventSize) {
        std::cerr << "ERROR: deme " << deme.name << ", epoch " << k << ": the size "
                  << shortestNumber(e.newSize) << " gene copies exceeds the "
                  << shortestNumber(kMaxEventSize) << " a parameter file holds" << std::endl;
        return false;
      }
      e.keepGrowth = false;
      e.growth = epochRate[d][k];
      e.comment = "epoch of " + deme.name;
      events.push_back(e);
    }
  }
  return true;
}

// Looking back, the sources of one pulse take their lineages in turn: each the share of
// the lineages that the earlier ones left.
void TParBuilder::addPulseEvents() {
  std::vector<std::size_t> order(m.pulses.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = order.size() - 1 - k;
  for (std::size_t k : order) {
    const TDemesPulse& p = m.pulses[k];
    double left = 1;
    for (std::size_t s = 0; s < p.sources.size(); ++s) {
      if (p.proportions[s] <= 0) continue;
      TEventLine e;
      e.time = pulseGen[k];
      e.kind = kPulse;
      e.source = m.demeIndex(p.dest);
      e.sink = m.demeIndex(p.sources[s]);
      e.migrants = std::min(1.0, p.proportions[s] / left);
      left -= p.proportions[s];
      e.comment = "pulse into " + p.dest + " from " + p.sources[s];
      events.push_back(e);
    }
  }
}

void TParBuilder::addStartEvents() {
  for (std::size_t d = 0; d < m.demes.size(); ++d) {
    const TDemesDeme& deme = m.demes[d];
    double left = 1;
    for (std::size_t a = 0; a < deme.ancestors.size(); ++a) {
      const bool last = a + 1 == deme.ancestors.size();
      if (!last && deme.proportions[a] <= 0) continue;
      TEventLine e;
      e.time = startGen[d];
      e.kind = kStart;
      e.source = static_cast<int>(d);
      e.sink = m.demeIndex(deme.ancestors[a]);
      e.migrants = last ? 1.0 : std::min(1.0, deme.proportions[a] / left);
      left -= deme.proportions[a];
      e.comment = deme.name + " from " + deme.ancestors[a];
      events.push_back(e);
    }
  }
}

// The matrix of every interval between two consecutive migration bounds; equal
// matrices are written once.
void TParBuilder::buildMatrices() {
  breaks.push_back(0);
  for (const auto& g : migrationGen) {
    breaks.push_back(g.second);
    if (g.first != kNoStart) breaks.push_back(g.first);
  }
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  const std::size_t n = m.demes.size();
  for (int64_t t : breaks) {
    // A model without migration has no matrix: its events name matrix 0, no migration.
    if (m.migrations.empty()) {
      matrixOfBreak.push_back(0);
      continue;
    }
    TMatrix matrix(n, std::vector<double>(n, 0.0));
    for (std::size_t k = 0; k < m.migrations.size(); ++k) {
      const TDemesMigration& g = m.migrations[k];
      if (!(migrationGen[k].first > t && t >= migrationGen[k].second)) continue;
      matrix[static_cast<std::size_t>(m.demeIndex(g.dest))]
            [static_cast<std::size_t>(m.demeIndex(g.source))] += g.rate;
    }
    const auto found = std::find(matrices.begin(), matrices.end(), matrix);
    matrixOfBreak.push_back(static_cast<std::size_t>(found - matrices.begin()));
    if (found == matrices.end()) matrices.push_back(matrix);
  }
}

std::size_t TParBuilder::matrixAfter(int64_t t) const {
  const std::size_t k =
      static_cast<std::size_t>(std::upper_bound(breaks.begin(), breaks.end(), t) - breaks.begin());
  return matrixOfBreak[k - 1];
}

bool TParBuilder::writeDemes(std::ostream& out) {
  out << m.demes.size() << " samples to simulate :\n"
      << "//Population effective sizes (number of genes), each followed by its deme's name\n";
  for (std::size_t d = 0; d < m.demes.size(); ++d) {
    const TDemesDeme& deme = m.demes[d];
    double size = 0;
    if (epochEndGen[d].back() == 0) {
      const double copies = deme.epochs.back().endSize * o.ploidy;
      size = std::round(copies);
      if (!(size >= 1 && size < 9e18)) {
        std::cerr << "ERROR: deme " << deme.name << ": the size " << shortestNumber(copies)
                  << " gene copies cannot be written as a deme size" << std::endl;
        return false;
      }
      if (std::fabs(size - copies) > 1e-6 * copies)
        std::cerr << "WARNING: deme " << deme.name << ": the present size "
                  << shortestNumber(copies) << " gene copies is written as " << shortestNumber(size)
                  << std::endl;
    }
    out << static_cast<int64_t>(size) << " //" << deme.name << "\n";
  }
  return true;
}

bool TParBuilder::writeSamples(std::ostream& out) {
  std::vector<int64_t> copies(m.demes.size(), 0);
  for (const auto& sample : o.samples) {
    const int d = m.demeIndex(sample.first);
    if (d < 0) {
      std::cerr << "ERROR: --samples names \"" << sample.first << "\", which is not a deme"
                << std::endl;
      return false;
    }
    if (epochEndGen[static_cast<std::size_t>(d)].back() != 0) {
      std::cerr << "ERROR: --samples names \"" << sample.first
                << "\", which ends before the present: samples are taken at time 0" << std::endl;
      return false;
    }
    copies[static_cast<std::size_t>(d)] += static_cast<int64_t>(sample.second) * o.ploidy;
  }
  out << "//Samples sizes (gene copies) and samples age\n";
  for (int64_t c : copies) out << c << "\n";
  out << "//Growth rates : negative growth implies population expansion\n";
  for (std::size_t d = 0; d < m.demes.size(); ++d)
    out << shortestNumber(epochEndGen[d].back() == 0 ? epochRate[d].back() : 0.0) << "\n";
  out << "//Number of migration matrices : 0 implies no migration between demes\n"
      << matrices.size() << "\n";
  for (std::size_t k = 0; k < matrices.size(); ++k) {
    out << "//Migration matrix " << k << "\n";
    for (const std::vector<double>& row : matrices[k]) {
      for (std::size_t j = 0; j < row.size(); ++j)
        out << (j > 0 ? " " : "") << shortestNumber(row[j]);
      out << "\n";
    }
  }
  return true;
}

void TParBuilder::writeEvents(std::ostream& out) {
  // A matrix that changes where no other event stands gets an event of its own.
  for (std::size_t k = 1; k < breaks.size(); ++k) {
    const int64_t t = breaks[k];
    if (matrixOfBreak[k] == matrixOfBreak[k - 1]) continue;
    if (std::any_of(events.begin(), events.end(), [t](const TEventLine& e) { return e.time == t; }))
      continue;
    TEventLine e;
    e.time = t;
    e.comment = "migration matrix";
    events.push_back(e);
  }
  std::stable_sort(events.begin(), events.end(), [](const TEventLine& a, const TEventLine& b) {
    return a.time != b.time ? a.time < b.time : a.kind < b.kind;
  });
  out << "//historical event: time, source, sink, migrants, new deme size, new growth rate, "
         "migration matrix index\n"
      << events.size() << " historical event" << (events.size() == 1 ? "" : "s") << "\n";
  for (const TEventLine& e : events) {
    out << e.time << " " << e.source << " " << e.sink << " " << shortestNumber(e.migrants) << " "
        << shortestNumber(e.newSize) << " "
        << (e.keepGrowth ? std::string("keep") : shortestNumber(e.growth)) << " "
        << matrixAfter(e.time) << (e.kind == kResize ? " absoluteresize" : "") << " //" << e.comment
        << "\n";
  }
}

bool TParBuilder::write(std::ostream& out) {
  if (!convertTimes() || !epochRates() || !addEpochEvents()) return false;
  addPulseEvents();
  addStartEvents();
  buildMatrices();
  std::ostringstream text;
  text << "//Parameters from the demes model \"" << o.source << "\": time_units=" << m.timeUnits
       << " generation_time=" << shortestNumber(m.generationTime) << " ploidy=" << o.ploidy << "\n";
  if (!writeDemes(text) || !writeSamples(text)) return false;
  writeEvents(text);
  text << "//Number of independent loci [chromosome]\n"
       << o.chromosomes << " 0\n"
       << "//Per chromosome: Number of linkage blocks\n1\n"
       << "//per Block: data type, num loci, rec. rate and mut rate + optional parameters\n"
       << o.block << "\n";
  out << text.str();
  return true;
}

}  // namespace

bool writeParFile(const TDemesModel& model, const TParOptions& options, std::ostream& out) {
  return TParBuilder(model, options).write(out);
}
