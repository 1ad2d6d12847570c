#pragma once
// A list of registered steps kept in ascending order of their numbers, with
// registration order among equals.
#include <algorithm>
#include <utility>
#include <vector>

namespace commands {

template <class Step>
struct Ordered {
  int order;
  Step step;
};

template <class Step>
void insert_ordered(std::vector<Ordered<Step>>& list, int order, Step step) {
  auto at = std::upper_bound(list.begin(), list.end(), order,
                             [](int o, const Ordered<Step>& s) { return o < s.order; });
  list.insert(at, Ordered<Step>{order, std::move(step)});
}

}  // namespace commands
