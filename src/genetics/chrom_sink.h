// TChromSink: a writer fed each chromosome as its batch finishes it, while the node
// states are still in the batch's placer, so that an output written chromosome by
// chromosome needs no locus matrices kept until the simulation's end.
#pragma once

class TBatchData;

class TChromSink {
 public:
  virtual ~TChromSink() = default;
  // Chromosome `chrom` of the batch `data` is finished: its sites are
  // data.placer.curPolSitesInfo and its states the placer's node-state table, unless
  // the batch's data went to temporary files (data.tempFiles.usesTempFiles).  Called on
  // the batch's thread, by several batches at once.
  virtual void chromosomeFinished(const TBatchData& data, int chrom) = 0;
};
