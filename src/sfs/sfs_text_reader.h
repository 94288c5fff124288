// TSFSTextReader: an observed-spectrum file read line by line or number by number, so
// that every refusal can name the file, the line and the offending value.
#pragma once

#include <fstream>
#include <limits>
#include <string>
#include <vector>

class TSFSTextReader {
 public:
  bool open(const std::string& fileName);
  bool isOpen() const { return in.is_open(); }

  // The integer that starts the first line (the number of observations); kNoCount, with
  // a message naming the file and what the line holds, when the line does not start
  // with one (a file without its header line) or the file is empty.  The line is consumed.
  long long readLeadingInteger();
  static constexpr long long kNoCount = std::numeric_limits<long long>::min();
  // Moves to the next line; false, with a message naming `what`, at the end of the file.
  bool nextLine(const std::string& what);
  // The next token of the current line; false when the line holds no more.
  bool nextToken(std::string& token);
  // `count` counts from the rest of the current line, which must hold that many and no
  // more: a line of another length is a spectrum of other sample sizes, refused with
  // `what` and both numbers of classes.
  bool readCountsOnLine(int count, std::vector<double>& values, const std::string& what);
  // The lines left that are not blank (read to the end of the file).
  long long countDataLinesLeft();
  // Entry `index` of `total` of a flat spectrum, moving to later lines when the current
  // one is used up.
  bool readEntry(double& value, int index, int total);
  // The next token as a non-negative integer (a dimension of the file).
  bool readDimension(long long& value, const std::string& what);
  void skipRestOfLine() { pos = line.size(); }

  // Writes "Error! in file ..., line ...: <text>" to the error stream; always false.
  bool fail(const std::string& text) const;
  bool badValue(const std::string& token, const std::string& what) const;

  std::string name;
  std::string demes;  // the deme(s) of the file's spectra, for messages ("deme 2")
  int lineNo = 0;     // 1-based number of the current line

 private:
  std::ifstream in;
  std::string line;
  std::size_t pos = 0;
};

// A count of sites: a finite, non-negative number written in full (no trailing text).
bool parseCount(const std::string& token, double& value);
