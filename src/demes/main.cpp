// orvenna-demes: demes YAML models to parameter files and back.
#include <iostream>
#include <string>
#include <vector>

#include "demes/demes_tool.h"

int main(int argc, char** argv) {
  return runDemesTool(std::vector<std::string>(argv + 1, argv + argc), std::cout);
}
