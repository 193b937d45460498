// Placeholder until the board writer lands.
int main() { return 0; }
