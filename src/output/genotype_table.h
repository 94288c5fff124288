// The individual genotype table of a simulation: one row per polymorphic DNA site,
// one column per individual (genotypic data) or gene copy giving its derived alleles.
#pragma once

#include <iosfwd>

class TBatchData;
class TDemeCollection;
class TSimSettings;

// "Chrom\tPos\tAnc_all\tDer_all" and one column name per individual ("G_d_k") or per
// gene ("A_d_k"); written when the table is opened.  A deme with an odd sample size
// has its rows written per gene even with genotypic data, so its columns are named
// per gene too and the table stays aligned.
void writeGenotypeTableHeader(std::ostream& out, const TDemeCollection& c, bool genotypic);

// Rows of the table: one per DNA site, up to maxNumSNPs sites; false, with a message,
// when the data went to temporary files (the table needs the locus matrices).
bool writeGenotypeTable(std::ostream& out, const TBatchData& data, bool genotypic,
                        const TSimSettings& s);
