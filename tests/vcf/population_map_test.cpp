// The population-map reader: accepted maps, every refusal with its file and line, and
// random damage that must end in a map or a message, never in a crash.
#include <gtest/gtest.h>

#include <random>

#include "vcf/population_map.h"

namespace {

TEST(PopulationMap, IndicesNamesCommentsAndGhostDemes) {
  TPopulationMap map;
  std::string error;
  ASSERT_TRUE(
      readPopulationMap("p.txt", "# sample deme\ns1 0\n\ns2\t2\r\ns3 0\n", 0, {}, map, error))
      << error;
  EXPECT_EQ(map.numDemes, 3);  // deme 1 has no sample: a ghost deme
  EXPECT_EQ(map.demeOfSample.at("s2"), 2);
  EXPECT_EQ(map.sampleLines, (std::vector<int>{2, 4, 5}));
  EXPECT_EQ(map.demeIndex("2"), 2);
  EXPECT_EQ(map.demeIndex("3"), -1);

  // The same map object is read into again, and the second result replaces the first. Named demes
  // get indices in the order they first appear: north 0, south 1.
  ASSERT_TRUE(readPopulationMap("p.txt", "a north\nb south\nc north\n", 0, {}, map, error));
  EXPECT_EQ(map.numDemes, 2);
  EXPECT_EQ(map.demeOfSample.at("c"), 0);
  EXPECT_EQ(map.demeIndex("south"), 1);
  EXPECT_EQ(map.demeLabel(1), "deme 1 (south)");

  // An order fixes the indices whatever the order of the lines; a name it lists without
  // a sample is a deme without sample.
  ASSERT_TRUE(readPopulationMap("p.txt", "a north\nb south\nc north\n", 0,
                                {"south", "east", "north"}, map, error));
  // The order fixes the indices: south is 0, east is 1 and north is 2. East has no sample but
  // still counts as a deme.
  EXPECT_EQ(map.numDemes, 3);
  EXPECT_EQ(map.demeOfSample.at("a"), 2);
  EXPECT_EQ(map.demeOfSample.at("b"), 0);
  EXPECT_EQ(map.demeIndex("east"), 1);
}

TEST(PopulationMap, RefusalsNameFileAndLine) {
  struct TCase {
    const char* text;
    int maxDemes;
    const char* message;
    std::vector<std::string> order;
  };
  // A maxDemes of 0 and an empty order are used for the cases that set neither bound.
  const TCase cases[] = {
      {"s1 0\ns1 1\n", 0, "p.txt, line 2: sample \"s1\" is already on line 1", {}},
      {"s1\n", 0, "p.txt, line 1: expected two fields", {}},
      {"s1 0 extra\n", 0, "p.txt, line 1: expected two fields", {}},
      {"s1 -1\n", 0, "p.txt, line 1: negative deme index -1", {}},
      {"s1 123456\n", 0, "p.txt, line 1: deme index 123456 is beyond 99999", {}},
      {"s1 0\ns2 north\n",
       0,
       "p.txt, line 2: deme \"north\" is a name but line 1 gave an index",
       {}},
      {"s1 0\ns2 3\n", 3, "p.txt, line 2: deme 3 is beyond the 3 demes of the model", {}},
      {"# nothing\n\n", 0, "p.txt: no sample in the population map", {}},
      {"s1 north\ns2 west\n", 0, "p.txt, line 2: deme \"west\" is not in --pops", {"north"}},
      {"s1 0\n", 0, "p.txt, line 1: deme 0 is an index", {"north"}},
  };
  // Each case gets a fresh map and error, and its message only needs to appear somewhere within
  // the error.
  for (const TCase& c : cases) {
    TPopulationMap map;
    std::string error;
    EXPECT_FALSE(readPopulationMap("p.txt", c.text, c.maxDemes, c.order, map, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(PopulationMap, RandomDamageGivesAMapOrAMessage) {
  const std::string valid = "ind1 0\nind2 0\nind3 1\n# comment\nind4 1\n";
  // The alphabet mixes field separators, the comment marker, line ends, digits and a high byte, so
  // edits can break fields, lines and numbers.
  const std::string alphabet = "ab01 -#\t\n\r=9\xff";
  // A fixed seed makes every trial and failure reproducible.
  std::mt19937 random(12345);
  for (int trial = 0; trial < 5000; ++trial) {
    std::string text = valid;
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits; ++e) {
      // The position may equal the text size, so an insertion can land at the end. Erase and
      // replace skip that position.
      const std::size_t at = random() % (text.size() + 1);
      const char ch = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0:
          text.insert(at, 1, ch);
          break;
        case 1:
          if (at < text.size()) text.erase(at, 1);
          break;
        default:
          if (at < text.size()) text[at] = ch;
      }
    }
    TPopulationMap map;
    std::string error;
    // With at most 4 demes, a damaged index can still be refused for being out of range.
    if (readPopulationMap("p.txt", text, 4, {}, map, error)) {
      EXPECT_FALSE(map.samples.empty());
      EXPECT_LE(map.numDemes, 4);
      EXPECT_EQ(map.samples.size(), map.demeOfSample.size());
    } else {
      // rfind at position 0 checks that the error begins with the file name.
      EXPECT_EQ(error.rfind("p.txt", 0), 0u) << error;
    }
  }
}

}  // namespace
