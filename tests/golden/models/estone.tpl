//one deme
1
//sizes
NPOP
//samples
10
//growth
0
//matrices
0
//events
0 events
//chromosomes
1 0
//blocks
1
//block
FREQ 1 0 1e-7 OUTEXP
