// The report texts of a batch: NEXUS tree lines and MRCA lines, appended chromosome by
// chromosome and written by the merge.
#include "genetics/batch_reports.h"

#include <sstream>

namespace {

// One line of a NEXUS trees block: the genealogy below `root` named after the
// simulation, the tree and the position of its first site.
void appendNexusTree(std::string& text, const char* kind, int sim, int tree, int64_t position,
                     const TNode& root, tree_output_type type, const int64_t* mutationsPerNode) {
  std::ostringstream line;
  line << "\ttree " << kind << "_tree_" << sim << "_" << tree << "_pos_" << position << " = [&U] ";
  root.print_tree_structure(line, type, mutationsPerNode);
  text += line.str();
}

}  // namespace

void TBatchReports::clear() {
  trueTreesText.clear();
  mutTreesText.clear();
  mrcaText.clear();
}

void TBatchReports::appendPAUPTrees(int64_t position) {
  const TNode* root = collection.tree.root;
  if (root == nullptr) return;
  ++treeCounter;
  appendNexusTree(trueTreesText, "NumGen", simulationNumber, treeCounter, position, *root,
                  NUM_GENERATIONS, nullptr);
  appendNexusTree(mutTreesText, "NumMut", simulationNumber, treeCounter, position, *root,
                  NUM_MUTATIONS, numMutOnBranch.data());
}

void TBatchReports::appendNoRecMRCALine(int chrom, int64_t numMuts) {
  const TDemeCollection& c = collection;
  if (c.tree.root == nullptr) return;
  // A fresh stream keeps the default floating format whatever other writers set.
  std::ostringstream line;
  line << chrom << "\t" << c.numSites << "\t"
       << "data unknown\t" << c.tree.root->time * TDemeCollection::CTTimeUnit << "\t"
       << c.tree.root->deme << "\t" << numMuts << "\n";
  mrcaText += line.str();
}

void TBatchReports::appendRecMRCALine(int64_t begin, int64_t end, const char* type,
                                      int64_t numMuts) {
  if (!switches.recordMRCAs || collection.tree.root == nullptr) return;
  const TNode& root = *collection.tree.root;
  std::ostringstream line;
  line << begin << "\t" << end << "\t" << type << "\t" << root.time * TDemeCollection::CTTimeUnit
       << "\t" << root.deme << "\t" << numMuts << "\n";
  mrcaText += line.str();
}
