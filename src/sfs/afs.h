// AFS: an allele frequency spectrum.  For now only the run switches that the
// command line sets; the container itself comes with the spectrum code.
#pragma once

class AFS {
 public:
  static inline bool foldedSFS = false;        // --foldedSFS
  static inline double minValidSFSEntry = 1.0;  // -C
  static inline bool includeMonoSites = true;   // -0 clears it
};
