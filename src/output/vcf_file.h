// The simulated DNA of one simulation as a VCF file (--vcf): one record per polymorphic
// DNA site, one sample column per gene (haploid) or per individual (diploid, -g).
#pragma once

#include <iosfwd>

class TBatchData;

// Header (a contig per chromosome, the AA and GT fields, the sample columns "deme<d>_<i>",
// d the deme index and i counted from 1 within the deme) and records: CHROM the
// chromosome number (1-based), POS the site position + 1, REF the ancestral base, ALT the
// derived bases present in the sample (in the order of their states; "." when none),
// INFO AA the ancestral base, and phased genotypes.  At most maxNumSNPs sites (-s) when
// that is not 0, as the spectra count them.  False, with a message, when the data went
// to temporary files (the writer needs the locus matrices) or a write failed.
bool writeSimulationVcf(std::ostream& out, const TBatchData& data, bool genotypic);
