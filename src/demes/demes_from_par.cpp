/*
 * Turns a parameter file into a TDemesModel. The program's model reader first parses the text into
 * TSimSettings. TParModelWalk then replays the historical events backward in time with one track
 * per deme: it closes size epochs, ends demes whose lineages all leave, collects pulses and
 * follows each ordered pair's migration rate between event times. demesFromParText orders the
 * demes so ancestors come first, takes time units, generation time and ploidy from the title line
 * and deme names from the deme lines' comments. It then converts generations to time units and
 * gene copies to individuals; a walk must run() before its results are read.
 */
#include "demes/demes_from_par.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "demes/number_text.h"
#include "model/par_line_reader.h"
#include "model/run_switches.h"
#include "model/sim_settings.h"
#include "model/time_unit.h"

namespace {

// Growth rates this small are no growth, as for the simulation.
constexpr double kNoGrowth = 1e-11;

// The settings a file written by the converter states in its title line.
struct TTitle {
  // Values kept when the title states nothing: times stay in generations, and ploidy 0 leaves the
  // choice to the caller's options or to 2.
  std::string timeUnits = "generations";
  double generationTime = 1;
  int ploidy = 0;
};

// Returns the text after the last "key=" in the line, up to the next whitespace, or an empty
// string when the key is absent; for "a=1 time_units=years b" and the key time_units it returns
// "years".
std::string valueAfter(const std::string& line, const std::string& key) {
  const std::size_t at = line.rfind(key + "=");
  if (at == std::string::npos) return "";
  std::size_t end = at + key.size() + 1;
  while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
  return line.substr(at + key.size() + 1, end - at - key.size() - 1);
}

// Time units and generation time are taken only together, and only when generation_time parses as
// a positive finite number; with time_units=generations the generation time is forced to 1
// whatever was written. A ploidy that parses to 1..999 is kept, otherwise 0 stays.
TTitle readTitle(const std::string& line) {
  TTitle t;
  const std::string units = valueAfter(line, "time_units");
  const std::string generation = valueAfter(line, "generation_time");
  const std::string ploidy = valueAfter(line, "ploidy");
  char* end = nullptr;
  const double g = std::strtod(generation.c_str(), &end);
  if (!units.empty() && end != generation.c_str() && g > 0 && std::isfinite(g)) {
    t.timeUnits = units;
    t.generationTime = units == "generations" ? 1 : g;
  }
  const long p = std::strtol(ploidy.c_str(), &end, 10);
  if (end != ploidy.c_str() && p > 0 && p < 1000) t.ploidy = static_cast<int>(p);
  return t;
}

// The names after "//" on the deme lines, found where the model reader finds those
// lines: after the title, the count line and one comment line.  A deme whose line names
// no identifier (or one taken already) is deme<index>.
std::vector<std::string> demeNames(const std::string& text, int numDemes) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::size_t at = 1;
  while (at < lines.size() && lines[at].find_first_not_of(" \t\r") == std::string::npos) ++at;
  at += 2;
  std::vector<std::string> names;
  for (int d = 0; d < numDemes; ++d, ++at) {
    std::string name;
    if (at < lines.size()) {
      const std::size_t comment = lines[at].find("//");
      if (comment != std::string::npos) {
        std::istringstream words(lines[at].substr(comment + 2));
        std::string extra;
        // Only a comment of exactly one word names the deme: "// pop1 big" or an empty comment
        // gives no name.
        if (!(words >> name) || (words >> extra)) name.clear();
      }
    }
    // An invalid or repeated name falls back to deme<d>; for example, a third deme reusing the
    // first deme's name becomes deme2.
    if (!isDemesIdentifier(name) || std::find(names.begin(), names.end(), name) != names.end())
      name = "deme" + std::to_string(d);
    names.push_back(name);
  }
  return names;
}

// A deme's state looking back from time 0: kNotYet while its size is 0 and no event has revived
// it, kExists while lineages may sit in it, and kEnded once an event moved all of its lineages
// elsewhere.
enum TDemeState { kNotYet, kExists, kEnded };

// A deme followed back in time: the epoch under way (its recent end `from`, its size
// there in gene copies and its growth rate) and the epochs closed, most recent first.
struct TDemeTrack {
  TDemeState state = kExists;
  double size = 0;
  double rate = 0;
  int64_t from = 0;
  std::vector<TDemesEpoch> epochs;  // times in generations, sizes in gene copies
  // Stays infinite unless the deme ends, when it becomes the generation its lineages all left;
  // ancestors and proportions then name the demes they went to.
  double startTime = kDemesInfinity;
  std::vector<int> ancestors;
  std::vector<double> proportions;

