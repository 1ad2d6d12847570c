// The registry's lists: one per kind, numbered entries in ascending order
// with registration order among equals, and a kind's admit check before an
// entry goes in.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/registry.hpp"

namespace {

struct Numbered {
  int order;
  std::string name;
};
// A kind is a type that names its Entry; without an admit function, as here, equal entries are
// accepted.
struct NumberedSteps {
  using Entry = Numbered;
};
struct Names {
  using Entry = std::string;
};
struct UniqueNames {
  using Entry = std::string;
  // Sees the list as it was before the new entry. Throwing is how it refuses, and the list then
  // stays unchanged.
  static void admit(const std::vector<std::string>& names, const std::string& added) {
    for (const auto& name : names)
      if (name == added) throw std::invalid_argument(added + " twice");
  }
};

std::vector<std::string> names_of(const std::vector<Numbered>& steps) {
  std::vector<std::string> out;
  for (const auto& step : steps) out.push_back(step.name);
  return out;
}

TEST(Registry, NumberedEntriesRunInOrderAndEqualsInTheOrderTheyCame) {
  runtime::Registry registry;
  // The numbers arrive as 300, 100, 200, 200, 100. Sorting gives 100, 100, 200, 200, 300, with
  // first before second and a before b because equals keep their order of arrival.
  for (const Numbered& step : {Numbered{300, "pause"}, Numbered{100, "first"}, Numbered{200, "a"},
                               Numbered{200, "b"}, Numbered{100, "second"}})
    registry.add<NumberedSteps>(step);
  EXPECT_EQ(names_of(registry.entries<NumberedSteps>()),
            (std::vector<std::string>{"first", "second", "a", "b", "pause"}));
}

TEST(Registry, EachKindHasItsOwnListAndAnUnusedKindNone) {
  runtime::Registry registry;
  registry.add<Names>("one");
  // Names and UniqueNames both store std::string, so this works because lists are kept by kind,
  // not by entry type.
  registry.add<UniqueNames>("one");
  registry.add<Names>("two");
  EXPECT_EQ(registry.entries<Names>(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(registry.entries<UniqueNames>(), (std::vector<std::string>{"one"}));
  EXPECT_TRUE(registry.entries<NumberedSteps>().empty());
}

TEST(Registry, AKindsAdmitCheckSeesEveryEntryBeforeItGoesIn) {
  runtime::Registry registry;
  registry.add<UniqueNames>("snapshot");
  EXPECT_THROW(registry.add<UniqueNames>("snapshot"), std::invalid_argument);
  // The refused add left no second copy behind.
  EXPECT_EQ(registry.entries<UniqueNames>(), (std::vector<std::string>{"snapshot"}));
  registry.add<Names>("snapshot");  // another kind's list holds its own names
  EXPECT_EQ(registry.entries<Names>().size(), 1u);
}

}  // namespace
