/*
 * Parses demes YAML text with yaml-cpp into a TDemesModel and checks it against what a parameter
 * file can express. TDemesReader::read works top-down: first the top-level fields, then the
 * defaults, which are kept as YAML nodes and consulted by field() whenever an entry omits a key.
 * Demes come next, in list order, so a deme can name only earlier demes as ancestors. Migrations
 * follow, with a check of the rate sums into each deme, and pulses come last, sorted oldest first.
 * Every error prints the label, the yaml-cpp position when known and a reason, then stops the read
 * with false, leaving a partly filled model.
 */
#include "demes/demes_reader.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "demes/number_text.h"

namespace {

// Proportions and rates that must sum to 1 (or stay below it) may miss by this much.
constexpr double kSumTolerance = 1e-9;

using TKeys = std::set<std::string>;

// The keys allowed at each level; checkKeys refuses any other, so a misspelt field is an error.
const TKeys kTopKeys = {"description", "doi",   "time_units", "generation_time", "defaults",
                        "metadata",    "demes", "migrations", "pulses"};
const TKeys kDemeKeys = {"name",       "description", "ancestors", "proportions",
                         "start_time", "epochs",      "defaults"};
const TKeys kEpochKeys = {"end_time",      "start_size",   "end_size",
                          "size_function", "selfing_rate", "cloning_rate"};
const TKeys kMigrationKeys = {"demes", "source", "dest", "rate", "start_time", "end_time"};
// Pulses accept both the singular and the plural form of sources and proportions; readPulse takes
// either one but not both.
const TKeys kPulseKeys = {"sources", "source", "dest", "time", "proportions", "proportion"};

// The reader's state: the input's label and the error reporting with yaml-cpp's marks.
class TDemesReader {
 public:
  explicit TDemesReader(std::string inputLabel) : label(std::move(inputLabel)) {}

  bool read(const YAML::Node& root, TDemesModel& model);

 private:
  // Reports `what` at the node's position (when yaml-cpp knows it); returns false.
  bool fail(const YAML::Node& at, const std::string& what) const {
    std::cerr << "ERROR in file \"" << label << "\"";
    // yaml-cpp marks are zero-based. An undefined node, passed when a field is missing, carries no
    // mark, so only the label and the reason are printed.
    const YAML::Mark mark = at.IsDefined() ? at.Mark() : YAML::Mark::null_mark();
    if (!mark.is_null()) std::cerr << ", line " << mark.line + 1 << ", column " << mark.column + 1;
    std::cerr << ": " << what << std::endl;
    return false;
  }
  bool checkKeys(const YAML::Node& map, const TKeys& allowed, const std::string& where) const;
  bool number(const YAML::Node& n, const std::string& field, double& value,
              bool infinityAllowed = false) const;
  bool text(const YAML::Node& n, const std::string& field, std::string& value) const;
  bool names(const YAML::Node& n, const std::string& field, std::vector<std::string>& value) const;
  bool numbers(const YAML::Node& n, const std::string& field, std::vector<double>& value) const;
  bool readTop(const YAML::Node& root, TDemesModel& model);
  bool readDefaults(const YAML::Node& root);
  bool readDeme(const YAML::Node& node, const std::string& where, TDemesModel& model);
  bool readEpochs(const YAML::Node& node, const YAML::Node& demeDefaults, const std::string& where,
                  TDemesDeme& deme);
  bool readEpoch(const YAML::Node& node, const YAML::Node& epochDefaults, const std::string& where,
                 TDemesDeme& deme);
  bool readMigration(const YAML::Node& node, const std::string& where, TDemesModel& model);
  bool readPulse(const YAML::Node& node, const std::string& where, TDemesModel& model);
  bool checkMigrationSums(const YAML::Node& at, const TDemesModel& model) const;

