#include "coalescent/engine_message.h"

#include <iostream>

void writeEngineMessage(const std::string& text) {
#pragma omp critical
  std::cerr << text << std::flush;
}

void writeConsoleMessage(const std::string& text) {
#pragma omp critical
  std::cout << text;
}
