/*
 * Parses the command words into a TToolOptions, then runs one of two conversions and prints the
 * result only after a second check passes. to-par reads a demes file and writes a parameter file
 * into a string. The program's own model reader then reads that string back. to-yaml builds a
 * demes model from a parameter file, writes it as YAML and reads that YAML back with the demes
 * reader. Any failure returns status 1 with its reason on the error stream, and nothing reaches
 * the output.
 */
#include "demes/demes_tool.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "demes/demes_from_par.h"
#include "demes/demes_reader.h"
#include "demes/demes_writer.h"
#include "demes/par_from_demes.h"
#include "model/par_line_reader.h"
#include "model/run_switches.h"
#include "model/sim_settings.h"

namespace {

// The two flags record that to-par's required --samples and --block were seen, since their values
// alone cannot show it.
struct TToolOptions {
  std::string command;  // to-par, to-yaml or help
  std::string input;
  TParOptions par;
  TYamlOptions yaml;
  bool samplesGiven = false;
  bool blockGiven = false;
};

// Returns false so that callers can write return usageError(...) as a failed parse.
bool usageError(const std::string& what) {
  std::cerr << "orvenna-demes: " << what << " (orvenna-demes -h for the usage)" << std::endl;
  return false;
}

// A whole number from min to max.
bool wholeNumber(const std::string& text, int min, int max, int& value) {
  // strtol stops at the first non-digit, so requiring end to reach the terminator refuses "12x".
  // The empty check refuses "", which strtol would read as 0. With min 1 and max 100, "7" gives 7
  // and "0" gives false.
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < min || v > max) return false;
  value = static_cast<int>(v);
  return true;
}

// name=n,name=n,...: individuals sampled per deme.
bool parseSamples(const std::string& text, TParOptions& par) {
  // Each comma-separated item needs a name before '=' and a count from 0 to 10000000: "a=10,b=0"
  // gives (a,10) and (b,0). An empty item, as in "a=1,,b=2", has no '=' and is refused. A repeated
  // name is pushed again, and the parameter writer adds the counts up.
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    const std::size_t eq = item.find('=');
    int n = 0;
    if (eq == std::string::npos || eq == 0 || !wholeNumber(item.substr(eq + 1), 0, 10000000, n))
      return usageError("--samples takes name=n,... (n individuals, 0 or more), read \"" + item +
                        "\"");
    par.samples.push_back({item.substr(0, eq), n});
  }
  if (par.samples.empty()) return usageError("--samples names no deme");
  return true;
}

// The command comes first, and options may stand before or after the single input file. --ploidy
// is accepted by both commands and fills both option sets; the other valued options are refused
// for to-yaml.
bool parseOptions(const std::vector<std::string>& args, TToolOptions& o) {
  if (args.empty()) return usageError("a command is missing: to-par or to-yaml");
  o.command = args[0];
  if (o.command == "-h" || o.command == "--help") {
    o.command = "help";
    return true;
  }
  if (o.command != "to-par" && o.command != "to-yaml")
    return usageError("unknown command \"" + o.command + "\": to-par or to-yaml");
  const bool toPar = o.command == "to-par";
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::string& a = args[k];
    // A valued option given as the last word has nothing to take, which is reported instead of
    // reading past the vector.
    const bool hasValue = k + 1 < args.size();
    if (a == "--ploidy" || a == "--samples" || a == "--block" || a == "--chromosomes") {
      if (!hasValue) return usageError(a + " needs a value");
      const std::string& v = args[++k];
      if (a == "--ploidy") {
        if (!wholeNumber(v, 1, 100, o.par.ploidy))
          return usageError("--ploidy must be a whole number from 1 to 100, read \"" + v + "\"");
        o.yaml.ploidy = o.par.ploidy;
        continue;
      }
      if (!toPar) return usageError(a + " belongs to to-par");
      if (a == "--samples") {
        if (!parseSamples(v, o.par)) return false;
        o.samplesGiven = true;
      } else if (a == "--block") {
        // The block is copied as one line of the parameter file, so an embedded newline would
        // split it.
        if (v.find('\n') != std::string::npos) return usageError("--block takes one line");
        o.par.block = v;
        o.blockGiven = true;
      } else if (!wholeNumber(v, 1, 100000000, o.par.chromosomes)) {
        return usageError("--chromosomes must be a whole number of 1 or more, read \"" + v + "\"");
      }
    } else if (a.size() > 1 && a[0] == '-') {
      return usageError("unknown option \"" + a + "\"");
    } else if (o.input.empty()) {
      o.input = a;
    } else {
      return usageError("one input file only, read \"" + o.input + "\" and \"" + a + "\"");
    }
  }
  if (o.input.empty()) return usageError(o.command + " needs an input file");
  if (toPar && !o.samplesGiven) return usageError("to-par needs --samples");
  if (toPar && !o.blockGiven) return usageError("to-par needs --block");
  // Recorded so the parameter file's title line can name the model it came from.
  o.par.source = o.input;
  return true;
}

