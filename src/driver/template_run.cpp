/*
 * Carries a template run from its parameter definitions to one parameter file per parameter set.
 * readTemplateDefinitions reads the estimation and definition files once and fixes how many sets
 * there are. For each set k, readTemplateIteration picks its values (initial values, a draw from
 * the priors or definition line k), writes the parameter file from the template and reads it; a
 * connection search then bounds the connection time, and the file is written and read a second
 * time. moveTemplateParFile keeps a set's file as <name>_<k + 1>.par in the output folder, and
 * TParamsTable appends the set's values to the .params table.
 */
#include "driver/template_run.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "estimation/connection_search.h"
#include "foundation/output_file.h"

namespace {

// True when the file opens for reading; used only to tell a missing template apart from a
// parameter file its writer could not produce.
bool readable(const my_string& name) {
  return static_cast<bool>(std::ifstream(name.c_str()));
}

// Values are drawn from the priors when an estimation file is used without a definition
// file; otherwise they come from the definition line of the parameter set.
bool drawsFromPriors(const TRunOptions& run) {
  return run.hasEstimationFile && !run.hasDefinitionFile;
}

// Writes the parameter file of parameter set k from the template and reads it: the first
// reading of the set creates its structures, echoes the model and makes the output
// folder, a second one (after the connection time is bounded) does none of these.
bool writeAndReadParFile(TSimSettings& settings, const TRunOptions& run, int k, bool first) {
  const my_string& templateName = run.templateFileName;
  // Passes 0 instead of k when the values were drawn from the priors, and k (the definition line)
  // otherwise.
  if (!settings.createParFileFromTemplateFile(drawsFromPriors(run) ? 0 : k)) {
    // A parameter file that could not be written has been reported by its writer.
    if (!readable(templateName))
      std::cerr << "Template file \"" << templateName << "\" not found. Aborting computations\n"
                << std::endl;
    return false;
  }
  if (!settings.readInputFile(run.switches.parFileName, first, k, first, !first)) {
    std::cerr << "Unable to read file " << templateName << std::endl;
    return false;
  }
  return true;
}

// A maximisation needs a parameter to search (a connection search has its time).
bool checkEstimatedParameters(const TRunOptions& run, const TTemplateParameters& params) {
  const TSampleParameters& sample = params.sampleParams;
  // Fails only for -M when the estimation file leaves no free parameter and there is no connection
  // search; every other run passes.
  if (!run.maxLikelihood || sample.connectionSearch || sample.numFreeParameters() > 0) return true;
  std::cerr << "The estimation file \"" << run.estimationFileName
            << "\" has no free parameter (each simple parameter has a prior of one value): -M "
               "has nothing to estimate"
            << std::endl;
  return false;
}

bool checkTemplateUse(const TRunOptions& run, const TTemplateParameters& params) {
  // Reads the whole template as bytes (binary, so line ends are not translated) for
  // checkTemplateNames; a template that cannot be opened gives empty text.
  std::ifstream in(run.templateFileName.c_str(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return params.checkTemplateNames(text, run.templateFileName.str());
}

}  // namespace

bool readTemplateDefinitions(const TRunOptions& run, TTemplateParameters& params,
                             int& numIterations) {
  const bool console = run.switches.consoleOutput;
  // One parameter set unless an estimation file sets numParamDraws; the definition file, read
  // last, may set the count again.
  numIterations = 1;
  // The -M check runs before any file is read, so a model without FREQ blocks stops the run at
  // once.
  if (run.maxLikelihood && !scanTplFile(run.templateFileName).isFreqDataType) {
    std::cerr << "-M needs a model whose blocks are FREQ data" << std::endl;
    return false;
  }
  if (run.hasEstimationFile) {
    numIterations = run.numParamDraws;
    // A deme to connect adds the sink and the time of its connection to the parameters.
    params.sampleParams.connectionSearch = scanTplFile(run.templateFileName).popToConnectFound;
    if (!params.readEstimationFile(run.estimationFileName, console)) {
      std::cerr << "Problems in reading estimation file \"" << run.estimationFileName
                << "\", aborting computations\n"
                << std::endl;
      return false;
    }
  }
  if (run.hasDefinitionFile) {
    const bool read = params.readDefinitionFile(
        run.definitionFileName, run.definitionFromEstimation, console, numIterations);
    // A file without a line of values would give a run that does nothing.
    if (read && numIterations == 0)
      std::cerr << "Definition file \"" << run.definitionFileName
                << "\" holds no line of parameter values" << std::endl;
    // A definition file that reads but holds no line gets the specific message above and then this
    // general one.
    if (!read || numIterations == 0) {
      std::cerr << "Problems in reading definition file \"" << run.definitionFileName
                << "\", aborting computations\n"
                << std::endl;
      return false;
    }
  }
  params.initValuesFileName = run.initValuesFileName;
  return checkEstimatedParameters(run, params) && checkTemplateUse(run, params);
}

void warnAboutReplacedParFile(const TRunOptions& run) {
  const my_string& name = run.switches.parFileName;
  std::error_code ec;
  // The error_code overload does not throw; a path whose existence cannot be checked gives no
  // warning.
  if (!std::filesystem::exists(name.c_str(), ec)) return;
  std::cerr << "Warning: the template run writes its parameter files as \"" << name
            << "\", which replaces the file of that name already there" << std::endl;
}

bool readTemplateIteration(TSimSettings& settings, const TRunOptions& run, GlobalRandom& generator,
                           int k) {
  TTemplateParameters& params = settings.templateParams;
  // Initial values are only looked at when isInitParamValues is set; values read from the file
  // take the place of a draw from the priors, and a refused file stops the run.
  const EInitValues init =
      run.switches.isInitParamValues ? params.readParametersFromFile() : EInitValues::missing;
  if (init == EInitValues::refused) {
    std::cerr << "The initial parameter values of \"" << params.initValuesFileName
              << "\" cannot be used: the run stops here" << std::endl;
    return false;
  }
  if (init == EInitValues::read) {
    std::cout << "\nInitial parameter values successfully read from file "
              << params.initValuesFileName << "\n";
  } else if (drawsFromPriors(run) && !drawTemplateValues(params, generator)) {
    return false;
  }
  if (!writeAndReadParFile(settings, run, k, true)) return false;
  // The connection step runs only when both the settings and the estimation file found a deme to
  // connect, and it rewrites the same parameter file.
  if (settings.popToConnectFound && params.sampleParams.connectionSearch)
    return assignInitialConnectionTimeBeforeFirstParameterDraw(settings, run, generator, k);
  return true;
}

bool assignInitialConnectionTimeBeforeFirstParameterDraw(TSimSettings& settings,
                                                         const TRunOptions& run,
                                                         GlobalRandom& generator, int k) {
  TTemplateParameters& params = settings.templateParams;
  if (settings.connectablePops.GetItemsInContainer() == 0) {
    std::cerr << "No deme of " << run.templateFileName << " can receive deme "
              << settings.popToConnect << ": no other deme is a candidate sink" << std::endl;
    return false;
  }
  // The first candidate sink is taken; its time bounds are set before the values are drawn again,
  // and the file is then written and read with first false.
  const int sink = settings.connectablePops[0];
  setConnectionParameters(params.sampleParams, sink, connectionTimeBounds(settings, sink));
  if (drawsFromPriors(run) && !drawTemplateValues(params, generator)) return false;
  return writeAndReadParFile(settings, run, k, false);
}

bool moveTemplateParFile(const TSimSettings& settings, int k) {
  namespace fs = std::filesystem;
  const fs::path from = settings.switches.parFileName.c_str();
  const fs::path to = keptParFileName(settings, k);
  std::error_code ec;
  fs::rename(from, to, ec);
  // rename cannot cross file systems; there the file is copied over any existing target and the
  // source removed, and a failed copy leaves the source in place and sets ec.
  if (ec == std::errc::cross_device_link) {
    // The template's folder and the output folder lie on different file systems.
    if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) fs::remove(from, ec);
  }
  if (!ec) return true;
  std::cerr << "Unable to move the parameter file " << from.string() << " to " << to.string()
            << ": " << ec.message() << std::endl;
  return false;
}

std::string keptParFileName(const TSimSettings& settings, int k) {
  // No separator is put between workingDirectory and genericName, so the directory carries its
  // own; e.g. "out/", "run" and k = 0 give "./out/run_1.par".
  return std::string("./") + settings.workingDirectory.c_str() + settings.genericName.c_str() +
         "_" + std::to_string(k + 1) + ".par";
}

void writeParameterColumns(std::ostream& out, const TRunOptions& run,
                           const TTemplateParameters& params, int k, bool header) {
  // The header passes -1 as the line to the definition-file writer; with neither file nothing is
  // written.
  if (run.hasDefinitionFile)
    params.writeParametersFromDef(out, header ? -1 : k);
  else if (run.hasEstimationFile)
    params.sampleParams.writeParameters(-1, out, header, false);
}

bool TParamsTable::append(const TSimSettings& settings, int k) {
  // Only a run with an estimation file keeps a table; any other run returns true without creating
  // it.
  if (!run_.hasEstimationFile) return true;
  const std::string name = run_.paramsFileName.c_str();
  // The file is opened and truncated on the first append only, and its header comes from that
  // first set's parameters; after a failure it is not opened again.
  if (!out_.is_open() && !failed_) {
    out_.open(name, std::ios::trunc);
    writeParameterColumns(out_, run_, settings.templateParams, k, true);
    out_ << "\n";
  }
  writeParameterColumns(out_, run_, settings.templateParams, k, false);
  out_ << "\n";
  // Each line is flushed at once, so a failure is caught at the set that caused it; failed_ then
  // stays set for every later append and for close.
  if (!flushOutputFile(out_, name)) failed_ = true;
  return !failed_;
}

bool TParamsTable::close() {
  if (!out_.is_open()) return !failed_;
  return closeOutputFile(out_, run_.paramsFileName.c_str()) && !failed_;
}