  // Size at generation t under the current epoch's rate; with size 1000, rate 0.01 and from 0,
  // sizeAt(100) = 1000·e ≈ 2718, so a positive rate makes the deme larger further back.
  double sizeAt(int64_t t) const { return size * std::exp(rate * static_cast<double>(t - from)); }
  // Records the epoch under way as endTime = from, startSize = size at t and endSize = size.
  // Nothing is recorded when t equals from, so two changes at one generation leave no zero-length
  // epoch.
  void closeEpoch(int64_t t) {
    if (t > from) epochs.push_back({static_cast<double>(from), sizeAt(t), size});
  }
  // The epoch under way is closed at t before the new size and rate take effect from t on.
  void startEpoch(int64_t t, double newSize, double newRate) {
    closeEpoch(t);
    size = newSize;
    rate = newRate;
    from = t;
  }
};

// The rate in force for one ordered pair and the generation, looking back, at which it began; a
// change of rate closes it into a TMigrationRecord.
struct TOpenMigration {
  double rate = 0;
  int64_t since = 0;
};

// A migration between deme indexes, times in generations.
struct TMigrationRecord {
  int source = 0;
  int dest = 0;
  double rate = 0;
  double startTime = kDemesInfinity;
  double endTime = 0;
};

struct TPulseRecord {
  std::vector<int> sources;
  int dest = 0;
  int64_t time = 0;
  std::vector<double> proportions;
};

class TParModelWalk {
 public:
  TParModelWalk(const TSimSettings& settings, const std::string& inputLabel)
      : s(settings), label(inputLabel) {}
  bool run();

  // Filled by run(): one track per deme index.
  std::vector<TDemeTrack> tracks;
  std::vector<TPulseRecord> pulses;  // in the order the events apply them
  std::vector<TMigrationRecord> migrations;

 private:
  bool fail(int eventNo, const std::string& what) const {
    std::cerr << "ERROR in file \"" << label << "\"";
    if (eventNo > 0) std::cerr << ", event no." << eventNo;
    std::cerr << ": " << what << std::endl;
    return false;
  }
  std::string demeText(int d) const { return "deme " + std::to_string(d); }
  bool applyEvent(const THistoricalEvent& e, int eventNo);
  bool applyResize(const THistoricalEvent& e, int eventNo);
  bool applyMove(const THistoricalEvent& e, int eventNo);
  bool updateMigrations(int64_t t, int eventNo);
  double rate(int to, int from) const;

  const TSimSettings& s;
  std::string label;
  // Index of the migration matrix in force; migrationOff makes every rate 0 whatever matrix is
  // set.
  int matrix = 0;
  bool migrationOff = false;
  bool lastWasPulse = false;  // the event before this one added to pulses.back()
  // open[to][from] holds the rate in force for each ordered pair; it is n by n once run() has
  // begun.
  std::vector<std::vector<TOpenMigration>> open;
};

// Rate at which lineages of deme `to` move to deme `from`, read as rows[to][from] of the matrix in
// force and divided by kCTTimeUnit. It is 0 when migration is off, when the index names no matrix,
// or when the matrix has no rows.
double TParModelWalk::rate(int to, int from) const {
  if (migrationOff || matrix < 0 || matrix >= s.migrMatrices.GetItemsInContainer()) return 0;
  const TMigrationMatrix& m = s.migrMatrices[matrix];
  if (m.rows.empty()) return 0;
  return m.rows[static_cast<std::size_t>(to)][static_cast<std::size_t>(from)] / kCTTimeUnit;
}

