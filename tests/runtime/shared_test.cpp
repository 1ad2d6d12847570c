#include "runtime/shared.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using Jobs = runtime::Shared<std::vector<std::string>>;

TEST(Shared, AnEditCopiesOnlyWhileAReaderHoldsTheValue) {
  Jobs jobs(std::vector<std::string>{"a", "b"});
  const auto* alone = &jobs.get();
  jobs.edit().push_back("c");
  EXPECT_EQ(&jobs.get(), alone);  // nobody held it: changed in place

  const auto held = jobs.share();
  jobs.edit()[0] = "changed";
  EXPECT_NE(&jobs.get(), held.get());
  EXPECT_EQ(*held, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(jobs, (std::vector<std::string>{"changed", "b", "c"}));
}

TEST(Shared, AssignmentReplacesAndLeavesHeldValuesAlone) {
  runtime::Shared<std::map<std::string, int>> entries(std::map<std::string, int>{{"x", 1}});
  const auto held = entries.share();
  entries = std::map<std::string, int>{{"y", 2}};
  EXPECT_EQ(held->at("x"), 1);
  EXPECT_TRUE(entries.contains("y"));
  EXPECT_EQ(entries.find("x"), entries.end());
  EXPECT_EQ(entries.at("y"), 2);
}

TEST(Shared, EveryChangeGivesANewGenerationAndACopyKeepsIt) {
  Jobs jobs;
  const auto first = jobs.generation();
  Jobs copy = jobs;
  EXPECT_EQ(copy.generation(), first);
  (void)jobs.share();
  EXPECT_EQ(jobs.generation(), first);  // reading changes nothing
  jobs.edit();
  const auto edited = jobs.generation();
  jobs = std::vector<std::string>{"x"};
  EXPECT_NE(edited, first);
  EXPECT_NE(jobs.generation(), edited);
  EXPECT_NE(jobs.generation(), first);
  // The copy made before still shares the first value and keeps its number.
  EXPECT_EQ(copy.generation(), first);
  EXPECT_TRUE(copy.empty());
}

// Every way a holder takes a new value, assigning another holder included:
// each gives a number newer than any before it and rings state_changed(), so
// a reply held for an older number is made again.
TEST(Shared, EveryAssignmentTakesANewNumberAndRings) {
  struct Case {
    const char* what;
    void (*assign)(Jobs& target, Jobs& source);
  };
  const Case cases[] = {
      {"a value", [](Jobs& t, Jobs&) { t = std::vector<std::string>{"v"}; }},
      {"a copy of another holder", [](Jobs& t, Jobs& s) { t = s; }},
      {"another holder moved in", [](Jobs& t, Jobs& s) { t = std::move(s); }},
      {"itself", [](Jobs& t, Jobs&) { t = static_cast<const Jobs&>(t); }},
  };
  for (const auto& c : cases) {
    Jobs source(std::vector<std::string>{"v"});
    Jobs target(std::vector<std::string>{"w"});
    const auto newest = std::max(source.generation(), target.generation());
    const auto rings = runtime::state_changed().rings();
    c.assign(target, source);
    EXPECT_GT(target.generation(), newest) << c.what;
    EXPECT_GT(runtime::state_changed().rings(), rings) << c.what;
    EXPECT_EQ(target.size(), 1u) << c.what;  // a value, never a moved-from holder
  }
}

}  // namespace
