/*
 * Writes one simulation's VCF while batches run. open resets the per-simulation state and writes
 * the header. Each chromosomeFinished call formats a chromosome's records on the calling thread,
 * then takes the lock. If the chromosome is the next one due, its records are written and
 * writeWaiting drains any later chromosomes already parked. If not, makeWait appends the records
 * to its batch's part file. writeRecords keeps the running count against maxNumSNPs. close or
 * discard ends each started file, and both remove the part files.
 */
#include "output/vcf_file.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/output_file.h"
#include "foundation/version.h"
#include "genetics/batch_data.h"
#include "genetics/text_append.h"
#include "model/block.h"
#include "model/sim_settings.h"

namespace {

// One contig line per independent chromosome. Its length comes from totNumSites of chromosome c's
// own structure only when structures differ, otherwise from structure 0. A structure with no entry
// gives length 0.
void writeHeader(std::ostream& out, const TDemeCollection& main, const TSimSettings& s,
                 bool genotypic) {
  std::string text = "##fileformat=VCFv4.2\n##source=orvenna";
  text += kGenerationDigit;
  text += "\n";
  for (int c = 0; c < s.numIndependentChroms; ++c) {
    const std::size_t structure = static_cast<std::size_t>(s.differentChromStructures ? c : 0);
    text += "##contig=<ID=";
    appendInt(text, static_cast<int64_t>(c) + 1);
    text += ",length=";
    appendInt(text, structure < s.totNumSites.size() ? s.totNumSites[structure] : 0);
    text += ">\n";
  }
  text +=
      "##INFO=<ID=AA,Number=1,Type=String,Description=\"Ancestral allele\">\n"
      "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
      "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
  for (const TDeme& deme : main.demes) {
    // Diploid columns pair genes, so an odd sample size drops its last gene from the header:
    // sampleSize 5 with genotypic gives deme<id>_1 and deme<id>_2. Names use demeId, not the
    // position in the list.
    const int columns = genotypic ? deme.sampleSize / 2 : deme.sampleSize;
    for (int i = 1; i <= columns; ++i) {
      text += "\tdeme";
      appendInt(text, deme.demeId);
      text += '_';
      appendInt(text, i);
    }
  }
  text += '\n';
  out << text;
}

// The node of every sampled gene, deme by deme in sample order; -1 for a gene its deme
// has no node for (it keeps the ancestral state 0).
void sampledGeneNodes(const TDemeCollection& c, std::vector<int>& nodes) {
  nodes.clear();
  for (const TDeme& deme : c.demes)
    for (int g = 0; g < deme.sampleSize; ++g)
      nodes.push_back(g < deme.sampledNodes.size() ? deme.sampledNodes[g]->nodeIndex : -1);
}

// One record of a site whose genes are in `states`.
void appendRecord(std::string& line, int chrom, const TPolymSiteInfo& site,
                  const std::vector<int16_t>& states, bool genotypic) {
  // The ancestral state 0 is always marked present because it is REF. States outside 1..3 never
  // add an ALT allele.
  bool present[4] = {true, false, false, false};
  for (const int16_t s : states)
    if (s > 0 && s < 4) present[s] = true;
  // The allele index of each state (0 for the ancestral one).
  int alleleOf[4] = {0, 0, 0, 0};
  std::string alt;
  // Derived states get allele numbers in increasing state order, counting only those present. For
  // states {0,3,1}, alleleOf[1]=1 and alleleOf[3]=2, so ALT lists state 1's letter, then state
  // 3's.
  for (int s = 1, next = 1; s < 4; ++s) {
    if (!present[s]) continue;
    alleleOf[s] = next++;
    if (!alt.empty()) alt += ',';
    alt += dnaLetterOrMissing(site.nucleotideSet, s);
  }
  const char ancestral = dnaLetterOrMissing(site.nucleotideSet, 0);
  appendInt(line, chrom + 1);
  line += '\t';
  // Site positions are 0-based; VCF positions start at 1.
  appendInt(line, site.position + 1);
  line += "\t.\t";
  line += ancestral;
  line += '\t';
  line += alt.empty() ? std::string(".") : alt;
  line += "\t.\tPASS\tAA=";
  line += ancestral;
  line += "\tGT";
  // Genotypic records join consecutive genes into "a|b". The loop stops when fewer than step genes
  // remain, so a trailing odd gene is left out.
  const std::size_t step = genotypic ? 2 : 1;
  for (std::size_t g = 0; g + step <= states.size(); g += step) {
    line += '\t';
    // The mask keeps the state inside the four-entry table.
    appendInt(line, alleleOf[states[g] & 3]);
    if (!genotypic) continue;
    line += '|';
    appendInt(line, alleleOf[states[g + 1] & 3]);
  }
  line += '\n';
}

}  // namespace