// After the events of time t: the rate of every pair from t on.  A rate into a deme whose
// lineages all left cannot be stated (its lineages would come back); rates that touch a
// deme not yet or no longer there move no lineage and are left out.
bool TParModelWalk::updateMigrations(int64_t t, int eventNo) {
  const int n = s.numDemes;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      if (i == j) continue;
      const TDemeTrack& to = tracks[static_cast<std::size_t>(i)];
      const TDemeTrack& from = tracks[static_cast<std::size_t>(j)];
      double r = rate(i, j);
      // The ended-deme check comes before the zeroing below, so such a rate is refused instead of
      // being dropped.
      if (r > 0 && to.state == kExists && from.state == kEnded)
        return fail(eventNo, "after generation " + std::to_string(t) + " lineages of " +
                                 demeText(i) + " migrate to " + demeText(j) +
                                 ", whose own lineages all left at generation " +
                                 shortestNumber(from.startTime));
      if (to.state != kExists || from.state != kExists) r = 0;
      TOpenMigration& o = open[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      // Only a change of rate closes a pair's record: a pair that keeps the same rate through
      // several events becomes one migration.
      if (r == o.rate) continue;
      // The closed rate covers the generations from `since` back to t. It is stored with source j
      // and dest i, so that looking back lineages in i move to j, as TDemesMigration states it.
      if (o.rate > 0)
        migrations.push_back({j, i, o.rate, static_cast<double>(t), static_cast<double>(o.since)});
      // The new rate opens at t even when it is 0, so a later nonzero rate starts from the right
      // generation.
      o = {r, t};
    }
  return true;
}

bool TParModelWalk::applyResize(const THistoricalEvent& e, int eventNo) {
  TDemeTrack& sink = tracks[static_cast<std::size_t>(e.sink)];
  // The rate is taken before the state checks: a deme not yet in existence still records a growth
  // change, and a later reviving event that sets no growth of its own keeps it.
  const double newRate = e.changesGrowth() ? e.newGrowthRate : sink.rate;
  // An ended deme holds no lineages, so its size no longer matters.
  if (sink.state == kEnded) return true;
  if (sink.state == kNotYet) {
    // Reviving starts the deme's history afresh at e.time with e.newSize as its size, dropping any
    // earlier epochs.
    if (e.canReviveSink()) {
      sink.state = kExists;
      sink.epochs.clear();
      sink.size = e.newSize;
      sink.rate = newRate;
      sink.from = e.time;
    } else {
      sink.rate = newRate;
    }
    return true;
  }
  const double before = sink.sizeAt(e.time);
  // A relative resize multiplies: a size of 500 before and newSize 0.5 give 250.
  const double after = e.absoluteResize ? e.newSize : before * e.newSize;
  // Written as !(after > 0) so that NaN is refused as well as 0 and negative sizes.
  if (!(after > 0))
    return fail(eventNo, "gives " + demeText(e.sink) +
                             " the size 0 while it exists: a deme ends only when its lineages "
                             "all move to other demes");
  // An absolute size starts an epoch even when it repeats the size in force.
  if (e.absoluteResize || std::fabs(after - before) > 1e-12 * before ||
      std::fabs(newRate - sink.rate) > kNoGrowth)
    sink.startEpoch(e.time, after, newRate);
  return true;
}

// Moving all lineages ends the source deme, with the sink and any same-generation pulse as its
// ancestors. Moving a fraction of them starts or joins a pulse whose dest is the source.
bool TParModelWalk::applyMove(const THistoricalEvent& e, int eventNo) {
  TDemeTrack& source = tracks[static_cast<std::size_t>(e.source)];
  const TDemeTrack& sink = tracks[static_cast<std::size_t>(e.sink)];
  if (source.state != kExists) return true;  // no lineage to move
  if (sink.state != kExists)
    return fail(eventNo, "sends lineages of " + demeText(e.source) + " to " + demeText(e.sink) +
                             (sink.state == kEnded ? ", whose own lineages all left before"
                                                   : ", which has size 0 then"));
  // A move right after a pulse into the same deme at the same generation is part of that pulse;
  // `left` is the share of lineages that pulse has not yet moved.
  const bool joinsPulse =
      lastWasPulse && pulses.back().dest == e.source && pulses.back().time == e.time;
  double left = 1;
  if (joinsPulse)
    for (double p : pulses.back().proportions) left -= p;
  // The ending move inherits the joined pulse's sources as extra ancestors and drops the pulse.
  // For example, a pulse of 0.3 to deme 1 and then all of deme 0 to deme 2 gives deme 0 the
  // ancestors {1, 2} with proportions {0.3, 0.7}.
  if (e.movesAllLineages()) {
    source.closeEpoch(e.time);
    source.state = kEnded;
    source.startTime = static_cast<double>(e.time);
    if (joinsPulse) {
      source.ancestors = pulses.back().sources;
      source.proportions = pulses.back().proportions;
      pulses.pop_back();
    }
    source.ancestors.push_back(e.sink);
    source.proportions.push_back(left);
    // Empty epochs here mean closeEpoch added nothing and no earlier epoch exists, so the deme
    // began at the very generation it ends.
    if (source.epochs.empty())
      return fail(eventNo, demeText(e.source) + " exists for no time before its lineages leave");
    lastWasPulse = false;
    return true;
  }
  if (joinsPulse) {
    pulses.back().sources.push_back(e.sink);
    // migrants is a share of the lineages the pulse left in place: 0.2 moved first and migrants
    // 0.5 give 0.5 × 0.8 = 0.4.
    pulses.back().proportions.push_back(e.migrants * left);
  } else {
    // A new pulse whose dest is e.source, the deme whose lineages move when looking back.
    pulses.push_back({{e.sink}, e.source, e.time, {e.migrants}});
  }
  lastWasPulse = true;
  return true;
}