// The text is built in a string and validated before anything is written to out, so a refused
// model leaves the output empty.
int toPar(const TToolOptions& o, std::ostream& out) {
  TDemesModel model;
  if (!readDemesFile(o.input, model)) return 1;
  std::ostringstream text;
  if (!writeParFile(model, o.par, text)) return 1;
  // The program's own reader checks what was written (the block line above all).
  TRunSwitches switches;
  switches.consoleOutput = false;
  switches.compDAF = true;  // a FREQ block is read as for a run of spectra
  TSimSettings settings(switches);
  const std::string written = text.str();
  TParLineReader reader(written, "parameter file written");
  if (!settings.readModel(reader, false, false, true)) {
    std::cerr << "orvenna-demes: the parameter file written from \"" << o.input
              << "\" is refused by the model reader (above)" << std::endl;
    return 1;
  }
  out << written;
  return 0;
}

// The YAML is read back into a throwaway model only to validate it; the text printed is the one
// written, not a rewrite of the check.
int toYaml(const TToolOptions& o, std::ostream& out) {
  TDemesModel model;
  if (!demesFromParFile(o.input, o.yaml, model)) return 1;
  std::ostringstream text;
  writeDemesYaml(model, text);
  // The model must satisfy every rule of a demes file: read back, it is checked.
  TDemesModel check;
  if (!readDemesText(text.str(), "demes model of " + o.input, check)) {
    std::cerr << "orvenna-demes: \"" << o.input << "\" gives a model demes cannot state (above)"
              << std::endl;
    return 1;
  }
  out << text.str();
  return 0;
}

}  // namespace

std::string demesUsage() {
  return "orvenna-demes: converts demes YAML models to parameter files and back\n"
         "\n"
         "  orvenna-demes to-par MODEL.yaml --samples NAME=N[,NAME=N...] --block \"LINE\"\n"
         "                [--ploidy P] [--chromosomes K] > MODEL.par\n"
         "      N individuals of each named deme sampled at time 0, P gene copies each\n"
         "      (default 2, which also turns sizes of individuals into gene copies); K\n"
         "      independent chromosomes (default 1) of one block, LINE (as in a parameter\n"
         "      file: DNA 1000 0 2.5e-8 0.33, FREQ 1 0 2e-8 OUTEXP, ...).\n"
         "  orvenna-demes to-yaml MODEL.par [--ploidy P] > MODEL.yaml\n"
         "      P defaults to the ploidy a converted file names in its title, or 2.\n"
         "\n"
         "Times in a parameter file are whole generations: demes times are divided by the\n"
         "generation time and rounded, with a warning when that changes them.\n";
}

int runDemesTool(const std::vector<std::string>& args, std::ostream& out) {
  TToolOptions options;
  if (!parseOptions(args, options)) return 1;
  if (options.command == "help") {
    out << demesUsage();
    return 0;
  }
  // parseOptions lets only to-par and to-yaml reach this point besides help, so the other branch
  // is to-yaml.
  return options.command == "to-par" ? toPar(options, out) : toYaml(options, out);
}
