//three demes, the third sampled 500 generations ago
3
//sizes
10000
10000
10000 connectionscan
//samples
10
10
10 500
//growth
0
0
0
//matrices
0
//events
2
%CONNECTIONTIME% 2 %POSSIBLESINK% 1 1 0 0
3000 1 0 1 1 0 0
//chromosomes
1 0
//blocks
1
//block
FREQ 1 0 1e-7
