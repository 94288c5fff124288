#include "sfs/sfs_text_reader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>

bool parseCount(const std::string& token, double& value) {
  if (token.empty()) return false;
  char* end = nullptr;
  value = std::strtod(token.c_str(), &end);
  return end == token.c_str() + token.size() && std::isfinite(value) && value >= 0;
}

bool TSFSTextReader::open(const std::string& fileName) {
  name = fileName;
  lineNo = 0;
  line.clear();
  pos = 0;
  in.open(fileName);
  return in.is_open();
}

long long TSFSTextReader::readLeadingInteger() {
  if (!nextLine("the number of observations")) return 0;
  std::string token;
  if (!nextToken(token)) return 0;
  char* end = nullptr;
  const long long n = std::strtoll(token.c_str(), &end, 10);
  skipRestOfLine();
  return end == token.c_str() ? 0 : n;
}

bool TSFSTextReader::nextLine(const std::string& what) {
  if (!std::getline(in, line)) {
    line.clear();
    pos = 0;
    std::cerr << "\nError! in file \"" << name << "\": the file ends after line " << lineNo
              << ", before " << what << "\n";
    return false;
  }
  ++lineNo;
  pos = 0;
  return true;
}

bool TSFSTextReader::nextToken(std::string& token) {
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (pos < line.size() && blank(line[pos])) ++pos;
  if (pos >= line.size()) return false;
  const std::size_t start = pos;
  while (pos < line.size() && !blank(line[pos])) ++pos;
  token = line.substr(start, pos - start);
  return true;
}

bool TSFSTextReader::fail(const std::string& text) const {
  std::cerr << "\nError! in file \"" << name << "\", line " << lineNo << ": " << text << "\n";
  return false;
}

bool TSFSTextReader::badValue(const std::string& token, const std::string& what) const {
  return fail("\"" + token + "\" is not a valid count (" + what + ")");
}

bool TSFSTextReader::readCountsOnLine(int count, std::vector<double>& values,
                                      const std::string& what) {
  values.assign(static_cast<std::size_t>(count), 0.0);
  std::string token;
  for (int k = 0; k < count; ++k) {
    if (!nextToken(token))
      return fail(std::to_string(k) + " values where " + what + " needs " + std::to_string(count));
    if (!parseCount(token, values[static_cast<std::size_t>(k)])) return badValue(token, what);
  }
  return true;
}

bool TSFSTextReader::readEntry(double& value, int index, int total) {
  // The description is built only for a message: spectra hold up to millions of entries.
  auto what = [&] {
    return "entry " + std::to_string(index) + " of the " + std::to_string(total) +
           " of the spectrum";
  };
  std::string token;
  while (!nextToken(token))
    if (!nextLine(what())) return false;
  return parseCount(token, value) || badValue(token, what());
}

bool TSFSTextReader::readDimension(long long& value, const std::string& what) {
  std::string token;
  if (!nextToken(token)) return fail("missing " + what);
  char* end = nullptr;
  value = std::strtoll(token.c_str(), &end, 10);
  if (end != token.c_str() + token.size() || value < 0)
    return fail("\"" + token + "\" is not a valid " + what);
  return true;
}
