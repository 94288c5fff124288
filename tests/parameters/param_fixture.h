// Small parameter lists for the expression tests, and a capture of the error stream.
#pragma once

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "parameters/parameter.h"

inline TParameter simpleParam(const char* name, double value) {
  TParameter p;
  p.name = name;
  p.value = value;
  return p;
}

inline TParameter complexParam(const char* name, const char* equation) {
  TParameter p;
  p.name = name;
  p.equation = equation;
  p.isComplex = true;
  return p;
}

// The simple parameters NPOP, T1, T2, TEXP, RES, N with the given values, in this order
// (so that an operand text naming several of them resolves to the first).
struct TSimpleValues {
  double npop = 1500, t1 = 100, t2 = 300, texp = 2, res = 2, n = 5;
};

inline std::vector<TParameter> simpleParams(const TSimpleValues& v) {
  std::vector<TParameter> params = {simpleParam("NPOP", v.npop), simpleParam("T1", v.t1),
                                    simpleParam("T2", v.t2),     simpleParam("TEXP", v.texp),
                                    simpleParam("RES", v.res),   simpleParam("N", v.n)};
  for (std::size_t i = 0; i < params.size(); ++i) params[i].paramIndex = static_cast<int>(i);
  return params;
}

enum { kNPOP, kT1, kT2, kTEXP, kRES, kN };

// Collects what is written to a stream (std::cerr, std::cout) while it lives.
class TStreamCapture {
 public:
  explicit TStreamCapture(std::ostream& stream)
      : stream_(stream), old_(stream.rdbuf(text_.rdbuf())) {}
  ~TStreamCapture() { stream_.rdbuf(old_); }
  TStreamCapture(const TStreamCapture&) = delete;
  TStreamCapture& operator=(const TStreamCapture&) = delete;
  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::ostream& stream_;
  std::streambuf* old_;
};
