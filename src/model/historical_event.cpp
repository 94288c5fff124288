#include "model/historical_event.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include "foundation/utilities.h"
#include "model/par_line_reader.h"
#include "model/time_unit.h"

namespace {

const char* const kLineHolds =
    " (an event line holds time, source, sink, migrants, new size, new growth rate and "
    "migration matrix)";

void addProblem(my_string& problem, const std::string& text) {
  if (problem.empty()) problem = my_string(text);  // the first bad value is the one reported
}

void addProblem(my_string& problem, const char* field, const my_string& token,
                const char* what = "is out of range") {
  addProblem(problem, std::string(field) + " " + quoted(token.str()) + " " + what);
}

// The longest numeric prefix of the token; false (with the problem) when the token is
// missing, starts with no number, or is not finite.
bool finiteValue(const my_string& token, const char* field, double& value, my_string& problem) {
  value = 0;
  if (token.empty()) {
    addProblem(problem, std::string("the line ends before the ") + field + kLineHolds);
    return false;
  }
  char* end = nullptr;
  const double v = std::strtod(token.c_str(), &end);
  if (end == token.c_str()) {
    addProblem(problem, field, token, "is not a number");
    return false;
  }
  if (!std::isfinite(v)) {
    addProblem(problem, field, token);
    return false;
  }
  value = v;
  return true;
}

int intValue(const my_string& token, const char* field, my_string& problem) {
  double v = 0;
  if (!finiteValue(token, field, v, problem)) return 0;
  if (!fitsInt(v)) {
    addProblem(problem, field, token);
    return 0;
  }
  return static_cast<int>(v);
}

// A field that takes a number or a keyword: an empty token is missing, a word that is
// neither is named with the keywords it may hold.
bool isKeywordOrNumber(const my_string& token, const my_string& lower, const char* keywords,
                       const char* field, my_string& problem) {
  if (token.empty()) return true;  // reported as missing by finiteValue
  char* end = nullptr;
  std::strtod(lower.c_str(), &end);
  if (end != lower.c_str()) return true;
  addProblem(problem, field, token, (std::string("is neither a number nor ") + keywords).c_str());
  return false;
}

}  // namespace

bool THistoricalEvent::readFromCleanLine(const std::string& line, my_string& problem,
                                         std::vector<std::string>* unknownWords) {
  *this = THistoricalEvent();
  problem = "";
  std::string lower = line;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  instantBottleneck = lower.find("instbot") != std::string::npos;
  absoluteResize = lower.find("absoluteresize") != std::string::npos;
  recordAdmixOrigin = lower.find("recordadmorigin") != std::string::npos;

  std::istringstream in(line);
  my_string tokens[7];
  for (my_string& token : tokens) token.read_to_separator(in, false);

  double t = 0;
  if (finiteValue(tokens[0], "time", t, problem)) {
    if (t > 0 && !fitsInt64(t))
      addProblem(problem, "time", tokens[0]);
    else if (t > 0)
      time = static_cast<int64_t>(t);
  }
  timeCT = static_cast<double>(time) / kCTTimeUnit;
  source = intValue(tokens[1], "source deme", problem);
  sink = intValue(tokens[2], "sink deme", problem);
  if (finiteValue(tokens[3], "migrants", migrants, problem) && !(migrants >= 0 && migrants <= 1)) {
    addProblem(problem, "migrants", tokens[3], "is out of range (0 to 1)");
    migrants = 0;
  }
  if (finiteValue(tokens[4], "new size", newSize, problem) &&
      !(newSize >= 0 && newSize <= kIntMax)) {
    addProblem(problem, "new size", tokens[4],
               newSize < 0 ? "is out of range (0 or more)" : "is too large (at most 2147483647)");
    newSize = 0;
  }

  my_string growth(tokens[5]);
  growth.to_lower();
  if (growth.contains("keep"))
    keepGrowthRate = true;
  else if (isKeywordOrNumber(tokens[5], growth, "keep", "new growth rate", problem))
    finiteValue(tokens[5], "new growth rate", newGrowthRate, problem);

  my_string matrix(tokens[6]);
  matrix.to_lower();
  noMigration = matrix.contains("nomig");
  if (matrix.contains("keep")) {
    keepMigrMatrix = true;
    newMigrMatrix = -1;
  } else if (noMigration) {
    // "nomig" alone selects matrix 0; a number before it ("1nomig") selects that matrix.
    char* end = nullptr;
    const double v = std::strtod(tokens[6].c_str(), &end);
    newMigrMatrix = end != tokens[6].c_str() && fitsInt(v) ? static_cast<int>(v) : 0;
  } else if (isKeywordOrNumber(tokens[6], matrix, "keep or nomig", "migration matrix", problem)) {
    newMigrMatrix = intValue(tokens[6], "migration matrix", problem);
  }

  // Anything after the seven values can only be a keyword (found above on the whole line).
  for (;;) {
    my_string word;
    word.read_to_separator(in, true);
    if (word.empty()) {
      if (!in) break;  // the end of the line
      continue;        // a separator other than a blank
    }
    my_string w(word);
    w.to_lower();
    if (w.contains("instbot") || w.contains("absoluteresize") || w.contains("recordadmorigin"))
      continue;
    if (unknownWords) unknownWords->push_back(word.str());
  }
  return problem.empty();
}

double THistoricalEvent::newSinkSizeCT(double sizeCT) const {
  return absoluteResize ? newSize / kCTTimeUnit : sizeCT * newSize;
}

THistoricalEvent THistoricalEvent::sampleActivation(int deme, double age) {
  THistoricalEvent e;
  e.time = static_cast<int64_t>(age);
  e.timeCT = age / kCTTimeUnit;
  e.source = deme;
  e.sink = deme;
  e.newSize = 1;
  e.activatesSample = true;
  return e;
}

std::istream& operator>>(std::istream& in, THistoricalEvent& e) {
  my_string line;
  line.read_line_and_remove_comments(in);
  my_string problem;
  e.readFromCleanLine(line.str(), problem);
  return in;
}

std::ostream& operator<<(std::ostream& out, const THistoricalEvent& e) {
  if (e.activatesSample)
    return out << "\n#Make lineages of deme " << e.source << " active at time " << e.time << "\n";
  out << "\n#Time              : " << e.time;
  out << "\n#Source            : " << e.source;
  out << "\n#Sink              : " << e.sink;
  out << "\n#Migrants          : " << e.migrants;
  // The label follows the keywords of the line: an instbot line that also says
  // absoluteresize is labelled an absolute size, though the engine reads an intensity.
  if (e.absoluteResize)
    out << "\n#New absolute size : ";
  else if (e.instantBottleneck)
    out << "\n#Bot. intensity    : ";
  else
    out << "\n#New relative size : ";
  out << e.newSize;
  out << "\n#New growth rate   : " << e.newGrowthRate;
  out << "\n#New migr. matrix  : " << e.newMigrMatrix;
  if (e.isInstantBottleneck()) out << "\n#Instantaneous bottleneck\n";
  return out;
}
