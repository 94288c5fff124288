// Entry point of the orvenna executable.
int main() { return 1; }
