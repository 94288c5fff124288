/*
 * Writes a demes model as YAML: top-level fields, one entry per deme with its epochs in flow
 * style, then migrations and pulses. Descriptions and the time unit are quoted, deme names are
 * written bare, and numbers go through number(). number() gives YAML's .inf forms for infinities
 * and the shortest round-trip text otherwise. Two migrations between the same demes in opposite
 * directions, with equal rate and times, are merged into one symmetric entry.
 */
#include "demes/demes_writer.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "demes/number_text.h"

namespace {

std::string number(double v) {
  // YAML spells infinity .inf, whereas shortestNumber gives "inf".
  return std::isinf(v) ? (v > 0 ? ".inf" : "-.inf") : shortestNumber(v);
}

// A YAML double-quoted text.
std::string quotedText(const std::string& s) {
  // Quotes and backslashes get a backslash, and a newline becomes \n. Other bytes below 0x20
  // become \x and two hex digits, so a tab (9) is written \x09. Bytes of 0x80 and above pass
  // unchanged because of the unsigned comparison.
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      q += '\\';
      q += c;
    } else if (c == '\n') {
      q += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      const char* hex = "0123456789abcdef";
      q += "\\x";
      q += hex[(c >> 4) & 0xF];
      q += hex[c & 0xF];
    } else {
      q += c;
    }
  }
  return q + "\"";
}

template <class T, class F>
std::string flowList(const std::vector<T>& items, F text) {
  std::string s = "[";
  for (std::size_t k = 0; k < items.size(); ++k) s += (k > 0 ? ", " : "") + text(items[k]);
  return s + "]";
}

std::string nameText(const std::string& s) {
  return s;
}

void writeDeme(const TDemesDeme& d, std::ostream& out) {
  out << "- name: " << d.name << "\n";
  if (!d.description.empty()) out << "  description: " << quotedText(d.description) << "\n";
  if (!d.ancestors.empty()) {
    out << "  ancestors: " << flowList(d.ancestors, nameText) << "\n"
        << "  proportions: " << flowList(d.proportions, number) << "\n"
        << "  start_time: " << number(d.startTime) << "\n";
  }
  out << "  epochs:\n";
  for (const TDemesEpoch& e : d.epochs) {
    out << "  - {end_time: " << number(e.endTime) << ", start_size: " << number(e.startSize);
    // A constant epoch omits end_size, which demes then takes equal to start_size.
    if (e.endSize != e.startSize) out << ", end_size: " << number(e.endSize);
    out << "}\n";
  }
}

bool sameInterval(const TDemesMigration& a, const TDemesMigration& b) {
  return a.rate == b.rate && a.startTime == b.startTime && a.endTime == b.endTime;
}

void writeMigrations(const std::vector<TDemesMigration>& migrations, std::ostream& out) {
  if (migrations.empty()) return;
  out << "migrations:\n";
  std::vector<bool> written(migrations.size(), false);
  for (std::size_t k = 0; k < migrations.size(); ++k) {
    if (written[k]) continue;
    const TDemesMigration& m = migrations[k];
    // back becomes the first unwritten migration in the opposite direction with the same rate and
    // interval, and the inner loop stops once it is found. A→B and B→A at rate 1e-4 over equal
    // times become one demes: [A, B] entry, and the second is skipped later as written. A→B alone
    // stays a source/dest entry.
    std::size_t back = k;
    for (std::size_t j = k + 1; j < migrations.size() && back == k; ++j)
      if (!written[j] && migrations[j].source == m.dest && migrations[j].dest == m.source &&
          sameInterval(m, migrations[j]))
        back = j;
    written[k] = true;
    if (back != k) {
      written[back] = true;
      out << "- {demes: [" << m.source << ", " << m.dest << "]";
    } else {
      out << "- {source: " << m.source << ", dest: " << m.dest;
    }
    out << ", rate: " << number(m.rate) << ", start_time: " << number(m.startTime)
        << ", end_time: " << number(m.endTime) << "}\n";
  }
}

}  // namespace

void writeDemesYaml(const TDemesModel& model, std::ostream& out) {
  if (!model.description.empty()) out << "description: " << quotedText(model.description) << "\n";
  out << "time_units: " << quotedText(model.timeUnits) << "\n";
  if (model.timeUnits != "generations")
    out << "generation_time: " << number(model.generationTime) << "\n";
  out << "demes:\n";
  for (const TDemesDeme& d : model.demes) writeDeme(d, out);
  writeMigrations(model.migrations, out);
  if (model.pulses.empty()) return;
  out << "pulses:\n";
  for (const TDemesPulse& p : model.pulses)
    out << "- {sources: " << flowList(p.sources, nameText) << ", dest: " << p.dest
        << ", time: " << number(p.time) << ", proportions: " << flowList(p.proportions, number)
        << "}\n";
}