void TVcfStream::open(const std::string& name, const TDemeCollection& main,
                      const TSimSettings& settings, bool asGenotypes) {
  // Every field a simulation changes is reset here, so one stream can serve successive
  // simulations.
  fileName = name;
  switches = &settings.switches;
  genotypic = asGenotypes;
  started = true;
  inTempFiles = false;
  nextChrom = 0;
  numWritten = 0;
  waiting.clear();
  if (out.is_open()) out.close();  // left open by a simulation whose writing failed
  out.clear();
  // When the open fails, no header is written and out stays closed. chromosomeFinished then writes
  // nothing, and close returns false.
  out.open(name, std::ios::trunc);
  if (out.is_open()) writeHeader(out, main, settings, genotypic);
}

void TVcfStream::chromosomeFinished(const TBatchData& data, int chrom) {
  // A chromosome in temporary files has no node states to format. The flag is set under the lock,
  // and close turns it into a failure.
  if (data.tempFiles.usesTempFiles) {
    std::lock_guard<std::mutex> held(lock);
    inTempFiles = true;
    return;
  }
  // Formatted on the batch's thread, without the lock, into storage the thread keeps.
  thread_local std::vector<int> nodes;
  thread_local std::vector<int16_t> states;
  thread_local TChromRecords records;
  records.text.clear();
  records.count = 0;
  const MY_TArrayAsVector<TPolymSiteInfo>& sites = *data.placer.curPolSitesInfo;
  const TNodeStateTable& table = data.placer.polymSites;
  sampledGeneNodes(data.collection, nodes);
  states.resize(nodes.size());
  for (int k = 0; k < sites.GetItemsInContainer(); ++k) {
    const TPolymSiteInfo& site = sites[k];
    // Only DNA and SNP sites become records; other data types are skipped.
    if (site.dataType != DNA && site.dataType != SNP) continue;
    // A site without a column in the table, or a gene without a node, gets state 0 for every
    // affected gene.
    const int16_t* column = k < table.numColumns() ? table.column(k) : nullptr;
    for (std::size_t g = 0; g < nodes.size(); ++g)
      states[g] = column != nullptr && nodes[g] >= 0 ? column[nodes[g]] : int16_t{0};
    appendRecord(records.text, chrom, site, states, genotypic);
    ++records.count;
  }
  std::lock_guard<std::mutex> held(lock);
  if (inTempFiles || !out.is_open()) return;
  // The emptied records still go through the ordering below, so nextChrom advances and the
  // chromosomes waiting behind this one still drain.
  if (switches->maxNumSNPs != 0 && numWritten >= switches->maxNumSNPs) {
    records.text.clear();  // -s is reached: nothing of this chromosome is written
    records.count = 0;
  }
  // A chromosome finished before an earlier one is parked. The earlier one's call writes it later
  // through writeWaiting.
  if (chrom != nextChrom) {
    makeWait(data.tempFiles.batchIndex, chrom, records);
    return;
  }
  writeRecords(records);
  ++nextChrom;
  writeWaiting();
}

