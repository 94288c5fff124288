// Numbers as text for the files the converter writes: the shortest text that reads
// back as the same double.
#pragma once

#include <string>

// The shortest decimal text of v that reads back as v; "inf", "-inf" and "nan" for the
// values that are not finite.
std::string shortestNumber(double v);
