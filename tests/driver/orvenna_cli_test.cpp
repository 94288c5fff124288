// The orvenna command line on the real executable: argument lists (or a run file)
// with the messages each stream must carry and the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "driver/usage_text.h"
#include "program_runner.h"

namespace {

namespace fs = std::filesystem;

// A run that passes every option check goes on to read its (empty) parameter file
// and stops there; kStub stands for these three lines.
const std::string kStub = "{ACCEPTED}";
// Put in place of kStub by MessagesAndExitStatus for every case whose files differ from
// kTemplateFiles; the case's model.par is made empty by prepare, so the reader fails on it.
const std::vector<std::string> kAcceptedRunLines = {
    "ERROR in file \"model.par\", line 2: the file ends where the number of demes was expected",
    "Unable to read file model.par", "Unable to read input files. Exit program."};
// A template run that passes them reads its (empty) estimation file, which defines no
// parameter to draw.
const std::vector<std::string> kTemplateRunLines = {
    "Impossible to draw parameter values... exiting program",
    "Unable to read input files. Exit program."};
// A maximisation of the (empty) template stops before any file is read: it holds no
// frequency data.
const std::string kNotFrequencyData = "-M needs a model whose blocks are FREQ data";
// First line on standard output when the executable starts with no arguments; the run-file cases
// expect it before the echoed path and options of orv_run.txt.
const std::string kLaunched =
    "orv was launched without any argument: attempting to read file \"orv_run.txt\"";
// The cases expect the echoed command line right after it as "{BIN}" followed by each argument and
// a space, hence the trailing space in their lines.
const std::string kInvoked = "orvenna was invoked with the following command line arguments:";
// This and kNoSims stand alone on the error stream in cases that also expect one usage printing on
// standard output.
const std::string kNoInput = "Need to specify parameter file name or template file name";
const std::string kNoSims = "Need to specify how many simulations to perform using -n option";
// The empty files a template case makes; MessagesAndExitStatus compares a case's files with this
// exact vector to pick kTemplateRunLines for kStub, so a template case with any other file list
// gets kAcceptedRunLines.
const std::vector<std::string> kTemplateFiles{"test.tpl", "test.est"};

// One run of the executable and what is checked on it. Rows fill the fields in order and may stop
// after err to take the defaults below; a row that sets files or runFile must also give out and
// usage before them.
struct TCliCase {
  // Also the folder name of the case under ORV_SCRATCH/cli, so it must be usable as a path
  // component.
  const char* name;
  std::vector<std::string> args;
  // Exit status compared exactly: 0 for version runs, 1 for every refusal and for runs stopped by
  // the empty parameter file.
  int status;
  // Compared whole, blank lines included; kStub is replaced by one of the line groups above, and
  // "{DIR}", "{BIN}" and "{BANNER}" are filled by expand.
  std::vector<std::string> err;                    // the whole error stream, line by line
  // Only presence and order are checked, by expectInOrder; other lines may come between them.
  std::vector<std::string> out = {};               // lines found in this order on standard output
  // Counted by countUsages from the head every usage printing starts with.
  int usage = 0;                                   // times the usage is printed
  // Created empty by prepare with their parent folders, so an entry like "adir/x" makes adir a
  // directory; the default gives each run an empty model.par.
  std::vector<std::string> files = {"model.par"};  // empty files made beforehand
  // Written in binary mode, so "\r\n" line ends reach the program unchanged; null means no
  // orv_run.txt is made.
  const char* runFile = nullptr;                   // content of orv_run.txt, if any
};

// Rows are grouped by topic; several expect kStub to show that the checks let a value through,
// since such runs only stop at the empty parameter file.
std::vector<TCliCase> cliCases() {
  return {
      // Started without arguments: the run file.
      {"NoArgumentNoRunFile",
       {},
       1,
       {"Unable to find file \"orv_run.txt\" in current directory({DIR})"},
       {kLaunched},
       1},
      {"RunFileEmptyPath",
       {},
       1,
       {"  No path specified in file \"orv_run.txt\""},
       {kLaunched, "\"orv_run.txt\" contains",
        "   Path: ", "   Command line options: -i model.par -n 2"},
       1,
       {"model.par"},
       "\n-i model.par -n 2\n"},
      {"RunFileBadPath",
       {},
       1,
       {"", "Unable to find path ", "nowhere ", " specified in file \"orv_run.txt\""},
       {kLaunched, "   Path: nowhere"},
       0,
       {},
       "nowhere\n-v\n"},
      {"RunFileWindowsLines",
       {},
       1,
       {kStub},
       {"   Path: work", "   Command line options: -i model.par -n 2", kInvoked,
        "{BIN} -i model.par -n 2 "},
       0,
       {"work/model.par"},
       "work\r\n-i model.par -n 2\r\n"},
      {"RunFileVersion",
       {},
       0,
       {},
       {"   Path: .", "   Command line options: -v", "{BANNER}"},
       0,
       {},
       ".\n-v\n"},
      {"RunFileWithoutOptions",
       {},
       1,
       {"No options specified on command line"},
       {"   Command line options: "},
       1,
       {},
       ".\n\n"},

      // Help and version.
      {"Version", {"-v"}, 0, {}, {kInvoked, "{BIN} -v ", "{BANNER}"}},
      {"VersionBeforeChecks", {"-n", "0", "--version"}, 0, {}, {"{BANNER}"}, 0, {}},
      {"HelpWithoutInputPrintsUsageOnce", {"-h"}, 1, {kNoInput}, {}, 1},
      {"HelpGoesOn", {"-h", "-i", "model.par", "-n", "2"}, 1, {kStub}, {}, 1},

      // Input files.
      {"NoInputFile", {"-n", "2"}, 1, {kNoInput}, {}, 1},
      {"ParameterFileMissing",
       {"-i", "absent.par", "-n", "2"},
       1,
       {"Unable to open input file (absent.par)"}},
      {"ParameterFileIsADirectory",
       {"-i", "adir", "-n", "2"},
       1,
       {"Unable to open input file (adir)"},
       {},
       0,
       {"adir/x"}},
      // Arguments the parser cannot use are named on the error stream; the run goes on
      // without them, here as far as the (empty) parameter file.
      {"IgnoredArgumentsAreNamed",
       {"--numsim=10", "-i", "model.par", "-n", "2", "-Zq", "--tree", "stray"},
       1,
       {"Warning: unknown option \"--numsim=10\" ignored",
        "Warning: unknown option letter \"Z\" in \"-Zq\" ignored",
        "Warning: argument \"stray\" ignored: it is the value of no option", kStub}},
      {"IgnoredArgumentsOfTheRunFile",
       {},
       0,
       {"Warning: unknown option \"--versio\" ignored"},
       {"{BANNER}"},
       0,
       {},
       ".\n--versio -v\n"},
      {"ParameterFileWinsOverTemplate",
       {"-i", "model.par", "-t", "x.txt", "-n", "2"},
       1,
       {kStub},
       {kInvoked, "{BIN} -i model.par -t x.txt -n 2 "}},
      {"TemplateWithoutTplExtension",
       {"-t", "x.txt", "-n", "2"},
       1,
       {"Invalid template file name \"x.txt\". Lack of \".tpl\" extension. Exiting program."}},
      {"TemplateAlone",
       {"-t", "test.tpl", "-n", "2"},
       1,
       {"Need to specify parameter a definition file name (-d *.def) or", "",
        "a parameter estimation file (-e *.est) if template input file is used"},
       {},
       1,
       kTemplateFiles},
      {"EstimationFileWithoutEstExtension",
       {"-t", "test.tpl", "-e", "x.txt", "-E", "2", "-n", "2"},
       1,
       {"Invalid estimation file name \"x.txt\". Lack of \".est\" extension. Exiting program."}},
      {"EstimationWithoutDraws",
       {"-t", "test.tpl", "-e", "test.est", "-n", "2"},
       1,
       {"Need to specify how many estimations to perform (-E numest) when option -e is activated"},
       {},
       1,
       kTemplateFiles},
      {"DefinitionAndEstimation",
       {"-t", "test.tpl", "-f", "test.def", "-e", "test.est", "-E", "2", "-n", "2"},
       1,
       {"Cannot define both a parameter definition file name (-d *.def) and ", "",
        "a parameter estimation file (-e *.est) if template input file is used",
        "You need to specify how parameters are substituted into template file"},
       {},
       1,
       kTemplateFiles},
      {"RecomputeWithoutEstimationFile",
       {"-t", "test.tpl", "-F", "test.def", "-n", "2"},
       1,
       {"Need an est file to be able to recompute complex parameters from def file"},
       {},
       0,
       {"test.tpl", "test.def"}},
      {"TemplateFilesMissing",
       {"-t", "test.tpl", "-f", "test.def", "-n", "2"},
       1,
       {"Unable to open input file (test.tpl). Exiting program.",
        "Unable to open input file (test.def). Exiting program."},
       {},
       0,
       {}},
      {"EstimationFileMissing",
       {"-t", "test.tpl", "-e", "test.est", "-E", "3", "-n", "2"},
       1,
       {"Unable to open input file (test.est)"},
       {},
       0,
       {"test.tpl"}},
      {"TemplateRunRefusesRepetitions",
       {"-t", "test.tpl", "-e", "test.est", "-E", "3", "-n", "2", "-R", "4"},
       1,
       {kStub},
       {"Cannot use the -R option when -t option or -d options are used. Use -E option in that "
        "case"},
       0,
       kTemplateFiles},

      // Number of simulations, in every accepted form.
      {"NumSimsAbsent", {"-i", "model.par"}, 1, {kNoSims}, {}, 1},
      {"NumSimsAsLastArgument",
       {"-i", "model.par", "-n"},
       1,
       {"Warning: option \"-n\" ignored: no value follows it", kNoSims},
       {},
       1},
      {"NumSimsMisspelt",
       {"-i", "model.par", "--numsim", "10"},
       1,
       {"Warning: unknown option \"--numsim\" ignored",
        "Warning: argument \"10\" ignored: it is the value of no option", kNoSims},
       {},
       1},
      {"NumSimsNotANumber",
       {"-i", "model.par", "-n", "ten"},
       1,
       {"Need to specify how many simulations to perform after -n option"},
       {},
       1},
      {"NumSimsInExponentForm", {"-i", "model.par", "-n", "1e3"}, 1, {kStub}},
      {"NumSimsNotWhole",
       {"-i", "model.par", "-n", "12.7"},
       1,
       {"Invalid value for option -n (12.7): must be a whole number"}},
      {"NumSimsZero",
       {"-i", "model.par", "-n", "0"},
       1,
       {"Invalid number of simulation to be performed after -n option. Aborting program"}},
      {"GluedValues", {"-imodel.par", "-n10"}, 1, {kStub}},
      {"LongNamesWithEquals", {"--ifile=model.par", "--numsims=10"}, 1, {kStub}},

      // Values refused outright, before anything is written.
      {"NumSimsBeyond32Bits",
       {"-i", "model.par", "-n", "3000000000"},
       1,
       {"Invalid value for option -n (3000000000): too large, must be at most 2147483647"}},
      {"NumSimsNegative",
       {"-i", "model.par", "-n", "-5"},
       1,
       {"Invalid value for option -n (-5): too small, must be at least 1"}},
      {"BatchesNegative",
       {"-i", "model.par", "-n", "2", "-B", "-1"},
       1,
       {"Invalid value for option -B (-1): too small, must be at least 0"}},
      {"BatchesNotANumber",
       {"-i", "model.par", "-n", "2", "-B", "many"},
       1,
       {"Invalid value for option -B (many): must be a whole number"}},
      {"CoresNegative",
       {"-i", "model.par", "-n", "2", "-c", "-2"},
       1,
       {"Invalid value for option -c (-2): too small, must be at least 0"}},
      {"KeepNegative",
       {"-i", "model.par", "-n", "2", "-k", "-5"},
       1,
       {"Invalid value for option -k (-5): too small, must be at least 0"}},
      {"KeepBeyond32Bits",
       {"-i", "model.par", "-n", "2", "-k", "1e12"},
       1,
       {"Invalid value for option -k (1e12): too large, must be at most 2147483647"}},
      {"RandomBatchBelowOne",
       {"-i", "model.par", "-n", "2", "-K", "0.5"},
       1,
       {"Invalid value for option -K (0.5): too small, must be at least 1"}},
      {"RandomBatchNegative",
       {"-i", "model.par", "-n", "2", "-K", "-3"},
       1,
       {"Invalid value for option -K (-3): too small, must be at least 1"}},
      {"BootstrapsNegative",
       {"-i", "model.par", "-n", "2", "-b", "-1"},
       1,
       {"Invalid value for option -b (-1): too small, must be at least 0"}},
      {"DrawsBelowOne",
       {"-t", "test.tpl", "-e", "test.est", "-E", "0", "-n", "2"},
       1,
       {"Invalid value for option -E (0): too small, must be at least 1"},
       {},
       0,
       kTemplateFiles},
      {"SeedBeyond32Bits",
       {"-i", "model.par", "-n", "2", "-r", "9999999999"},
       1,
       {"Invalid value for option -r (9999999999): too large, must be at most 2147483647"}},
      {"RepetitionsBeyond32Bits",
       {"-i", "model.par", "-n", "2", "-R", "3000000000"},
       1,
       {"Invalid value for option -R (3000000000): too large, must be at most 2147483647"}},
      {"TimeScanZero",
       {"-i", "model.par", "-n", "2", "--timeScan", "0"},
       1,
       {"Invalid value for option --timeScan (0): too small, must be at least 1"}},
      {"PanelWithoutDeme",
       {"-i", "model.par", "-n", "2", "-A", "4"},
       1,
       {"Option -A (4) cannot be used without option -a: name the deme where ascertainment is "
        "performed"}},
      {"ToleranceNotANumber",
       {"-t", "test.tpl", "-e", "test.est", "-M", "-n", "2", "-w", "nan"},
       1,
       {"Invalid value for option -w (nan): must be a number"},
       {},
       0,
       kTemplateFiles},

      // Values replaced with a message; the run goes on.
      {"BatchesZero",
       {"-i", "model.par", "-n", "2", "-B", "0"},
       1,
       {"Chosen no. of batches is zero, setting it to 1", kStub}},
      {"BatchesTooMany",
       {"-i", "model.par", "-n", "2", "-B", "500"},
       1,
       {"Chosen no. of batches (500) is too large, setting it to maximum allowed value of 100",
        kStub}},
      {"BatchesBeyond32Bits",
       {"-i", "model.par", "-n", "2", "-B", "4294967297"},
       1,
       {"Chosen no. of batches (4294967297) is too large, setting it to maximum allowed value of "
        "100",
        kStub}},
      {"ThreadsAboveBatches",
       {"-i", "model.par", "-n", "2", "-c", "8", "-B", "4"},
       1,
       {"Adjusting number of threads (4) to number of defined  batches (4)", kStub}},
      {"ThreadsTooMany",
       {"-i", "model.par", "-n", "2", "-c", "200", "-B", "100"},
       1,
       {"Adjusting number of threads (100) to number maximum allowed (100)", kStub}},
      {"ThreadsChosenByLibrary", {"-i", "model.par", "-n", "2", "-c", "0"}, 1, {kStub}},
      {"LogPrecisionLow",
       {"-i", "model.par", "-n", "2", "--logprecision", "5"},
       1,
       {"precision bit for log computation value is too low ( 5), resetting it to min value of 10",
        kStub}},
      {"LogPrecisionHigh",
       {"-i", "model.par", "-n", "2", "--logprecision", "30"},
       1,
       {"precision bit for log computation value is too high ( 30), resetting it to max value of "
        "23",
        kStub}},
      {"LogPrecisionNegative",
       {"-i", "model.par", "-n", "2", "--logprecision", "-1"},
       1,
       {"precision bit for log computation value is too low ( -1), resetting it to min value of 10",
        kStub}},
      {"LogPrecisionSet",
       {"-i", "model.par", "-n", "2", "--logprecision=18"},
       1,
       {kStub},
       {"Setting precision bit for log computation to 18"}},
      {"TimeScanNotANumber",
       {"-i", "model.par", "-n", "2", "--timeScan", "soon"},
       1,
       {"Invalid value for option --timeScan (soon): must be a whole number"}},
      {"FinalRangeTooSmall",
       {"-i", "model.par", "-n", "2", "-z", "0.0001"},
       1,
       {"Warning: command line parameter -z set to too small value. Resetting it to min value of "
        "0.01",
        kStub},
       {"Final search range will be 0.01% of initial search range for all parameters"}},
      {"FinalRangeTooLarge",
       {"-i", "model.par", "-n", "2", "-z", "5"},
       1,
       {"Warning: command line parameter -z set to too large value. Resetting it to max value of 1",
        kStub},
       {"Final search range will be 500% of initial search range for all parameters"}},
      {"ResetParamNegative",
       {"-i", "model.par", "-n", "2", "-y", "-2"},
       1,
       {"Warning: command line parameter -y set to too small value. Resetting it to 0", kStub}},
      {"SnpCountMissing",
       {"-i", "model.par", "-n", "2", "-s", "all"},
       1,
       {"Unspecified number of SNPs to output after -s option. Aborting program."},
       {},
       1},
      {"FlagGroupsAndGluedSnpCount",
       {"-i", "model.par", "-n", "2", "-dq", "-s0", "-0"},
       1,
       {kStub}},
      {"NoSingletonWithAscertainment",
       {"-i", "model.par", "-n", "2", "-a", "0", "--nosingleton"},
       1,
       {"Cannot use \"nosingleton\" flag with ascertained data, sorry. Stopping computations ..."}},
      {"AscertainedDemeAlone", {"-i", "model.par", "-n", "2", "-a", "1"}, 1, {kStub}},

      // Maximisation.
      {"MaximisationNeedsTemplate",
       {"-i", "model.par", "-n", "2", "-M"},
       1,
       {"Brent minimization procedure requires the presence of \"est\" and \"tpl\" files,",
        " which are not found here"}},
      {"MaximisationMinLoopsAboveLoops",
       {"-t", "test.tpl", "-e", "test.est", "-M", "-l", "30", "-L", "20", "-n", "2"},
       1,
       {"Minimum number of loops is larger than predefined number of loops. Resetting it to 20 "
        "loops.",
        kNotFrequencyData},
       {},
       0,
       kTemplateFiles},
      {"MaximisationDefaults",
       {"-t", "test.tpl", "-e", "test.est", "-M", "-w", "1", "-n", "2"},
       1,
       {"Warning: parameter -w set to too large value. Resetting it to max value of 0.1",
        "Unspecified number of loops to perform. Setting it to 20", kNotFrequencyData},
       {},
       0,
       kTemplateFiles},
      {"MaximisationSmallValues",
       {"-t", "test.tpl", "-e", "test.est", "-M", "-w", "1e-9", "-L", "5", "-l", "0", "-n", "2"},
       1,
       {"Warning: parameter -w set to too small value. Resetting it to min value of 1e-5",
        "Unspecified number of loops to perform. Setting it to 10",
        "Minimum number of loops is larger than predefined number of loops. Resetting it to 5 "
        "loops.",
        kNotFrequencyData},
       {},
       0,
       kTemplateFiles},
  };
}

// Splits on '\n' alone, so a "\r" stays in its line. A last line without a newline is kept, but a
// trailing newline adds no empty line: "a\n\nb\n" gives {"a", "", "b"}, and an empty stream gives
// no line, matching a case whose err is empty.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Fills the placeholders of an expected line: {DIR} with the given directory, {BIN} with the
// executable path, {BANNER} with bannerLine(). Each key is replaced at every occurrence, the
// search restarting from the start of the text after each replacement.
std::string expand(std::string text, const std::string& dir) {
  const std::pair<std::string, std::string> fills[] = {
      {"{DIR}", dir}, {"{BIN}", ORV_BINARY}, {"{BANNER}", bannerLine()}};
  for (const auto& [key, value] : fills)
    for (std::size_t at; (at = text.find(key)) != std::string::npos;)
      text.replace(at, key.size(), value);
  return text;
}

// Every path below dir, files and folders at any depth, relative to dir; comparing the sets before
// and after a run shows what the run created or removed.
std::set<std::string> listTree(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    names.insert(fs::relative(entry.path(), dir).string());
  return names;
}

// Gives the case a fresh directory: the remove_all first drops what an earlier run of the test
// left, so the before-listing holds only the case's own files.
void prepare(const TCliCase& c, const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const std::string& file : c.files) {
    fs::create_directories((dir / file).parent_path());
    // Constructing the stream creates the file, or truncates it, and the temporary closes it at
    // once, leaving it empty.
    std::ofstream(dir / file);
  }
  // Binary mode keeps the text byte for byte, "\r\n" included, on every platform.
  if (c.runFile) std::ofstream(dir / "orv_run.txt", std::ios::binary) << c.runFile;
}

