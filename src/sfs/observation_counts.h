// Spectrum files of a stopped run: their first line announces the observations of the
// whole run, which a run stopped part way does not hold.
#pragma once

#include <string>

// Every file "<genericName>*.obs" directly in `dir` whose first line starts with
// "<announced> observation" is rewritten with `actual` in its place (through a
// temporary file renamed over it, so no reader sees a half-written file).  False, with
// a message naming the file, when one cannot be rewritten.
bool correctObservationCounts(const std::string& dir, const std::string& genericName,
                              long long announced, long long actual);
