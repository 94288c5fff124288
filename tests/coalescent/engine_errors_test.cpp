// Errors while genealogies are built: model errors that only the simulation meets,
// impossible states caught by the engine's own checks, messages of worker threads
// kept whole by the critical section, and whole runs that fail once with status 1.
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "engine_fixture.h"

namespace {

using coaltest::event;
using coaltest::keepAll;
using coaltest::TEngine;
using coaltest::TModel;

// A deme of a billion copies: its genes do not meet within the few thousand
// generations of these models.
constexpr int64_t kHuge = 1000000000;

// Models whose error only the simulation can meet: a deme shrinking to nothing under
// growth (backwards at 0.5 per generation its size underflows after about 1500
// generations) before it takes migrants or its dated sample.
TModel migrantsAfterShrinking() {
  return TModel({kHuge, 1000}, {2, 0})
      .withGrowth({0, -0.5})
      .withEvent(keepAll(event(5000, 0, 1, 1, 1)));
}
TModel sampleAfterShrinking() {
  return TModel({kHuge, 1000}, {1, 1}).withAges({0, 5000}).withGrowth({0, -0.5});
}
TModel extinctionByResize() {
  return TModel({kHuge}, {3}).withEvent(keepAll(event(100, 0, 0, 0, 0)));
}

TEST(EngineErrors, ModelErrorsMetWhileSimulatingStopTheGenealogy) {
  // A later lineage creation may bring an odd sample to a deme with inbreeding.
  auto oddSample = [](TEngine& e) {
    MY_TArrayAsVector<int> sizes;
    sizes.Add(5);
    ASSERT_TRUE(e.demes.create_lineagesNoRec(sizes, 0));
  };
  struct Case {
    const char* name;
    TModel model;
    std::function<void(TEngine&)> prepare;
    const char* message;
  } cases[] = {
      {"migrants to a deme that shrank to nothing", migrantsAfterShrinking(), nullptr,
       "\nError: the historical event at generation 5000 sends migrants to deme 1, whose size "
       "has shrunk to 0 under growth\n"},
      {"sample of a deme that shrank to nothing", sampleAfterShrinking(), nullptr,
       "\nError: deme 1 has size 0 when its sample of age 5000 generations is taken\n"},
      {"odd sample with inbreeding", TModel({1000}, {6}).withInbreeding({1.0}), oddSample,
       "\nError: deme 0 has the inbreeding coefficient 1 but an odd sample of 5 genes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEngine e(c.model);
    ASSERT_TRUE(e.built);
    if (c.prepare) c.prepare(e);
    for (int r = 0; r < 3; ++r) {
      testing::internal::CaptureStderr();
      const int status = e.demes.buildTreeNoRecContinousTime();
      EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
      EXPECT_EQ(status, TDemeCollection::kDemeExtinct);
      EXPECT_TRUE(e.demes.extinctionError);
      EXPECT_EQ(e.demes.tree.root, nullptr);
    }
  }
}

// A deme whose size grows past the largest float going back in time is held there, and
// says so once per genealogy rather than at every later step.
TEST(EngineErrors, SizeCapIsReportedOncePerGenealogy) {
  // Deme 0 doubles about every 0.7 generations going back and reaches the cap within
  // about 80 generations; its genes leave one by one for deme 1, where they meet.
  TEngine e(TModel({1000, 1000}, {4, 0}).withGrowth({1.0, 0}).withMatrix({{0, 0.002}, {0.002, 0}}));
  ASSERT_TRUE(e.built);
  for (int r = 0; r < 3; ++r) {
    testing::internal::CaptureStderr();
    ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    const std::string err = testing::internal::GetCapturedStderr();
    std::size_t count = 0;
    for (std::size_t at = err.find("MAXFLOAT"); at != std::string::npos;
         at = err.find("MAXFLOAT", at + 1))
      ++count;
    EXPECT_EQ(count, 1u) << err;
  }
}

// Runs `corrupt` on the collection at the top of the first step after `arm` is set.
struct TCorruption {
  std::function<void(TDemeCollection&)> corrupt;
  TDemeCollection* c = nullptr;
  bool armed = false;
};

void corruptOnce(const TDemeCollection&, void* context) {
  auto* k = static_cast<TCorruption*>(context);
  if (!k->armed) return;
  k->armed = false;
  k->corrupt(*k->c);
}

TEST(EngineErrors, ImpossibleStatesStopTheGenealogyWithOneMessage) {
  const TModel two = TModel({1000, 1000}, {3, 3}).withMatrix({{0, 0.001}, {0.001, 0}});
  const TModel one = TModel({1000}, {4});
  const TModel dated =
      TModel({1000, 1000}, {2, 2}).withAges({0, 50}).withEvent(keepAll(event(100, 1, 0, 1, 1)));
  const TModel joined = TModel({1000, 1000}, {2, 2}).withEvent(event(50, 1, 0, 1, 1, 0, 0));
  struct Case {
    const char* name;
    TModel model;
    std::function<void(TDemeCollection&)> corrupt;
    const char* what;
    bool undoneAtNextStart;  // the corrupted data are rebuilt by the next genealogy
  } cases[] = {
      {"bad id in the active list", two, [](TDemeCollection& c) { c.activeDemes[0] = 7; },
       "the active-deme list holds the id 7 at position 0", true},
      {"lineage in no list", one, [](TDemeCollection& c) { c.demes[0].removeLineageAt(0); },
       "4 lineages remain but 3 are in deme lists and 0 wait for their sampling", true},
      {"count and list disagree", one, [](TDemeCollection& c) { c.demes[0].numLineages = 5; },
       "deme 0 at position 0 of the active-deme list (alive) has the position 0 and 5 lineages, "
       "4 listed",
       true},
      {"lineages in a dead deme", one, [](TDemeCollection& c) { c.demes[0].isAlive = false; },
       "deme 0 at position 0 of the active-deme list (size 0) has the position 0 and 4 lineages, "
       "4 listed",
       true},
      {"no free node", one, [](TDemeCollection& c) { c.tree.numCoalescences = c.tree.numTips - 1; },
       "no free node left in the genealogy", true},
      {"dated tip moved before its sampling", dated,
       [](TDemeCollection& c) { c.demes[1].sampledNodes[0]->deme = 0; },
       "tip 2 of the dated sample of deme 1 was moved or joined before its sampling", true},
      {"event naming a deme that is not there", joined,
       [](TDemeCollection& c) { c.events[0].sink = 9; }, "historical event 0 names demes 1 and 9",
       false},
      {"event naming a matrix that is not there", joined,
       [](TDemeCollection& c) { c.events[0].newMigrMatrix = 5; },
       "change to migration matrix 5, which is not there", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEngine e(c.model);
    ASSERT_TRUE(e.built);
    TCorruption k{c.corrupt, &e.demes, true};
    e.demes.stepHook = corruptOnce;
    e.demes.stepHookContext = &k;
    testing::internal::CaptureStderr();
    const int status = e.demes.buildTreeNoRecContinousTime();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("Internal error of the coalescent engine: ") + c.what + "\n");
    EXPECT_EQ(status, TDemeCollection::kBrokenState);
    EXPECT_TRUE(e.demes.brokenState);
    if (!c.undoneAtNextStart) continue;
    testing::internal::CaptureStderr();
    for (int r = 0; r < 20; ++r)
      EXPECT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST(EngineErrors, CoalescenceAtAPositionOutOfRangeIsRefused) {
  TEngine e(TModel({1000}, {4}));
  ASSERT_TRUE(e.built);
  for (auto [i, j] : {std::pair{1, 4}, std::pair{2, 2}, std::pair{-1, 0}}) {
    SCOPED_TRACE(testing::Message() << i << ", " << j);
    e.demes.brokenState = false;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(e.demes.demes[0].coalesceLineagesAt(e.demes, i, j, 0.0));
    std::ostringstream what;
    what << "Internal error of the coalescent engine: coalescence of the lineages at positions "
         << i << " and " << j << " of deme 0, which holds 4 (4 listed)\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), what.str());
    EXPECT_TRUE(e.demes.brokenState);
    EXPECT_EQ(e.demes.tree.numCoalescences, 0);
    EXPECT_EQ(e.demes.demes[0].numLineages, 4);
  }
}

TEST(EngineErrors, WorkerMessagesWaitForTheCriticalSection) {
  // This thread holds the process-wide critical section while a worker builds a
  // genealogy that ends with a message: the worker must not get past its message
  // until the section is free.  (If it wrote outside the section it would finish
  // within the wait below; if it is slow, the test proves less but cannot fail.)
  struct Case {
    const char* name;
    TModel model;
    int status;
  } cases[] = {
      {"deme going extinct", extinctionByResize(), TDemeCollection::kDemeExtinct},
      {"migrants to a deme that shrank to nothing", migrantsAfterShrinking(),
       TDemeCollection::kDemeExtinct},
      {"sample of a deme that shrank to nothing", sampleAfterShrinking(),
       TDemeCollection::kDemeExtinct},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEngine e(c.model);
    ASSERT_TRUE(e.built);
    std::atomic<bool> done{false};
    int status = 0;
    bool finishedWhileHeld = false;
    testing::internal::CaptureStderr();
    std::thread worker;
#pragma omp critical
    {
      worker = std::thread([&] {
        status = e.demes.buildTreeNoRecContinousTime();
        done = true;
      });
      for (int i = 0; i < 200 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      finishedWhileHeld = done;
    }
    worker.join();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(finishedWhileHeld);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(err.rfind("\nError: ", 0), 0u) << err;
  }
}

// Runs the program on `model` in a fresh folder; returns its exit status and error stream.
int runModel(const std::string& name, const std::string& model, std::string& err) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(ORV_SCRATCH) / "engine_errors" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "model.par") << model;
  const std::string command = "cd '" + dir.string() + "' && '" + ORV_BINARY +
                              "' -i model.par -n 3 -r 7 -c 2 >out.txt 2>err.txt";
  const int raw = std::system(command.c_str());
  std::ifstream in(dir / "err.txt");
  err.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A parameter file: the per-deme lines and events as given, four chromosomes of DNA.
std::string parFile(const std::string& demes, const std::string& events) {
  return "//model\n" + demes + "//matrices\n0\n//events\n" + events +
         "//chromosomes\n4 0\n//blocks\n1\n//block\nDNA 100 0 2.5e-8 0.33\n";
}

TEST(EngineErrors, RunsStopOnceWithStatusOne) {
  struct Case {
    const char* name;
    std::string model;
    std::vector<std::string> once;  // texts found exactly once on the error stream
  } cases[] = {
      {"odd_inbred_sample",
       parFile("1 deme\n//sizes\n1000\n//samples\n5 0 1\n//growth\n0\n", "0 events\n"),
       {"buildDemeCollection: deme 0 has the inbreeding coefficient 1 but an odd sample of 5 "
        "genes\n"}},
      {"migrants_to_empty_deme",
       parFile("2 demes\n//sizes\n1000\n0\n//samples\n2\n0\n//growth\n0\n0\n",
               "1 event\n10 0 1 1 1 keep keep\n"),
       {"buildDemeCollection: the historical event at generation 10 sends migrants from deme 0 "
        "to deme 1, whose size is 0 at that time\n"}},
      {"single_gene",
       parFile("1 deme\n//sizes\n1000\n//samples\n1\n//growth\n0\n", "0 events\n"),
       {"buildDemeCollection: the samples hold 1 gene in all: a genealogy needs at least 2\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    EXPECT_EQ(runModel(c.name, c.model, err), 1);
    for (const std::string& text : c.once) EXPECT_EQ(occurrences(err, text), 1) << err;
  }
}

}  // namespace
