// A deme's steps during the replay of a recombining chromosome: coalescences and
// migrations of the lineages cut off the genealogy by recombination points.
#include "coalescent/deme.h"
#include "coalescent/deme_collection.h"
#include "coalescent/engine_message.h"

int TDeme::implementCoalEventRecCT(TDemeCollection& c, double t) {
  const int r = numRecombinants();
  const int v = VNL.size();
  if (r < 1 || r + v <= 1) {
    writeEngineLine(
        "implementCoalEventRecCT() : Less than 2 lineages in deme, coalescent event not "
        "possible...");
    return 0;
  }
  if (!isAlive) {
    writeEngineLine("implementCoalEventRecCT() : deme size of population ", demeId, " is zero !");
    return 0;
  }
  // Every pair holding a recombinant lineage is equally likely: r (r - 1) / 2 pairs of
  // two recombinants, r v pairs of a recombinant and an entry of VNL.
  const double recombPairs = 0.5 * r * (r - 1.0);
  const double pairs = recombPairs + static_cast<double>(r) * v;
  const double u = c.uniform() * pairs;
  if (u < recombPairs) {
    const int a = randomIndex(c.uniform(), r);
    int b = randomIndex(c.uniform(), r - 1);
    if (b >= a) ++b;
    coalRecombRecomb(c, a, b, t);
    return 1;
  }
  const int a = randomIndex(c.uniform(), r);
  TNode* other = VNL[randomIndex(c.uniform(), v)];
  if (other->isDiscarded)
    coalRecombDiscarded(c, a, other);
  else
    coalNormalRecomb(c, a, other, t);
  return 1;
}

void TDeme::coalRecombRecomb(TDemeCollection& c, int r1, int r2, double t) {
  TNode* a = recombinantPool[r1];
  TNode* b = recombinantPool[r2];
  TNode* anc = c.tree.createAncestor(a, b, t, demeId);
  c.logEvent(TTinyEvent{TTinyEvent::kCoalescence, t, a->posInVNLR, b->posInVNLR, demeId, -1, -1,
                        false, anc->nodeIndex});
  anc->isRecombinant = true;
  a->isRecombinant = b->isRecombinant = false;
  // The new lineage takes a's place in VNLR and b's in the pool.
  VNLR[a->posInVNLR] = anc;
  anc->posInVNLR = a->posInVNLR;
  vacateVNLR(b->posInVNLR);
  recombinantPool[r2] = anc;
  vacatePool(r1);
  --numLineages;
  --c.numRemainingLineages;
  --c.numRecombinantLineages;
}

void TDeme::coalNormalRecomb(TDemeCollection& c, int r, TNode* live, double t) {
  TNode* rec = recombinantPool[r];
  TNode* anc = c.tree.createAncestor(rec, live, t, demeId);
  c.logEvent(TTinyEvent{TTinyEvent::kCoalescence, t, rec->posInVNLR, live->posInVNLR, demeId, -1,
                        -1, false, anc->nodeIndex});
  rec->isRecombinant = false;
  // The new lineage follows the recorded future of `live` (its VNL slot) and takes
  // the recombinant's place in VNLR.
  VNL[live->posInVNL] = anc;
  anc->posInVNL = live->posInVNL;
  c.standFor(anc, live->vecNodeSlot);
  live->vecNodeSlot = -1;
  VNLR[rec->posInVNLR] = anc;
  anc->posInVNLR = rec->posInVNLR;
  vacateVNLR(live->posInVNLR);
  vacatePool(r);
  --numLineages;
  --c.numRemainingLineages;
  --c.numRecombinantLineages;
}

void TDeme::coalRecombDiscarded(TDemeCollection& c, int r, TNode* placeholder) {
  // The recombinant lineage re-joins a discarded branch: it follows that branch's
  // recorded future, and the genealogy gains no node.
  TNode* rec = recombinantPool[r];
  VNL[placeholder->posInVNL] = rec;
  rec->posInVNL = placeholder->posInVNL;
  c.standFor(rec, placeholder->vecNodeSlot);
  rec->isRecombinant = false;
  vacatePool(r);
  --c.numRecombinantLineages;
}

int TDeme::implementMigrEventRecCT(TDemeCollection& c, double t) {
  const int chosen = drawSink(c, migrProbaCT);
  if (chosen < 0 || numRecombinants() == 0) {
    writeEngineLine(
        "TDeme::implementMigrEventRecCT(): sink deme not found for recombining migrant");
    return -1;
  }
  migrateRec(c.demes[static_cast<std::size_t>(chosen)], c, t, false);
  return chosen;
}

void TDeme::migrateRec(TDeme& sink, TDemeCollection& c, double t, bool admixture) {
  const int k = numRecombinants() == 1 ? 0 : randomIndex(c.uniform(), numRecombinants());
  TNode* rec = recombinantPool[k];
  c.logEvent(TTinyEvent{TTinyEvent::kMigration, t, rec->posInVNLR, -1, demeId, sink.demeId, -1,
                        admixture, -1});
  vacatePool(k);
  vacateVNLR(rec->posInVNLR);
  if (--numLineages == 0) removeDemeFromActiveList(c);
  if (sink.numLineages++ == 0) sink.addDemeToActiveList(c);
  sink.appendVNLR(rec);
  sink.recombinantPool.Add(rec);
  rec->deme = sink.demeId;
  if (admixture) {
    rec->admixSource = sink.demeId;
    propagateAdmSource(rec);
  }
}

int TDeme::implementMigrEventToSinkRecCT(TDeme& sink, TDemeCollection& c, double t, double p,
                                         bool admixture) {
  int moving = 0;
  for (int k = 0; k < numRecombinants(); ++k)
    if (c.uniform() < p) ++moving;
  for (int k = 0; k < moving; ++k) migrateRec(sink, c, t, admixture);
  return moving;
}
