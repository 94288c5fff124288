// TSimSettings: the settings object of one parameter set (the model records read
// from a parameter file); its static members are the run switches of the command line.
#pragma once

#include "model/run_switches.h"

class TSimSettings : public TSimSettingsSwitches {
 public:
  // Model records and the parameter-file reader are added by the model-input code.
};
