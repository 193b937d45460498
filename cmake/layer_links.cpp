// The program of a layer's link check: the layer's objects are all linked in beside it,
// so every symbol they use must come from the layer or the layers it links.
int main() { return 0; }
