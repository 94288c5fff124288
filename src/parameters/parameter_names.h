// Checks of parameter names that are found by substring, in expressions and templates:
// no name may hold another, and a name in a template must stand as a word of its own.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Every pair (i, j), i < j, of non-empty names of which one contains the other (equal
// names included), in increasing order.  Time linear in the number of names for names
// of bounded length (each name's substrings are looked up, not compared with every
// other name).
std::vector<std::pair<std::size_t, std::size_t>> namesContainingOthers(
    const std::vector<std::string>& names);

// How a template uses parameter names, outside its comments ("//" to the end of a line).
struct TTemplateNameUse {
  std::vector<bool> used;  // per name: it occurs where a value is to go
  // A name found inside a longer word (a letter, digit or '_' beside it): its
  // substitution would change that word.  One text per occurrence, naming the line.
  std::vector<std::string> insideWords;
};
TTemplateNameUse scanTemplateNames(const std::string& text, const std::vector<std::string>& names);
