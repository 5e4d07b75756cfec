#include <cstdio>
int main() { std::puts("tessel-levels"); return 0; }