// Every usage printing starts with these lines.
int countUsages(const std::string& out) {
  // Two newlines, the banner, a blank line, "Usage:" and the first option line; matching the whole
  // head keeps a lone banner line, as -v prints it, from being counted.
  std::string head = "\n\n" + bannerLine() + "\n\nUsage:\n\n -h  --help";
  int count = 0;
  // Each next search starts one character past the previous match, so every printing is counted,
  // back-to-back ones included.
  for (std::size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1))
    ++count;
  return count;
}

// Checks that each wanted line, once expanded, appears as a whole line of lines after the previous
// wanted one. After a miss, next stays at the end, so every later wanted line is reported missing
// as well.
void expectInOrder(const std::vector<std::string>& wanted, const std::vector<std::string>& lines,
                   const std::string& dir) {
  std::size_t next = 0;
  for (const std::string& w : wanted) {
    std::string line = expand(w, dir);
    while (next < lines.size() && lines[next] != line) ++next;
    EXPECT_LT(next, lines.size()) << "missing on standard output, in order: \"" << line << "\"";
    // Steps past the match, so a wanted line listed twice needs two separate occurrences.
    if (next < lines.size()) ++next;
  }
}

// For each case: a fresh directory, one run of the executable in it, then the status, the whole
// error stream, the ordered standard-output lines, the usage count and the directory tree before
// and after.
TEST(OrvennaCommandLine, MessagesAndExitStatus) {
  fs::path root = fs::path(ORV_SCRATCH) / "cli";
  // Lies beside the case folders rather than inside one, so nothing the run puts there enters a
  // case's tree comparison.
  fs::path capture = root / "capture";
  for (const TCliCase& c : cliCases()) {
    SCOPED_TRACE(c.name);
    fs::path dir = root / c.name;
    prepare(c, dir);
    // Made again for every case, since a case whose name were "capture" would have removed it in
    // prepare.
    fs::create_directories(capture);
    // Symbolic links resolved; this is what {DIR} becomes, as in the NoArgumentNoRunFile row,
    // whose message names the current directory.
    std::string canonical = fs::canonical(dir).string();
    // Taken after prepare, so it holds the case's own files and run file; only what the run adds
    // or removes shows as a difference.
    std::set<std::string> before = listTree(dir);

    TProgramResult r = runProgram(ORV_BINARY, c.args, dir.string(), capture.string());

    EXPECT_EQ(r.status, c.status);
    std::vector<std::string> wantErr;
    // Set when the run got past every option check, which lets the tree comparison below ignore
    // the files such a run writes before it reads its input.
    bool accepted = false;
    for (const std::string& line : c.err) {
      // Tested before the plain kStub branch: a template run reads its empty estimation file
      // instead of model.par, so it stops with other lines.
      if (line == kStub && c.files == kTemplateFiles) {
        accepted = true;
        wantErr.insert(wantErr.end(), kTemplateRunLines.begin(), kTemplateRunLines.end());
      } else if (line == kStub) {
        accepted = true;
        wantErr.insert(wantErr.end(), kAcceptedRunLines.begin(), kAcceptedRunLines.end());
      } else {
        // Only literal lines are expanded; the substituted line groups are inserted as they stand
        // and carry no placeholder.
        wantErr.push_back(expand(line, canonical));
      }
    }
    // Vector equality: an extra, missing or reordered line on the error stream fails the case.
    EXPECT_EQ(splitLines(r.err), wantErr);
    expectInOrder(c.out, splitLines(r.out), canonical);
    // A case expecting no usage fails if the head appears even once, as does one expecting one
    // that gets two.
    EXPECT_EQ(countUsages(r.out), c.usage);
    std::set<std::string> after = listTree(dir);
    if (accepted) {
      // What the run sequence writes before it reads the parameter file.
      for (auto it = after.begin(); it != after.end();) {
        // Judged on the last name alone, at any depth; an entry inside a dropped folder keeps its
        // own name and stays unless that name matches too.
        std::string name = fs::path(*it).filename().string();
        bool runOutput =
            name == "seed.txt" || name == "model" || name == "model_1.simparam" || name == "test";
        // erase returns the following iterator, so the loop neither skips an entry nor touches an
        // erased one.
        it = runOutput ? after.erase(it) : std::next(it);
      }
    }
    // Refused runs, and accepted ones once their run outputs are dropped, must leave the directory
    // exactly as prepare made it.
    EXPECT_EQ(after, before) << "the run created files";
  }
}

}  // namespace
