// Runs of the real program told to stop (SIGINT, SIGTERM) or failing in the middle of a
// search: an estimation stops at its next likelihood with status 130 or 143, keeping its
// step file complete and writing no result of the unfinished search; a parameter set
// that ends without data leaves none of its files; a result file that cannot be written
// ends the run with status 1, and the last message lists what was written and what not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sim_run_dir.h"

namespace {

using namespace simrun;

// One deme of NPOP copies with 10 genes, frequency data.
constexpr const char* kFreqTemplate =
    "//one deme\n1\n//size\nNPOP\n//sample\n10\n//growth\n0\n//matrices\n0\n//events\n0\n"
    "//chromosomes\n1 0\n//blocks\n1\n//block\nFREQ 1 0 1e-7 OUTEXP\n";
// The same model scored only: without OUTEXP its expected spectra need observed ones.
constexpr const char* kFreqScoredTemplate =
    "//one deme\n1\n//size\nNPOP\n//sample\n10\n//growth\n0\n//matrices\n0\n//events\n0\n"
    "//chromosomes\n1 0\n//blocks\n1\n//block\nFREQ 1 0 1e-7\n";
constexpr const char* kPrior = "[PARAMETERS]\n1 NPOP logunif 1000 100000 output\n";
// A derived-allele spectrum of the 10 genes.
constexpr const char* kSpectrum =
    "1 observation\nd0_0\td0_1\td0_2\td0_3\td0_4\td0_5\td0_6\td0_7\td0_8\td0_9\td0_10\n"
    "1000\t30\t15\t10\t8\t6\t5\t4\t3\t3\t0\n";

const TFiles kEstimation = {
    {"model.tpl", kFreqTemplate}, {"model.est", kPrior}, {"model_DAFpop0.obs", kSpectrum}};

// The program started in the background in `dir`, its streams in the capture folder.
struct TBackgroundRun {
  // `memoryLimit` (bytes, 0: none) bounds the address space of the program.
  TBackgroundRun(const fs::path& runDir, const std::vector<std::string>& args,
                 rlim_t memoryLimit = 0)
      : dir(runDir) {
    capture = dir.parent_path() / (dir.filename().string() + "_capture");
    fs::create_directories(capture);
    std::vector<std::string> words{ORV_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    const std::string outPath = (capture / "stdout.txt").string();
    const std::string errPath = (capture / "stderr.txt").string();
    pid = fork();
    if (pid != 0) return;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (outFd < 0 || errFd < 0 || chdir(dir.c_str()) != 0) _exit(127);
    const rlimit limit{memoryLimit, memoryLimit};
    if (memoryLimit > 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    execv(ORV_BINARY, argv.data());
    _exit(127);
  }

  // Waits (at most ten minutes on a loaded machine) until `ready` holds, then sends
  // `signal`; returns the exit status (-1 when the program did not exit by itself).
  int stopWhen(const std::function<bool()>& ready, int signal) {
    for (int i = 0; i < 6000 && !ready(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, signal);
    return wait();
  }
  int wait() {
    int status = 0;
    const bool exited = waitpid(pid, &status, 0) == pid && WIFEXITED(status);
    err = readFile(capture / "stderr.txt");
    return exited ? WEXITSTATUS(status) : -1;
  }

  fs::path dir, capture;
  pid_t pid = -1;
  std::string err;
};

// The step file holds a header and at least one complete step line.
bool hasStepLine(const fs::path& file) {
  const std::string text = readFile(file);
  const std::size_t header = text.find('\n');
  return header != std::string::npos && text.find('\n', header + 1) != std::string::npos;
}

void expectAbsent(const fs::path& dir, const std::vector<std::string>& files) {
  for (const std::string& f : files) EXPECT_FALSE(fs::exists(dir / f)) << f;
}

// The result files a finished estimation of model.tpl writes.
const std::vector<std::string> kResults = {"model/model.bestlhoods", "model/model.pv",
                                           "model/model_maxL.par", "model/model_DAFpop0.txt"};

// The step file of a stopped search: at least `steps` complete lines of as many fields
// as its header, then the closing separator between blank lines.
void expectCompleteStepFile(const fs::path& file, std::size_t steps) {
  const std::vector<std::string> text = lines(readFile(file));
  ASSERT_GE(text.size(), steps + 4);
  const std::vector<std::string> end(text.end() - 3, text.end());
  EXPECT_EQ(end, (std::vector<std::string>{"", std::string(77, '-'), ""}));
  const auto fieldCount = [](const std::string& line) {
    return std::count(line.begin(), line.end(), '\t') + 1;
  };
  for (std::size_t i = 1; i + 3 < text.size(); ++i)
    EXPECT_EQ(fieldCount(text[i]), fieldCount(text[0])) << text[i];
}

// A maximisation told to stop once its step file has a step (or during the likelihood
// of its initial values): status 128 + the signal, a message saying where it stopped,
// the step file complete, and no result of the unfinished search.
TEST(StoppedRuns, EstimationStopsAtTheNextLikelihood) {
  const struct {
    const char* name;
    int signal;
    int status;
    bool initial;  // stopped as soon as the set's parameter file is kept
    std::string message;
  } cases[] = {
      {"stop_estimation_term", SIGTERM, 143, false, "Estimation stopped by SIGTERM in cycle "},
      {"stop_estimation_int", SIGINT, 130, false, "Estimation stopped by SIGINT in cycle "},
      {"stop_estimation_initial", SIGTERM, 143, true,
       "Estimation stopped by SIGTERM in the likelihood of the initial values"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = prepareFiles(c.name, kEstimation);
    // The initial likelihood alone takes long enough for the signal to come during it.
    TBackgroundRun run(dir, {"-t", "model.tpl", "-e", "model.est", "-M", "-d", "-n",
                             c.initial ? "20000000" : "200000", "-L", "1000", "-r", "5", "-q"});
    ASSERT_GT(run.pid, 0);
    const fs::path steps = dir / "model" / "model.brent_lhoods";
    const fs::path kept = dir / "model" / "model_1.par";
    const int status =
        run.stopWhen([&] { return c.initial ? fs::exists(kept) : hasStepLine(steps); }, c.signal);
    EXPECT_EQ(status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Run stopped by"), std::string::npos) << run.err;
    expectCompleteStepFile(steps, c.initial ? 0 : 1);
    expectAbsent(dir, kResults);
    // A likelihood the stop request cut short is no sign of a bad model.
    expectAbsent(dir, {"model_bad.par"});
  }
}

// Three demes, the third sampled 100.5 generations ago and joined to a sink deme at a
// time the search scans; the data simulated from it joining deme 0 at 1500.
std::string detachedDemeModel(const std::string& time, const std::string& sink,
                              const std::string& keyword, const std::string& block, int chroms) {
  return "//three demes\n3\n//sizes\n10000\n10000\n10000 " + keyword +
         "\n//samples\n8\n8\n8 100.5\n//growth\n0\n0\n0\n//matrices\n0\n//events\n3\n" + time +
         " 2 " + sink + " 1 1 0 0\n1000 1 0 1 1 0 0\n2000 0 0 0 1 0 0\n//chromosomes\n" +
         std::to_string(chroms) + " 0\n//blocks\n1\n//block\n" + block + "\n";
}

TEST(StoppedRuns, ConnectionSearchStopsAtTheNextLikelihood) {
  const fs::path data = prepare("stop_connection_data",
                                detachedDemeModel("1500", "0", "", "DNA 100 0 1e-7 0.33", 200));
  ASSERT_EQ(run(data, {"-i", "model.par", "-n", "1", "-s", "0", "-I", "-x", "-d", "-r", "11", "-q"})
                .status,
            0);
  const fs::path dir = prepareFiles(
      "stop_connection", {{"model.tpl", detachedDemeModel("%CONNECTIONTIME%", "%POSSIBLESINK%",
                                                          "connectionscan", "FREQ 1 0 1e-7", 1)},
                          {"model.est", "[PARAMETERS]\n"}});
  for (const auto& entry : fs::directory_iterator(data / "model"))
    if (entry.path().extension() == ".obs")
      fs::copy_file(entry.path(), dir / entry.path().filename());
  TBackgroundRun search(dir, {"-t", "model.tpl", "-e", "model.est", "-M", "-d", "-E", "1", "-n",
                              "100000", "-L", "1", "--timeScan", "50", "-r", "5", "-q"});
  ASSERT_GT(search.pid, 0);
  const fs::path all = dir / "model" / "model.allConnectLhoods";
  const int status = search.stopWhen([&] { return lines(readFile(all)).size() >= 2; }, SIGTERM);
  EXPECT_EQ(status, 143) << search.err;
  EXPECT_NE(search.err.find("Connection search stopped by SIGTERM in the maximisation of sink "
                            "deme 0 at time "),
            std::string::npos)
      << search.err;
  // Each line of the results file is a complete maximisation: sink, time, likelihoods.
  const std::vector<std::string> results = lines(readFile(all));
  ASSERT_GE(results.size(), 2u);
  for (std::size_t i = 1; i < results.size(); ++i)
    EXPECT_EQ(std::count(results[i].begin(), results[i].end(), '\t'), 3) << results[i];
  // The time is fixed at each point of the grid: the maximisations have no step.
  expectCompleteStepFile(dir / "model" / "model.brent_lhoods", 0);
  expectAbsent(dir, kResults);
}

// A parameter set stopped before its first result, or failing before it, leaves none
// of its files: the parameter file kept from the template, the simulation-conditions
// file, the batch list, a row of the parameter table, the likelihood file.
TEST(StoppedRuns, ParameterSetWithoutDataLeavesNothing) {
  const std::string dnaTemplate =
      "//one deme\n1\n//size\nNPOP\n//sample\n10\n//growth\n0\n//matrices\n0\n//events\n0\n"
      "//chromosomes\n1000000 0\n//blocks\n1\n//block\nDNA 1000 0 1e-7 0.33\n";
  const std::vector<std::string> setFiles = {"model/model_1.par",  "model/model_1.simparam",
                                             "model/model_1.tsb",  "model.params",
                                             "model/model.lhoods", "model.lhoods"};
  const struct {
    const char* name;
    TFiles files;
    std::vector<std::string> args;
    bool stop;  // SIGTERM once the set's parameter file is kept, else a failing run
    std::string message;
  } cases[] = {
      {"nodata_stopped_simulation",
       {{"model.tpl", dnaTemplate}, {"model.est", kPrior}},
       {"-t", "model.tpl", "-e", "model.est", "-E", "3", "-n", "1", "-r", "5", "-q"},
       true,
       "parameter set 1 ends before its first simulation was complete: none of its files is "
       "left"},
      {"nodata_stopped_spectra",
       kEstimation,
       {"-t", "model.tpl", "-e", "model.est", "-E", "3", "-d", "-n", "1000000000", "-r", "5", "-q"},
       true,
       "the expected spectra of parameter set 1 were not computed"},
      {"nodata_missing_obs_spectra",
       {{"model.tpl", kFreqScoredTemplate}, {"model.est", kPrior}},
       {"-t", "model.tpl", "-e", "model.est", "-E", "3", "-d", "-n", "100", "-r", "5", "-q"},
       false,
       "Unable to read observed SFS"},
      {"nodata_missing_obs_estimation",
       {{"model.tpl", kFreqTemplate}, {"model.est", kPrior}},
       {"-t", "model.tpl", "-e", "model.est", "-M", "-d", "-n", "100", "-L", "1", "-r", "5", "-q"},
       false,
       "Unable to read observed SFS"},
      {"nodata_bad_definition",
       {{"model.tpl", kFreqTemplate},
        {"model.def", "NPOP\n-5000\n"},
        {"model_DAFpop0.obs", kSpectrum}},
       {"-t", "model.tpl", "-f", "model.def", "-d", "-n", "100", "-r", "5", "-q"},
       false,
       "the size of deme 0 is negative"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = prepareFiles(c.name, c.files);
    std::string err;
    if (c.stop) {
      TBackgroundRun run(dir, c.args);
      ASSERT_GT(run.pid, 0);
      const fs::path kept = dir / "model" / "model_1.par";
      EXPECT_EQ(run.stopWhen([&] { return fs::exists(kept); }, SIGTERM), 143) << run.err;
      err = run.err;
    } else {
      const TProgramResult r = run(dir, c.args);
      EXPECT_EQ(r.status, 1) << r.err;
      err = r.err;
    }
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    expectAbsent(dir, setFiles);
  }
}

// A result file of an estimation that cannot be written (a folder in its place, or
// /dev/full, which refuses data even to root) ends the run with status 1, naming it; the
// last message lists the result files written and those not written.
TEST(StoppedRuns, ResultFileThatCannotBeWrittenEndsTheRun) {
  const struct {
    const char* file;
    bool folder;  // a folder in the file's place, else a link to /dev/full
    std::string message;
  } cases[] = {
      {"model.bestlhoods", true, "Unable to open output file model/model.bestlhoods"},
      {"model.pv", false, "Unable to write output file model/model.pv"},
      {"model_maxL.par", true, "Unable to open output file model/model_maxL.par"},
      {"model.brent_lhoods", false, "Unable to write output file model/model.brent_lhoods"},
      {"model_1.simparam", false, "Unable to write output file model/model_1.simparam"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path dir = prepareFiles(std::string("unwritten_") + c.file, kEstimation);
    const fs::path blocked = dir / "model" / c.file;
    fs::create_directories(dir / "model");
    if (c.folder)
      fs::create_directories(blocked);
    else
      fs::create_symlink("/dev/full", blocked);
    const TProgramResult r = run(dir, {"-t", "model.tpl", "-e", "model.est", "-M", "-d", "-n",
                                       "1000", "-L", "1", "-r", "5", "-q"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    const std::string blockedName = std::string("model/") + c.file;
    const std::size_t notWritten = r.err.find("not written: ");
    ASSERT_NE(notWritten, std::string::npos) << r.err;
    EXPECT_NE(r.err.find(blockedName, notWritten), std::string::npos) << r.err;
    // The files written are listed before, each one there.
    const std::size_t listed = r.err.find("result files written: ");
    if (listed == std::string::npos) continue;
    const std::string names = r.err.substr(listed, notWritten - listed);
    for (const char* result : {"model/model_maxL.par", "model/model.bestlhoods"}) {
      if (names.find(result) != std::string::npos) {
        EXPECT_TRUE(fs::is_regular_file(dir / result)) << result;
      }
    }
  }
}

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One deme of 1000 copies that dies at TEND: genealogies older than TEND fail.  A search
// whose low values of TEND fail reports each distinct failure once with its count and
// writes no "_bad.par"; a search where every value fails keeps the model as bad.  The
// classic search, whose cycles scan the whole prior range, meets the failing values.
TEST(StoppedRuns, FailedGenealogiesOfASearchAreCountedOnce) {
  const std::string tpl =
      "//one deme\n1\n//size\n1000\n//sample\n10\n//growth\n0\n//matrices\n0\n//events\n1\n"
      "TEND 0 0 0 0 0 0\n//chromosomes\n1 0\n//blocks\n1\n//block\nFREQ 1 0 1e-7 OUTEXP\n";
  const struct {
    const char* name;
    const char* prior;
    int status;
    bool bad;  // the model is kept as model_bad.par
  } cases[] = {
      {"failures_some", "[PARAMETERS]\n1 TEND logunif 100 1000000 output\n", 0, false},
      {"failures_all", "[PARAMETERS]\n1 TEND unif 1 3 output\n", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = prepareFiles(
        c.name, {{"model.tpl", tpl}, {"model.est", c.prior}, {"model_DAFpop0.obs", kSpectrum}});
    const TProgramResult r = run(dir, {"-t", "model.tpl", "-e", "model.est", "-M", "-d", "-n",
                                       "2000", "-L", "2", "-r", "5", "-q", "--classic-search"});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(countOf(r.err, "Genealogies that failed during the search"), 1) << r.err;
    EXPECT_EQ(countOf(r.err, "going extinct"), 1) << r.err;
    EXPECT_NE(r.err.find(" x Error: deme 0 going extinct while still having remaining lineages"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(fs::exists(dir / "model_bad.par"), c.bad);
    EXPECT_EQ(countOf(r.err, "Bad parameters"), c.bad ? 1 : 0) << r.err;
    if (!c.bad) {
      EXPECT_TRUE(fs::exists(dir / "model" / "model.bestlhoods"));
    }
  }
}

// Recombining chromosomes that do not fit in the memory the program may use: the first
// batch that runs out ends the simulation, the batches not yet started do not run, and
// the run ends with status 1.
TEST(StoppedRuns, RunOutOfMemoryEndsAtOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP()
      << "AddressSanitizer reserves its shadow memory beyond any small address-space limit";
#endif
  const fs::path dir = prepare("out_of_memory",
                               "//one deme\n1\n//size\n100000\n//sample\n20\n"
                               "//growth\n0\n//matrices\n0\n//events\n0\n"
                               "//chromosomes\n16 0\n//blocks\n1\n//block\n"
                               "DNA 100000000 1e-6 1e-7 0.33\n");
  TBackgroundRun run(dir, {"-i", "model.par", "-n", "1", "-c", "2", "-B", "8", "-r", "5", "-q"},
                     rlim_t{250} << 20);
  ASSERT_GT(run.pid, 0);
  EXPECT_EQ(run.wait(), 1) << run.err;
  // Two threads: at most the two batches running when the first ran out report it.
  const int reports = countOf(run.err, "Not enough memory to simulate chromosomes");
  EXPECT_GE(reports, 1) << run.err;
  EXPECT_LE(reports, 2) << run.err;
  EXPECT_NE(run.err.find("Simulation 1 of parameter set 1 failed: the run stops here"),
            std::string::npos)
      << run.err;
}

}  // namespace