  std::string label;
  // Sections of the top-level defaults; each stays undefined when the file does not give it, and
  // field() falls back to it.
  YAML::Node defaultEpoch, defaultMigration, defaultPulse, defaultDeme;
};

// The field of `node`, or of `defaults` when the node does not give it (an undefined
// node when neither does).
YAML::Node field(const YAML::Node& node, const YAML::Node& defaults, const char* key) {
  // Indexing a const node only looks the key up and adds nothing; a defaults node that is not a
  // map, as when no section was given, is skipped.
  if (node[key]) return node[key];
  if (defaults.IsMap() && defaults[key]) return defaults[key];
  return YAML::Node(YAML::NodeType::Undefined);
}

bool TDemesReader::checkKeys(const YAML::Node& map, const TKeys& allowed,
                             const std::string& where) const {
  // A node that is not a mapping fails first; keys are compared as scalars, and the first unknown
  // key is reported at its own position.
  if (!map.IsMap()) return fail(map, where + " must be a mapping");
  for (const auto& entry : map) {
    const std::string key = entry.first.Scalar();
    if (allowed.count(key) == 0)
      return fail(entry.first, where + ": unknown field \"" + key + "\"");
  }
  return true;
}

bool TDemesReader::number(const YAML::Node& n, const std::string& field, double& value,
                          bool infinityAllowed) const {
  if (!n.IsScalar()) return fail(n, field + " must be a number");
  std::string lower = n.Scalar();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Four spellings of infinity are recognized in any case before yaml-cpp decodes the value. So
  // "Inf" becomes infinity, while "-.inf" decodes to minus infinity and fails the check below.
  if (lower == "infinity" || lower == "inf" || lower == ".inf" || lower == "+.inf") {
    value = kDemesInfinity;
  } else if (!YAML::convert<double>::decode(n, value)) {
    return fail(n, field + " must be a number, read \"" + n.Scalar() + "\"");
  }
  // NaN is refused everywhere; positive infinity passes only where the caller allows it, which is
  // for start times.
  if (std::isnan(value) || (std::isinf(value) && !(infinityAllowed && value > 0)))
    return fail(n, field + " must be a finite number, read \"" + n.Scalar() + "\"");
  return true;
}

bool TDemesReader::text(const YAML::Node& n, const std::string& field, std::string& value) const {
  // Any scalar is accepted as text, numbers included: name: 12 reads "12".
  if (!n.IsScalar()) return fail(n, field + " must be a text");
  value = n.Scalar();
  return true;
}

bool TDemesReader::names(const YAML::Node& n, const std::string& field,
                         std::vector<std::string>& value) const {
  if (!n.IsSequence()) return fail(n, field + " must be a list of deme names");
  // The output list is cleared first, so a failure leaves it holding the entries read so far.
  value.clear();
  for (const YAML::Node& item : n) {
    std::string name;
    if (!text(item, field + " entry", name)) return false;
    value.push_back(name);
  }
  return true;
}

bool TDemesReader::numbers(const YAML::Node& n, const std::string& field,
                           std::vector<double>& value) const {
  if (!n.IsSequence()) return fail(n, field + " must be a list of numbers");
  value.clear();
  for (const YAML::Node& item : n) {
    double v = 0;
    if (!number(item, field + " entry", v)) return false;
    value.push_back(v);
  }
  return true;
}

bool TDemesReader::read(const YAML::Node& root, TDemesModel& model) {
  // The model is cleared first, so nothing from an earlier read survives.
  model = TDemesModel();
  if (!root.IsMap()) return fail(root, "a demes model is a mapping (time_units, demes, ...)");
  // Defaults are read before anything else because every deme, migration and pulse consults them.
  if (!checkKeys(root, kTopKeys, "the model") || !readTop(root, model) || !readDefaults(root))
    return false;
  const YAML::Node demes = root["demes"];
  if (!demes || !demes.IsSequence() || demes.size() == 0)
    return fail(demes ? demes : root, "demes must be a list of at least one deme");
  // readDeme looks ancestors up among the demes already added, so an ancestor must be listed
  // earlier.
  for (std::size_t i = 0; i < demes.size(); ++i)
    if (!readDeme(demes[i], "demes[" + std::to_string(i) + "]", model)) return false;
  // Migrations are read after all demes, so either end may name any deme and the default interval
  // can use each deme's whole span.
  if (const YAML::Node migrations = root["migrations"]) {
    if (!migrations.IsSequence()) return fail(migrations, "migrations must be a list");
    for (std::size_t i = 0; i < migrations.size(); ++i)
      if (!readMigration(migrations[i], "migrations[" + std::to_string(i) + "]", model))
        return false;
    // Rate sums are checked only once every migration has been expanded into ordered pairs.
    if (!checkMigrationSums(migrations, model)) return false;
  }
  if (const YAML::Node pulses = root["pulses"]) {
    if (!pulses.IsSequence()) return fail(pulses, "pulses must be a list");
    for (std::size_t i = 0; i < pulses.size(); ++i)
      if (!readPulse(pulses[i], "pulses[" + std::to_string(i) + "]", model)) return false;
    // Oldest first; pulses of one time keep their order.
    std::stable_sort(model.pulses.begin(), model.pulses.end(),
                     [](const TDemesPulse& a, const TDemesPulse& b) { return a.time > b.time; });
  }
  return true;
}

bool TDemesReader::readTop(const YAML::Node& root, TDemesModel& model) {
  if (root["description"] && !text(root["description"], "description", model.description))
    return false;
  const YAML::Node units = root["time_units"];
  // time_units is required. generation_time is required unless the units are generations, and then
  // it may only be 1; when absent it keeps the model's default of 1.
  if (!units) return fail(root, "time_units is missing (generations, years, ...)");
  if (!text(units, "time_units", model.timeUnits)) return false;
  const YAML::Node generation = root["generation_time"];
  if (!generation) {
    if (model.timeUnits != "generations")
      return fail(units, "generation_time is missing: it is required when time_units is \"" +
                             model.timeUnits + "\"");
    return true;
  }
  if (!number(generation, "generation_time", model.generationTime)) return false;
  if (!(model.generationTime > 0))
    return fail(generation, "generation_time must be positive, read " + generation.Scalar());
  if (model.timeUnits == "generations" && model.generationTime != 1)
    return fail(generation, "generation_time must be 1 when time_units is generations, read " +
                                generation.Scalar());
  return true;
}

bool TDemesReader::readDefaults(const YAML::Node& root) {
  const YAML::Node defaults = root["defaults"];
  if (!defaults) return true;
  if (!checkKeys(defaults, {"epoch", "migration", "pulse", "deme"}, "defaults")) return false;
  // Pairs each section with its key set and the member it fills, so all four sections share one
  // loop.
  struct {
    const char* key;
    const TKeys* keys;
    YAML::Node* target;
  } parts[] = {{"epoch", &kEpochKeys, &defaultEpoch},
               {"migration", &kMigrationKeys, &defaultMigration},
               {"pulse", &kPulseKeys, &defaultPulse},
               {"deme", &kDemeKeys, &defaultDeme}};
  for (const auto& part : parts) {
    const YAML::Node n = defaults[part.key];
    if (!n) continue;
    if (!checkKeys(n, *part.keys, std::string("defaults.") + part.key)) return false;
    *part.target = n;
  }
  return true;
}

bool TDemesReader::readDeme(const YAML::Node& node, const std::string& index, TDemesModel& model) {
  // The name is checked for presence, form and uniqueness first, then ancestors with proportions,
  // the start time and the epochs. The name, the epochs and the deme's own defaults come from the
  // entry alone; every other field may come from defaults.deme.
  if (!checkKeys(node, kDemeKeys, index)) return false;
  TDemesDeme deme;
  const YAML::Node nameNode = node["name"];
  if (!nameNode) return fail(node, index + ": name is missing");
  if (!text(nameNode, index + ": name", deme.name)) return false;
  if (!isDemesIdentifier(deme.name))
    return fail(nameNode, index + ": name \"" + deme.name +
                              "\" is not an identifier (letters, digits and _, not starting "
                              "with a digit)");
  if (model.demeIndex(deme.name) >= 0)
    return fail(nameNode, index + ": the name \"" + deme.name + "\" is given to two demes");
  const std::string where = index + " (" + deme.name + ")";
  if (const YAML::Node d = field(node, defaultDeme, "description"))
    if (!text(d, where + ": description", deme.description)) return false;
  const YAML::Node ancestors = field(node, defaultDeme, "ancestors");
  if (ancestors && !names(ancestors, where + ": ancestors", deme.ancestors)) return false;
  const YAML::Node proportions = field(node, defaultDeme, "proportions");
  if (proportions) {
    if (!numbers(proportions, where + ": proportions", deme.proportions)) return false;
  } else if (deme.ancestors.size() == 1) {
    deme.proportions = {1.0};
  } else if (deme.ancestors.size() > 1) {
    return fail(node, where + ": proportions are missing (one per ancestor)");
  }
  // With neither ancestors nor proportions both lists are empty and pass; proportions given
  // without ancestors fail here.
  if (deme.proportions.size() != deme.ancestors.size())
    return fail(proportions, where + ": proportions must give one value per ancestor");
  double sum = 0;
  for (double p : deme.proportions) {
    if (!(p >= 0 && p <= 1))
      return fail(proportions,
                  where + ": proportions must be from 0 to 1, read " + shortestNumber(p));
    sum += p;
  }
  // The sum is checked only when there are ancestors; 0.3 and 0.7 pass, while 0.3 and 0.6 fail.
  if (!deme.ancestors.empty() && std::fabs(sum - 1) > kSumTolerance)
    return fail(proportions,
                where + ": proportions must sum to 1, their sum is " + shortestNumber(sum));

  const YAML::Node start = field(node, defaultDeme, "start_time");
  if (start && !number(start, where + ": start_time", deme.startTime, true)) return false;
  // Each ancestor must be listed earlier and named once. A deme without start_time takes its
  // single ancestor's end time as its start: an ancestor ending at 100 gives a start of 100, which
  // passes the check below because the start may equal the ancestor's end.
  for (std::size_t k = 0; k < deme.ancestors.size(); ++k) {
    const std::string& name = deme.ancestors[k];
    const int a = model.demeIndex(name);
    if (a < 0)
      return fail(ancestors,
                  where + ": ancestor \"" + name + "\" is not a deme listed before this one");
    if (std::count(deme.ancestors.begin(), deme.ancestors.end(), name) > 1)
      return fail(ancestors, where + ": ancestor \"" + name + "\" is named twice");
    const TDemesDeme& ancestor = model.demes[static_cast<std::size_t>(a)];
    if (!start) {
      if (deme.ancestors.size() > 1)
        return fail(node, where + ": start_time is missing (required with several ancestors)");
      deme.startTime = ancestor.endTime();
    }
    // The ancestor must exist just before the deme starts: its start strictly above the deme's
    // start, and its end at or below it.
    if (!(ancestor.startTime > deme.startTime && deme.startTime >= ancestor.endTime()))
      return fail(start ? start : node, where + ": ancestor \"" + name +
                                            "\" does not exist at the start_time " +
                                            shortestNumber(deme.startTime) + " (it exists from " +
                                            shortestNumber(ancestor.startTime) + " to " +
                                            shortestNumber(ancestor.endTime()) + ")");
  }
  // Without ancestors the start must be infinite, which is the default when start_time is absent.
  if (deme.ancestors.empty() && !std::isinf(deme.startTime))
    return fail(start, where + ": a deme with a finite start_time needs ancestors");
  // This also refuses a deme whose single ancestor ends at 0 and which gives no start_time, since
  // its start becomes 0.
  if (!(deme.startTime > 0)) return fail(start, where + ": start_time must be above 0");
  // node["defaults"] is the deme's own defaults, taken from the entry only.
  if (!readEpochs(node, node["defaults"], where, deme)) return false;
  model.demes.push_back(std::move(deme));
  return true;
}

bool TDemesReader::readEpochs(const YAML::Node& node, const YAML::Node& demeDefaults,
                              const std::string& where, TDemesDeme& deme) {
  // Without a deme-level epoch section the model's epoch defaults are used unchanged.
  YAML::Node epochDefaults = defaultEpoch;
  if (demeDefaults) {
    // A deme's own defaults may hold only an epoch section.
    if (!checkKeys(demeDefaults, {"epoch"}, where + ": defaults")) return false;
    if (const YAML::Node own = demeDefaults["epoch"]) {
      if (!checkKeys(own, kEpochKeys, where + ": defaults.epoch")) return false;
      // The deme's defaults first, the model's for the fields it leaves out.
      YAML::Node merged(YAML::NodeType::Map);
      if (defaultEpoch.IsMap())
        for (const auto& e : defaultEpoch) merged[e.first.Scalar()] = e.second;
      for (const auto& e : own) merged[e.first.Scalar()] = e.second;
      epochDefaults = merged;
    }
  }
  const YAML::Node epochs = node["epochs"];
  // An epochs list, when present, must hold at least one entry.
  if (epochs && (!epochs.IsSequence() || epochs.size() == 0))
    return fail(epochs, where + ": epochs must be a list of at least one epoch");
  // With no epochs list, one epoch is built from the defaults alone, an empty map standing in for
  // the entry.
  if (!epochs) return readEpoch(YAML::Node(YAML::NodeType::Map), epochDefaults, where, deme);
  for (std::size_t k = 0; k < epochs.size(); ++k) {
    // Keys are checked here for listed epochs; the empty map of the absent-list case needs no
    // check.
    if (!checkKeys(epochs[k], kEpochKeys, where + ": epochs[" + std::to_string(k) + "]"))
      return false;
    if (!readEpoch(epochs[k], epochDefaults, where + ": epochs[" + std::to_string(k) + "]", deme))
      return false;
  }
  return true;
}

bool TDemesReader::readEpoch(const YAML::Node& node, const YAML::Node& defaults,
                             const std::string& where, TDemesDeme& deme) {
  // Each epoch starts where the previous one ended, or at the deme's startTime for the first, and
  // must end strictly more recently, at 0 or above. end_time defaults to 0, so when no default
  // gives it, an epoch that omits it leaves no room for a later epoch.
  const bool first = deme.epochs.empty();
  const double start = first ? deme.startTime : deme.epochs.back().endTime;
  TDemesEpoch epoch;
  const YAML::Node endTime = field(node, defaults, "end_time");
  if (endTime && !number(endTime, where + ": end_time", epoch.endTime)) return false;
  if (!(epoch.endTime >= 0 && epoch.endTime < start))
    return fail(endTime ? endTime : node, where + ": end_time " + shortestNumber(epoch.endTime) +
                                              " must be 0 or more and below the epoch's start " +
                                              shortestNumber(start));
  const YAML::Node startSize = field(node, defaults, "start_size");
  const YAML::Node endSize = field(node, defaults, "end_size");
  if (startSize && !number(startSize, where + ": start_size", epoch.startSize)) return false;
  if (endSize && !number(endSize, where + ": end_size", epoch.endSize)) return false;
  // A missing start_size continues the previous epoch's end size, or copies end_size in the first
  // epoch. For example, {end_time 500, start_size 1000} followed by {end_size 2000} grows
  // exponentially from 1000 to 2000 between 500 and 0.
  if (!startSize) {
    if (!first)
      epoch.startSize = deme.epochs.back().endSize;
    else if (endSize)
      epoch.startSize = epoch.endSize;
    else
      return fail(node, where + ": start_size and end_size are both missing");
  }
  // A missing end_size makes the size constant.
  if (!endSize) epoch.endSize = epoch.startSize;
  for (double size : {epoch.startSize, epoch.endSize})
    if (!(size > 0))
      return fail(startSize ? startSize : endSize,
                  where + ": sizes must be positive, read " + shortestNumber(size));
  // The size function defaults to what the two sizes imply, so an explicit one is only checked
  // against them.
  std::string function = epoch.startSize == epoch.endSize ? "constant" : "exponential";
  const YAML::Node sizeFunction = field(node, defaults, "size_function");
  if (sizeFunction && !text(sizeFunction, where + ": size_function", function)) return false;
  if (function == "linear")
    return fail(sizeFunction, where +
                                  ": size_function \"linear\" cannot be converted: a parameter "
                                  "file has constant and exponential sizes only");
  if (function != "constant" && function != "exponential")
    return fail(sizeFunction, where + ": size_function \"" + function + "\" is unknown");
  if (function == "constant" && epoch.startSize != epoch.endSize)
    return fail(sizeFunction,
                where + ": size_function is constant but start_size and end_size differ");
  // Later epochs always start at a finite time, so only the first epoch of a deme with an infinite
  // start can fail here.
  if (std::isinf(start) && epoch.startSize != epoch.endSize)
    return fail(node, where +
                          ": the first epoch of a deme without start must have a constant "
                          "size");
  // Selfing and cloning rates are accepted only as 0, so files that state 0 explicitly still read.
  for (const char* rate : {"selfing_rate", "cloning_rate"}) {
    const YAML::Node n = field(node, defaults, rate);
    double v = 0;
    if (n && !number(n, where + ": " + rate, v)) return false;
    if (v != 0)
      return fail(n, where + ": " + rate + " " + n.Scalar() +
                         " cannot be converted: a parameter file has no " + rate +
                         " (only 0 is accepted)");
  }
  deme.epochs.push_back(epoch);
  return true;
}

bool TDemesReader::readMigration(const YAML::Node& node, const std::string& where,
                                 TDemesModel& model) {
  // A demes list makes a symmetric migration among all the named demes, while source and dest make
  // one asymmetric pair; mixing the two forms is refused.
  if (!checkKeys(node, kMigrationKeys, where)) return false;
  std::vector<std::string> demes;
  const YAML::Node list = field(node, defaultMigration, "demes");
  const YAML::Node source = field(node, defaultMigration, "source");
  const YAML::Node dest = field(node, defaultMigration, "dest");
  if (list) {
    if (source || dest) return fail(node, where + ": give either demes or source and dest");
    if (!names(list, where + ": demes", demes)) return false;
    if (demes.size() < 2) return fail(list, where + ": demes must name at least two demes");
  } else {
    if (!source || !dest) return fail(node, where + ": source and dest (or demes) are missing");
    std::string s, d;
    if (!text(source, where + ": source", s) || !text(dest, where + ": dest", d)) return false;
    if (s == d) return fail(dest, where + ": source and dest are the same deme");
    demes = {s, d};
  }
  // The default interval is the span where every named deme exists: the smallest start and the
  // largest end. Demes A, from infinity to 0, and B, from 1000 to 200, give 1000 to 200.
  double start = kDemesInfinity, end = 0;
  for (const std::string& name : demes) {
    const int i = model.demeIndex(name);
    if (i < 0) return fail(list ? list : node, where + ": \"" + name + "\" is not a deme");
    if (std::count(demes.begin(), demes.end(), name) > 1)
      return fail(list, where + ": \"" + name + "\" is named twice");
    start = std::min(start, model.demes[static_cast<std::size_t>(i)].startTime);
    end = std::max(end, model.demes[static_cast<std::size_t>(i)].endTime());
  }
  const YAML::Node rateNode = field(node, defaultMigration, "rate");
  if (!rateNode) return fail(node, where + ": rate is missing");
  double rate = 0;
  if (!number(rateNode, where + ": rate", rate)) return false;
  // Each rate must lie in [0, 1]; checkMigrationSums later bounds the sum of rates into each deme.
  if (!(rate >= 0 && rate <= 1))
    return fail(rateNode, where + ": rate must be from 0 to 1, read " + rateNode.Scalar());
  const YAML::Node startNode = field(node, defaultMigration, "start_time");
  const YAML::Node endNode = field(node, defaultMigration, "end_time");
  // Explicit bounds must describe a non-empty interval inside that span.
  double givenStart = start, givenEnd = end;
  if (startNode && !number(startNode, where + ": start_time", givenStart, true)) return false;
  if (endNode && !number(endNode, where + ": end_time", givenEnd)) return false;
  if (!(givenStart > givenEnd))
    return fail(startNode ? startNode : node, where + ": start_time must be above end_time");
  if (givenStart > start || givenEnd < end)
    return fail(startNode ? startNode : endNode,
                where + ": the interval " + shortestNumber(givenStart) + " to " +
                    shortestNumber(givenEnd) +
                    " goes beyond the times where all its demes exist (" + shortestNumber(start) +
                    " to " + shortestNumber(end) + ")");
  // Symmetric: every ordered pair of the demes named; asymmetric: source to dest alone.
  for (const std::string& d : demes)
    for (const std::string& s : demes) {
      // In the asymmetric form demes is {source, dest}, so only the pair from source to dest
      // survives; a symmetric list of three demes gives six records.
      if (s == d || (!list && s != demes[0])) continue;
      // Overlap is tested on open intervals: an existing record from 200 to 100 and a new one from
      // 100 to 0 for the same pair do not clash.
      for (const TDemesMigration& m : model.migrations)
        if (m.source == s && m.dest == d && m.startTime > givenEnd && givenStart > m.endTime)
          return fail(node, where + ": migration from " + s + " to " + d +
                                " overlaps an earlier one of the same demes");
      model.migrations.push_back({s, d, rate, givenStart, givenEnd});
    }
  return true;
}

// The rates into a deme may not sum beyond 1 at any time: checked at every bound.
bool TDemesReader::checkMigrationSums(const YAML::Node& at, const TDemesModel& model) const {
  // Between bounds the sum into a deme stays constant, and every stretch of time begins at some
  // finite bound, so testing each finite start and end time covers all times. A migration counts
  // at t when endTime <= t < startTime.
  for (const TDemesMigration& probe : model.migrations)
    for (double t : {probe.startTime, probe.endTime}) {
      if (std::isinf(t)) continue;
      for (const TDemesDeme& deme : model.demes) {
        double sum = 0;
        for (const TDemesMigration& m : model.migrations)
          if (m.dest == deme.name && m.startTime > t && t >= m.endTime) sum += m.rate;
        // The error points at the whole migrations list, since the excess comes from several
        // entries.
        if (sum > 1 + kSumTolerance)
          return fail(at, "migrations: the rates into " + deme.name + " sum to " +
                              shortestNumber(sum) + " at time " + shortestNumber(t) +
                              ", more than 1");
      }
    }
  return true;
}

bool TDemesReader::readPulse(const YAML::Node& node, const std::string& where, TDemesModel& model) {
  if (!checkKeys(node, kPulseKeys, where)) return false;
  TDemesPulse pulse;
  // The singular forms of source and proportion become one-element lists; giving both the singular
  // and the plural form is refused.
  const YAML::Node sources = field(node, defaultPulse, "sources");
  const YAML::Node source = field(node, defaultPulse, "source");
  if (sources && source) return fail(node, where + ": give either sources or source");
  if (sources) {
    if (!names(sources, where + ": sources", pulse.sources)) return false;
  } else if (source) {
    pulse.sources.resize(1);
    if (!text(source, where + ": source", pulse.sources[0])) return false;
  } else {
    return fail(node, where + ": sources are missing");
  }
  const YAML::Node proportions = field(node, defaultPulse, "proportions");
  const YAML::Node proportion = field(node, defaultPulse, "proportion");
  if (proportions && proportion)
    return fail(node, where + ": give either proportions or proportion");
  if (proportions) {
    if (!numbers(proportions, where + ": proportions", pulse.proportions)) return false;
  } else if (proportion) {
    pulse.proportions.resize(1);
    if (!number(proportion, where + ": proportion", pulse.proportions[0])) return false;
  } else {
    return fail(node, where + ": proportions are missing");
  }
  // Empty sources fail here, as does any mismatch between the counts.
  if (pulse.proportions.size() != pulse.sources.size() || pulse.sources.empty())
    return fail(proportions ? proportions : proportion,
                where + ": proportions must give one value per source");
  const YAML::Node dest = field(node, defaultPulse, "dest");
  if (!dest) return fail(node, where + ": dest is missing");
  if (!text(dest, where + ": dest", pulse.dest)) return false;
  const YAML::Node time = field(node, defaultPulse, "time");
  if (!time) return fail(node, where + ": time is missing");
  if (!number(time, where + ": time", pulse.time)) return false;
  // The time must be positive and finite, since number() refuses infinity here.
  if (!(pulse.time > 0)) return fail(time, where + ": time must be above 0");
  double sum = 0;
  for (double p : pulse.proportions) {
    if (!(p >= 0 && p <= 1))
      return fail(proportions ? proportions : proportion,
                  where + ": proportions must be from 0 to 1, read " + shortestNumber(p));
    sum += p;
  }
  // Proportions may sum below 1, with the rest of the lineages staying in dest, but not above 1
  // beyond the tolerance.
  if (sum > 1 + kSumTolerance)
    return fail(proportions ? proportions : proportion,
                where + ": proportions sum to " + shortestNumber(sum) + ", more than 1");
  std::vector<std::string> named = pulse.sources;
  named.push_back(pulse.dest);
  // Sources and dest must be distinct and must all exist at the pulse time: start strictly above
  // it and end at or below it. A deme ending at 100 can take part in a pulse at 100 but not in one
  // at 99.
  for (const std::string& name : named) {
    const int i = model.demeIndex(name);
    if (i < 0) return fail(node, where + ": \"" + name + "\" is not a deme");
    if (std::count(named.begin(), named.end(), name) > 1)
      return fail(node, where + ": \"" + name + "\" is named twice");
    const TDemesDeme& d = model.demes[static_cast<std::size_t>(i)];
    if (!(d.startTime > pulse.time && pulse.time >= d.endTime()))
      return fail(time,
                  where + ": " + name + " does not exist at time " + shortestNumber(pulse.time));
  }
  // Appended in file order; read() sorts the pulses by time afterwards.
  model.pulses.push_back(std::move(pulse));
  return true;
}

}  // namespace

bool readDemesText(const std::string& text, const std::string& label, TDemesModel& model) {
  YAML::Node root;
  try {
    root = YAML::Load(text);
  } catch (const YAML::Exception& e) {
    // yaml-cpp's zero-based mark is shown one-based, like the reader's own errors.
    std::cerr << "ERROR in file \"" << label << "\", line " << e.mark.line + 1 << ", column "
              << e.mark.column + 1 << ": " << e.msg << std::endl;
    return false;
  }
  // yaml-cpp throws on some misuses of a node; nothing should reach here, but a model
  // that does is reported, never a crash.
  try {
    // A fresh reader per call keeps the defaults of an earlier text from carrying over.
    return TDemesReader(label).read(root, model);
  } catch (const YAML::Exception& e) {
    std::cerr << "ERROR in file \"" << label << "\": " << e.what() << std::endl;
    return false;
  }
}

bool readDemesFile(const std::string& path, TDemesModel& model) {
  // Reads the whole file in binary mode and uses the path as the label in messages.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "ERROR: unable to read the demes file \"" << path << "\"" << std::endl;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return readDemesText(text.str(), path, model);
}
