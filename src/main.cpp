// The launcher's entry point.
#include <cstdio>

#include "app/version.hpp"

int main() {
  std::printf("Dorvo Testers %.*s\n", static_cast<int>(app::VERSION.size()), app::VERSION.data());
  return 0;
}
