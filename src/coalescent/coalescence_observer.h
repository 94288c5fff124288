// TCoalescenceObserver: told of every common ancestor a genealogy gains, as soon as its
// two branches are complete (the expected spectra of frequency data are accumulated
// this way, without a walk over the finished genealogy).
#pragma once

class TNode;
class TTree;

class TCoalescenceObserver {
 public:
  virtual ~TCoalescenceObserver() = default;
  // `ancestor` was just made the common ancestor of its desc1 and desc2 in `tree`.
  virtual void nodeCreated(const TNode& ancestor, const TTree& tree) = 0;
};
