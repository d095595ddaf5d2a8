#include <cstdio>

int main() {
  std::printf("divadi %s\n", DIVADI_VERSION);
  return 0;
}
