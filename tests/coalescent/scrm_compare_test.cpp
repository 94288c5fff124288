// The engine against scrm (Debian package) on models with several lineages: mean TMRCA
// and total length, and a two-sample Kolmogorov-Smirnov test of the TMRCA.  Skipped
// when /usr/bin/scrm is absent.
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine_fixture.h"

namespace {

using coaltest::event;
using coaltest::moments;
using coaltest::TEngine;
using coaltest::TModel;

const char* kScrm = "/usr/bin/scrm";

// TMRCA and total length of every replicate, in generations (scrm's unit is 4N0
// generations, N0 diploids being N = 2 N0 gene copies).
void runScrm(const std::string& args, double fourN0, std::vector<double>& tmrca,
             std::vector<double>& length) {
  std::string command = std::string(kScrm) + " " + args + " -L -seed 4242";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string tag;
    double t, l;
    if (in >> tag >> t >> l && tag == "time:") {
      tmrca.push_back(t * fourN0);
      length.push_back(l * fourN0);
    }
  }
  pclose(pipe);
}

// Largest distance between the two empirical distribution functions.
double ksDistance(std::vector<double> a, std::vector<double> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::size_t i = 0, j = 0;
  double d = 0;
  while (i < a.size() && j < b.size()) {
    double x = std::min(a[i], b[j]);
    while (i < a.size() && a[i] <= x) ++i;
    while (j < b.size() && b[j] <= x) ++j;
    d = std::max(d, std::fabs(double(i) / double(a.size()) - double(j) / double(b.size())));
  }
  return d;
}

void expectSameMean(const std::vector<double>& ours, const std::vector<double>& theirs,
                    const char* what) {
  coaltest::TMoments a = moments(ours), b = moments(theirs);
  EXPECT_NEAR(a.mean, b.mean, 4 * std::sqrt(a.se * a.se + b.se * b.se)) << what;
}

TEST(ScrmComparison, GrowthAndIslandsAgreeWithScrm) {
  if (access(kScrm, X_OK) != 0) GTEST_SKIP() << "scrm is not installed";
  const int reps = 4000;
  std::vector<std::vector<double>> island = {
      {0, 0.0005, 0.0005}, {0.0005, 0, 0.0005}, {0.0005, 0.0005, 0}};
  struct Case {
    const char* name;
    TModel model;
    std::string scrmArgs;
    double fourN0;
  } cases[] = {
      // 20000 copies growing forward at 0.0002 per generation during the last 10000.
      {"growth stopped by an event",
       TModel({20000}, {10}).withGrowth({-0.0002}).withEvent(event(10000, 0, 0, 0, 1)),
       "10 " + std::to_string(reps) + " -G 8 -eG 0.25 0", 40000},
      // Three islands of 1000 copies, 4 N0 m = 2 shared among the two other islands.
      {"island model", TModel({1000, 1000, 1000}, {4, 4, 4}).withMatrix(island),
       "12 " + std::to_string(reps) + " -I 3 4 4 4 2", 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> theirT, theirL;
    runScrm(c.scrmArgs, c.fourN0, theirT, theirL);
    ASSERT_EQ(static_cast<int>(theirT.size()), reps);
    TEngine e(c.model, 31337);
    ASSERT_TRUE(e.built);
    std::vector<double> ourT, ourL;
    for (int r = 0; r < reps; ++r) {
      ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
      ourT.push_back(e.tmrca());
      ourL.push_back(e.totalLength());
    }
    expectSameMean(ourT, theirT, "TMRCA");
    expectSameMean(ourL, theirL, "total length");
    // Critical distance of the two-sample test at a level of about 1e-4.
    EXPECT_LT(ksDistance(ourT, theirT), 2.22 * std::sqrt(2.0 / reps));
  }
}

}  // namespace
