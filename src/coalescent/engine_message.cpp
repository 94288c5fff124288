/*
 * Writes engine and console messages under one OpenMP critical section, and tallies repeated
 * messages so each distinct text is later written once with its count.
 */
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

void TMessageTally::add(const std::string& text) {
#pragma omp critical
  {
    // Linear search by text, so a repeat only raises the count and each text keeps its
    // first-arrival place.
    auto it = entries.begin();
    while (it != entries.end() && it->first != text) ++it;
    if (it == entries.end())
      entries.emplace_back(text, 1);
    else
      ++it->second;
  }
}

void TMessageTally::writeAndClear(const std::string& title) {
  if (entries.empty()) return;
  std::string text = title + '\n';
  for (const auto& [message, count] : entries)
    text += messageText("  ", count, " x ", message, '\n');
  entries.clear();
  writeEngineMessage(text);
}
