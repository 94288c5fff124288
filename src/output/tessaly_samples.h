// The samples and the structure section of a sample data project file, written from
// the genetic data of a merged simulation (locus matrices or temporary files).
#pragma once

#include <iosfwd>

class TBatchData;
class TSimSettings;

// All samples of the project file: from the locus matrices, or from the temporary
// files when the data went there.
bool writeDataToTessalyFile(std::ostream& out, const TBatchData& data, bool genotypic,
                            const TSimSettings& s);
// All samples from the temporary files of the data's directory; false, with a
// message, when a file is missing or does not hold the simulation's sites.  The sites
// shown are never ascertained.
bool writeLociToTessalyFileFromTempFiles(std::ostream& out, const TBatchData& data, bool genotypic,
                                         const TSimSettings& s);
// The structure section closing the file: every sampled deme in one group.
void write_group_section_to_Tessaly_file(std::ostream& out, const TBatchData& data);