void TVcfStream::makeWait(int batch, int chrom, const TChromRecords& records) {
  // One part file per batch, opened lazily. Every waiting chromosome of that batch is appended to
  // it.
  TWaitFile& file = waitFiles[batch];
  if (!file.out.is_open()) {
    file.path = fileName + ".part" + std::to_string(batch);
    file.out.open(file.path, std::ios::binary | std::ios::trunc);
    file.size = 0;
  }
  file.out.write(records.text.data(), static_cast<std::streamsize>(records.text.size()));
  // Read back by whichever thread writes the chromosome before it.
  file.out.flush();
  const int64_t size = static_cast<int64_t>(records.text.size());
  // The offset is the part file's size before this append. writeWaiting reads the records back
  // from that offset and size.
  waiting[chrom] = TWaiting{batch, file.size, size, records.count};
  file.size += size;
}

void TVcfStream::writeWaiting() {
  // The map is searched again after each write, so a chain of parked chromosomes all goes out. It
  // stops at the first chromosome not yet finished.
  for (auto next = waiting.find(nextChrom); next != waiting.end(); next = waiting.find(nextChrom)) {
    const TWaiting& w = next->second;
    readBack.text.resize(static_cast<std::size_t>(w.size));
    readBack.count = w.count;
    std::ifstream in(waitFiles[w.batch].path, std::ios::binary);
    in.seekg(w.offset);
    in.read(readBack.text.data(), static_cast<std::streamsize>(w.size));
    // A part that cannot be read back fails the file.
    if (!in) out.setstate(std::ios::badbit);
    writeRecords(readBack);
    waiting.erase(next);
    ++nextChrom;
  }
}

void TVcfStream::writeRecords(const TChromRecords& records) {
  const int64_t limit = switches->maxNumSNPs;
  // Crossing the limit writes only the records that fit. With numWritten 8, limit 10 and count 5,
  // two lines are written and numWritten becomes 10.
  if (limit != 0 && numWritten + records.count > limit) {
    // The first (limit - numWritten) records alone, one per line.
    std::size_t end = 0;
    // Each record ends in exactly one '\n', so counting newlines counts records.
    for (int64_t r = numWritten; r < limit; ++r) end = records.text.find('\n', end) + 1;
    out.write(records.text.data(), static_cast<std::streamsize>(end));
    numWritten = limit;
    return;
  }
  out.write(records.text.data(), static_cast<std::streamsize>(records.text.size()));
  numWritten += records.count;
}

bool TVcfStream::removeWaitFiles() {
  bool ok = true;
  for (auto& [batch, file] : waitFiles) {
    // Every part file is removed even when closing one fails; the failure only changes the result.
    if (file.out.is_open()) ok = closeOutputFile(file.out, file.path) && ok;
    std::remove(file.path.c_str());
  }
  waitFiles.clear();
  waiting.clear();
  // Swapping with an empty string releases the read-back buffer's memory, which clear would keep.
  std::string().swap(readBack.text);
  return ok;
}

bool TVcfStream::close(bool dataInTempFiles) {
  started = false;
  bool ok = removeWaitFiles();
  if (dataInTempFiles || inTempFiles) {
    std::cerr << "Unable to output a VCF file for very large data set. Try to increase the no. "
                 "of sites to keep in memory (-k option = "
              << switches->numPolSitesToKeepInMemory << ", now)" << std::endl;
    ok = false;
  }
  // Any failure, including an open that never succeeded, removes the VCF, so no partial file is
  // left.
  ok = out.is_open() && ok;
  if (closeOutputFile(out, fileName) && ok) return true;
  std::remove(fileName.c_str());
  return false;
}

void TVcfStream::discard() {
  // Returns at once after close or an earlier discard, so discarding twice touches no file.
  if (!started) return;
  started = false;
  removeWaitFiles();
  if (out.is_open()) out.close();
  std::remove(fileName.c_str());
}
