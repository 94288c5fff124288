// The structure section closing a project file: every sample in one group.
#include <ostream>
#include <string>

#include "genetics/batch_data.h"
#include "genetics/text_append.h"
#include "output/tessaly_samples.h"

void write_group_section_to_Tessaly_file(std::ostream& out, const TBatchData& data) {
  const std::vector<TDeme>& demes = data.collection.demes;
  std::string text =
      "\n[[Structure]]\n\n\tStructureName=\"Simulated data\"\n\tNbGroups=1\n\tGroup={";
  for (std::size_t d = 0; d < demes.size(); ++d) {
    // Unsampled demes are skipped but still counted: with deme 1 empty, the group lists "Sample 1"
    // and "Sample 3", matching the sample headers.
    if (demes[d].sampleSize <= 0) continue;
    text += "\n\t   \"Sample ";
    appendInt(text, static_cast<int64_t>(d) + 1);
    text += '"';
  }
  text += "\n\t}\n";
  out << text;
}
