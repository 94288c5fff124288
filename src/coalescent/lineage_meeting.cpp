// Whether the lineages left in a genealogy can still all meet.  Once no event ahead
// can join lineages of separate demes, migration only moves a lineage along the edges
// of the graph in force, and that graph only loses edges (deaths, nomig): lineages
// bound for different closed groups of demes (closed_groups.h) never meet, and the
// genealogy stops at once instead of running into the step guard.
#include <algorithm>
#include <utility>
#include <vector>

#include "coalescent/deme_collection.h"
#include "coalescent/engine_message.h"

int TDemeCollection::findLastJoiningEvent() const {
  // The matrix in force follows the events as the loop applies them: an event naming
  // the matrix in force changes nothing.
  int last = -1;
  int matrix = 0;
  for (int k = 0; k < numEvents; ++k) {
    const THistoricalEvent& e = events[static_cast<std::size_t>(k)];
    if (e.canJoinDemes(matrix)) last = k;
    if (e.setsMatrix()) matrix = e.newMigrMatrix;
  }
  return last;
}

bool TDemeCollection::lineagesCanStillMeet() {
  meetingCheckDue = false;
  watchGroupEntries = false;
  if (numRemainingLineages <= 1) return true;
  closedGroups.update(*this);
  int group = -1;
  for (int k = 0; k < numActiveDemes; ++k) {
    const int d = activeDemes[static_cast<std::size_t>(k)];
    if (d < 0 || d >= numDemes) continue;  // the step's own list checks report it
    const int g = closedGroups.endGroup[static_cast<std::size_t>(d)];
    if (g == TClosedGroups::kSeveral) {
      watchGroupEntries = true;  // settled once its lineages enter a closed group
    } else if (g < 0) {
      continue;  // a dead deme holds no lineage: the loop's own checks stop that state
    } else if (group < 0) {
      group = g;
    } else if (g != group) {
      return false;
    }
  }
  return true;
}

namespace {

// "deme 4" or "demes 0, 2 and 7", with at most kShown demes named.
std::string demeList(const std::vector<int>& ids) {
  constexpr std::size_t kShown = 5;
  std::string text = ids.size() == 1 ? "deme " : "demes ";
  const std::size_t named = ids.size() > kShown ? kShown - 1 : ids.size();
  for (std::size_t k = 0; k < named; ++k) {
    if (k > 0) text += k + 1 == ids.size() ? " and " : ", ";
    text += std::to_string(ids[k]);
  }
  if (named < ids.size()) text += messageText(" and ", ids.size() - named, " others");
  return text;
}

}  // namespace

std::string TDemeCollection::separationCause() const {
  // The lineages' demes by the closed group they are bound for, in ascending order of
  // their demes.
  std::vector<std::pair<int, std::vector<int>>> groups;
  for (int k = 0; k < numActiveDemes; ++k) {
    const int d = activeDemes[static_cast<std::size_t>(k)];
    if (d < 0 || d >= numDemes) continue;
    const int g = closedGroups.endGroup[static_cast<std::size_t>(d)];
    if (g < 0) continue;
    auto it =
        std::find_if(groups.begin(), groups.end(), [g](const auto& p) { return p.first == g; });
    if (it == groups.end()) {
      groups.emplace_back(g, std::vector<int>{});
      it = groups.end() - 1;
    }
    it->second.push_back(d);
  }
  for (auto& group : groups) std::sort(group.second.begin(), group.second.end());
  std::sort(groups.begin(), groups.end(),
            [](const auto& a, const auto& b) { return a.second[0] < b.second[0]; });
  constexpr std::size_t kShown = 4;
  const std::size_t named = groups.size() > kShown ? kShown - 1 : groups.size();
  std::string text = "the lineages in ";
  for (std::size_t k = 0; k < named; ++k) {
    if (k > 0) text += k + 1 == groups.size() ? " and those in " : ", those in ";
    text += demeList(groups[k].second);
  }
  if (named < groups.size())
    text += messageText(" and those in ", groups.size() - named, " other groups of demes");
  return text +
         " can never meet: no migration path leads them to a common deme, and no historical "
         "event left can bring them together";
}
