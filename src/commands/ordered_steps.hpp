#pragma once
// A registered step with its number: runtime::Registry keeps a list of them
// in ascending order of the numbers, registration order among equals.

namespace commands {

template <class Step>
struct Ordered {
  int order;
  Step step;
};

}  // namespace commands
