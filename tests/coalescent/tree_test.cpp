// Genealogy storage: node lists, the node array and its reuse, tips per deme, the
// total length and the Newick printer.
#include <gtest/gtest.h>

#include <sstream>

#include "coalescent/deme_collection.h"
#include "coalescent/tree.h"
#include "engine_fixture.h"

namespace {

// Capacity steps 1, 3, 7: whenever Add finds the array full, the new capacity is twice the old
// plus one, so the first, second and fourth Add each grow it.
TEST(NodeArray, GrowsToTwiceCapacityPlusOne) {
  TNode a, b, c, d;
  TNodeArray list;
  list.Add(&a);
  EXPECT_EQ(list.capacity(), 1);
  list.Add(&b);
  list.Add(&c);
  EXPECT_EQ(list.capacity(), 3);
  list.Add(&d);
  EXPECT_EQ(list.capacity(), 7);
  EXPECT_EQ(list.size(), 4);
  EXPECT_EQ(list[3], &d);
  // clear empties the list but keeps all seven slots, setting each one, used or not, back to
  // nullptr.
  list.clear();
  EXPECT_EQ(list.size(), 0);
  EXPECT_EQ(list.capacity(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(list[i], nullptr);
}

// ((1.1:1523, 2.1:1523):4100.25, 3.1:5623.25);
struct TThreeTips {
  // Times are stored in units of a million generations; the inner node sits at 1523 and the root
  // at 5623.25, so the inner branch is 5623.25 - 1523 = 4100.25.
  TThreeTips() {
    tree.allocate_tree(3);
    for (int i = 0; i < 3; ++i) tree.node(i)->samplingDeme = 0;
    TNode* inner = tree.createAncestor(tree.node(0), tree.node(1), 1523 / 1e6, 0);
    tree.root = tree.createAncestor(inner, tree.node(2), 5623.25 / 1e6, 0);
  }
  TTree tree;
};

TEST(Tree, NewickExampleInGenerations) {
  TThreeTips t;
  std::ostringstream out;
  t.tree.root->print_tree_structure(out, NUM_GENERATIONS);
  EXPECT_EQ(out.str(), "((1.1:1523.00000, 2.1:1523.00000):4100.25000, 3.1:5623.25000);\n");
}

TEST(Tree, TotalLengthOfTheGenealogy) {
  TThreeTips t;
  // The whole tree is 2 × 1523 + 4100.25 + 5623.25 = 12769.5 generations.
  EXPECT_NEAR(t.tree.root->calcTreeSizeC() * 1e6, 2 * 1523 + 4100.25 + 5623.25, 1e-6);
  // Below an inner node: its two tip branches plus its own branch.
  EXPECT_NEAR(t.tree.node(3)->calcTreeSizeC() * 1e6, 2 * 1523 + 4100.25, 1e-6);
}

TEST(Tree, CopyOwnsItsNodes) {
  TThreeTips t;
  // The copy's pointers must lead into its own node array: its root is its node 4, and its first
  // tip's ancestor is its node 3.
  TTree copy = t.tree;
  ASSERT_NE(copy.root, t.tree.root);
  EXPECT_EQ(copy.root, copy.node(4));
  EXPECT_EQ(copy.node(0)->ancestor, copy.node(3));
  EXPECT_EQ(copy.root->desc2, copy.node(2));
}

TEST(Tree, TipsAreHandedOutDemeAfterDeme) {
  // Five tips, two in deme 0 and three in deme 2, need 2 × 5 - 1 = 9 nodes; deme 0 takes tips 0
  // and 1, then deme 2 starts at node 2.
  coaltest::TEngine e(coaltest::TModel({100, 100, 100}, {2, 0, 3}).withAges({0, 0, 40}));
  ASSERT_TRUE(e.built);
  const TDemeCollection& c = e.demes;
  EXPECT_EQ(c.tree.numNodes, 9);
  EXPECT_EQ(c.demes[0].sampledNodes[1], &c.tree.nodes[1]);
  EXPECT_EQ(c.demes[1].sampledNodes.size(), 0);
  EXPECT_EQ(c.demes[2].sampledNodes[0], &c.tree.nodes[2]);
  EXPECT_EQ(c.demes[2].sampledNodes[0]->time, 40 / 1e6);
  EXPECT_EQ(c.demes[2].numLineages, 0);  // enters at its activation event
  EXPECT_EQ(c.demes[0].VNL.size(), 2);
}

TEST(Tree, NewickOfASimulatedGenealogy) {
  coaltest::TEngine e(coaltest::TModel({1000}, {12}));
  ASSERT_TRUE(e.built);
  ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
  std::ostringstream out;
  e.demes.tree.root->print_tree_structure(out, NUM_GENERATIONS);
  std::string s = out.str();
  // Twelve tips give 11 inner nodes, one '(' each, and 12 + 11 - 1 = 22 branches, one ':' each,
  // since the root has none.
  EXPECT_EQ(std::count(s.begin(), s.end(), '('), 11);
  EXPECT_EQ(std::count(s.begin(), s.end(), ':'), 22);
  EXPECT_EQ(s.substr(s.size() - 3), ");\n");
  for (int i = 1; i <= 12; ++i) EXPECT_NE(s.find(std::to_string(i) + ".1:"), std::string::npos);
}

}  // namespace