bool TParModelWalk::applyEvent(const THistoricalEvent& e, int eventNo) {
  if (e.isInstantBottleneck())
    return fail(eventNo, "an instantaneous bottleneck has no demes equivalent");
  // A revived sink is resized before the move so that the move finds it existing; for any other
  // event the resize comes after the move.
  const bool revives =
      e.canReviveSink() && tracks[static_cast<std::size_t>(e.sink)].state == kNotYet;
  if (revives && !applyResize(e, eventNo)) return false;
  if (e.movesLineages()) {
    if (!applyMove(e, eventNo)) return false;
  } else {
    // An event that moves no lineage ends a run of pulse moves, so later moves of the same
    // generation start a new pulse.
    lastWasPulse = false;
  }
  if (!revives && e.resizesSink() && !applyResize(e, eventNo)) return false;
  // The new matrix takes effect through updateMigrations, which run() calls after the last event
  // of the generation.
  if (e.setsMatrix()) {
    matrix = e.newMigrMatrix;
    migrationOff = e.stopsMigration();
  }
  return true;
}

bool TParModelWalk::run() {
  const int n = s.numDemes;
  for (int d = 0; d < n; ++d) {
    if (s.inbreedingCoefs[d] > 0)
      return fail(0, demeText(d) + " has an inbreeding coefficient, which demes cannot state");
    TDemeTrack t;
    t.size = static_cast<double>(s.demeSizes[d]);
    t.rate = s.growthRates[d];
    // A deme of size 0 at time 0 stays kNotYet until an event revives it.
    t.state = t.size > 0 ? kExists : kNotYet;
    tracks.push_back(t);
  }
  open.assign(static_cast<std::size_t>(n),
              std::vector<TOpenMigration>(static_cast<std::size_t>(n)));
  // Opens the rates of the initial matrix at generation 0; event number 0 keeps the event number
  // out of any message.
  if (!updateMigrations(0, 0)) return false;
  int eventNo = 0;
  for (int k = 0; k < s.events.GetItemsInContainer(); ++k) {
    const THistoricalEvent& e = s.events[k];
    // Sample activations change no demography and take no event number.
    if (e.activatesSample) continue;
    if (!applyEvent(e, ++eventNo)) return false;
    // Migrations are updated once per generation, after its last event, so all events of one time
    // act together.
    const bool lastOfTime =
        k + 1 == s.events.GetItemsInContainer() || s.events[k + 1].time != e.time;
    if (lastOfTime && !updateMigrations(e.time, eventNo)) return false;
  }
  for (int d = 0; d < n; ++d) {
    TDemeTrack& t = tracks[static_cast<std::size_t>(d)];
    if (t.state != kExists) continue;
    // A deme that still exists has an oldest epoch reaching back to infinity, which is refused
    // unless its growth rate is effectively 0.
    if (std::fabs(t.rate) > kNoGrowth)
      return fail(0, demeText(d) + " keeps the growth rate " + shortestNumber(t.rate) +
                         " in its oldest epoch, which has no start: demes needs a constant "
                         "size there");
    // The oldest epoch is closed at constant size; its older end is the deme's infinite startTime.
    t.epochs.push_back({static_cast<double>(t.from), t.size, t.size});
  }
  // Pairs still open run back to infinity.
  for (std::size_t i = 0; i < open.size(); ++i)
    for (std::size_t j = 0; j < open.size(); ++j)
      if (open[i][j].rate > 0)
        migrations.push_back({static_cast<int>(j), static_cast<int>(i), open[i][j].rate,
                              kDemesInfinity, static_cast<double>(open[i][j].since)});
  return true;
}

