// The internal time unit of the coalescent, in generations: times are stored divided
// by it, deme sizes divided by it and migration rates multiplied by it.  The model
// records are kept in these units from the moment they are read.
#pragma once

inline constexpr double kCTTimeUnit = 1000000.0;
