#include "model/historical_event.h"

#include <cmath>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include "foundation/utilities.h"
#include "model/time_unit.h"

namespace {

double tokenValue(const my_string& token) {
  return std::strtod(token.c_str(), nullptr);
}

void addProblem(my_string& problem, const char* field, const my_string& token) {
  if (!problem.empty()) return;  // the first bad value is the one reported
  problem = my_string(std::string(field) + " \"" + token.str() + "\" is out of range");
}

bool finiteValue(const my_string& token, const char* field, double& value, my_string& problem) {
  value = tokenValue(token);
  if (std::isfinite(value)) return true;
  addProblem(problem, field, token);
  value = 0;
  return false;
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

}  // namespace

bool THistoricalEvent::readFromCleanLine(const my_string& line, my_string& problem) {
  *this = THistoricalEvent();
  problem = "";
  my_string lower(line);
  lower.to_lower();
  instantBottleneck = lower.contains("instbot");
  absoluteResize = lower.contains("absoluteresize");
  recordAdmixOrigin = lower.contains("recordadmorigin");

  std::istringstream in(line.str());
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
  finiteValue(tokens[3], "migrants", migrants, problem);
  finiteValue(tokens[4], "new size", newSize, problem);

  my_string growth(tokens[5]);
  growth.to_lower();
  if (growth.contains("keep"))
    keepGrowthRate = true;
  else
    finiteValue(tokens[5], "new growth rate", newGrowthRate, problem);

  my_string matrix(tokens[6]);
  matrix.to_lower();
  noMigration = matrix.contains("nomig");
  if (matrix.contains("keep")) {
    keepMigrMatrix = true;
    newMigrMatrix = -1;
  } else {
    newMigrMatrix = intValue(tokens[6], "migration matrix", problem);
  }
  return problem.empty();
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
  e.readFromCleanLine(line, problem);
  return in;
}

std::ostream& operator<<(std::ostream& out, const THistoricalEvent& e) {
  if (e.activatesSample)
    return out << "\n#Make lineages of deme " << e.source << " active at time " << e.time << "\n";
  out << "\n#Time              : " << e.time;
  out << "\n#Source            : " << e.source;
  out << "\n#Sink              : " << e.sink;
  out << "\n#Migrants          : " << e.migrants;
  if (e.absoluteResize)
    out << "\n#New absolute size : ";
  else if (e.instantBottleneck)
    out << "\n#Bot. intensity    : ";
  else
    out << "\n#New relative size : ";
  out << e.newSize;
  out << "\n#New growth rate   : " << e.newGrowthRate;
  out << "\n#New migr. matrix  : " << e.newMigrMatrix;
  if (e.instantBottleneck) out << "\n#Instantaneous bottleneck\n";
  return out;
}