// Ancestors before their descendants, in deme order otherwise.
std::vector<int> demeOrder(const std::vector<TDemeTrack>& tracks) {
  // Each pass places every deme whose ancestors are all placed. For example, deme 0 with ancestor
  // 2 and demes 1 and 2 with none give 1, 2 in the first pass and then 0.
  std::vector<int> order;
  std::vector<bool> placed(tracks.size(), false);
  while (order.size() < tracks.size()) {
    const std::size_t before = order.size();
    for (std::size_t d = 0; d < tracks.size(); ++d) {
      if (placed[d]) continue;
      bool ready = true;
      for (int a : tracks[d].ancestors) ready = ready && placed[static_cast<std::size_t>(a)];
      if (!ready) continue;
      placed[d] = true;
      order.push_back(static_cast<int>(d));
    }
    if (order.size() == before) break;  // a cycle: the reader of the result reports it
  }
  // Demes left unplaced by a cycle are appended in index order.
  for (std::size_t d = 0; d < tracks.size(); ++d)
    if (!placed[d]) order.push_back(static_cast<int>(d));
  return order;
}

}  // namespace

bool demesFromParText(const std::string& text, const std::string& label,
                      const TYamlOptions& options, TDemesModel& model) {
  TRunSwitches switches;
  switches.consoleOutput = false;
  switches.compDAF = true;  // a FREQ block is read as for a run of spectra
  TSimSettings settings(switches);
  settings.inputFileName = label.c_str();
  TParLineReader reader(text, label.c_str());
  // On any failure before the reset below, false is returned with model untouched.
  if (!settings.readModel(reader, false, false, true)) return false;
  TParModelWalk walk(settings, label);
  if (!walk.run()) return false;

  const TTitle title = readTitle(text.substr(0, text.find('\n')));
  // Ploidy comes from the option, then from the title, then defaults to 2; sizes in gene copies
  // are divided by it.
  const int ploidy = options.ploidy > 0 ? options.ploidy : title.ploidy > 0 ? title.ploidy : 2;
  const double g = title.generationTime;
  const std::vector<std::string> names = demeNames(text, settings.numDemes);
  model = TDemesModel();
  model.timeUnits = title.timeUnits;
  model.generationTime = g;
  for (int d : demeOrder(walk.tracks)) {
    const TDemeTrack& t = walk.tracks[static_cast<std::size_t>(d)];
    // A deme that never had a size above 0 has no epochs and is left out with a warning.
    if (t.epochs.empty()) {
      std::cerr << "WARNING: deme " << d << " (" << names[static_cast<std::size_t>(d)] << ") of \""
                << label << "\" never has a size above 0: left out" << std::endl;
      continue;
    }
    TDemesDeme deme;
    deme.name = names[static_cast<std::size_t>(d)];
    for (int a : t.ancestors) deme.ancestors.push_back(names[static_cast<std::size_t>(a)]);
    deme.proportions = t.proportions;
    deme.startTime = t.startTime * g;
    // Tracks hold epochs most recent first, while demes wants them oldest first, so they are
    // reversed. Times go from generations to time units through g, and sizes from gene copies to
    // individuals through ploidy; for example, 2000 copies at ploidy 2 become 1000 individuals.
    for (auto e = t.epochs.rbegin(); e != t.epochs.rend(); ++e)
      deme.epochs.push_back({e->endTime * g, e->startSize / ploidy, e->endSize / ploidy});
    model.demes.push_back(deme);
  }
  auto name = [&names](int index) { return names[static_cast<std::size_t>(index)]; };
  for (const TMigrationRecord& m : walk.migrations)
    model.migrations.push_back(
        {name(m.source), name(m.dest), m.rate, m.startTime * g, m.endTime * g});
  // Forward in time: the oldest first, and the pulses of one time in the reverse of the
  // order the events apply them.
  for (auto p = walk.pulses.rbegin(); p != walk.pulses.rend(); ++p) {
    TDemesPulse pulse;
    for (int source : p->sources) pulse.sources.push_back(names[static_cast<std::size_t>(source)]);
    pulse.dest = names[static_cast<std::size_t>(p->dest)];
    pulse.time = static_cast<double>(p->time) * g;
    pulse.proportions = p->proportions;
    model.pulses.push_back(pulse);
  }
  return true;
}

// Reads the whole file in binary mode and uses the path as the label in messages.
bool demesFromParFile(const std::string& path, const TYamlOptions& options, TDemesModel& model) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "ERROR: unable to read the parameter file \"" << path << "\"" << std::endl;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return demesFromParText(text.str(), path, options, model);
}
