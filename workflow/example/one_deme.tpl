//One deme whose size changed from NANC to NPOP genes TCHANGE generations ago
1 samples to simulate :
//Population effective sizes (number of genes)
NPOP
//Samples sizes and samples age
20
//Growth rates : negative growth implies population expansion
0
//Number of migration matrices : 0 implies no migration between demes
0
//historical event: time, source, sink, migrants, new deme size, new growth rate, migration matrix index
1 historical event
TCHANGE 0 0 0 RESIZE 0 0
//Number of independent loci [chromosome]
1 0
//Per chromosome: Number of linkage blocks
1
//per Block: frequency data, mutation rate per site and generation, expected spectra written
FREQ 1 0 2.5e-8 OUTEXP
