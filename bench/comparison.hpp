#pragma once
// Every figure a benchmark gives against a peer goes through compare(): ours
// and the peer run alternately (ours, peer, ours, peer, …) after one untimed
// round of each, at least five pairs and more while the pairs are short, and
// the printout holds min / median / max of ours, of the peer and of the
// per-pair ratio ours / peer, the bound beside them and "met" or "not met"
// judged on the median ratio (on the median of ours where the bound is a
// count or a size of ours, such as wakeups a second).
//
// Each comparison, and each figure without a peer, also prints one line for
// the summary table that scripts/run-bench gathers from every benchmark:
//
//   RATIO<TAB>what<TAB>ours<TAB>peer<TAB>ratio<TAB>bound<TAB>met<TAB>spread
//
// ours and peer are medians with their unit ("640.2 ms", "12.4 MiB"), ratio
// the median ratio ("2.10x", or "-" without a peer), met is "met", "not met"
// or "-" where nothing is bounded, spread the lowest and highest ratio of a
// pair ("1.90-2.40x"), or without a peer the lowest and highest of the
// figure's own samples ("12.4-12.9 MiB"). Any benchmark, in any language,
// may print such lines; the table shows them in the order they came.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench_support {

// BENCH_QUICK=1 in the environment: each comparison at its smallest size,
// a smoke run.
bool quick();

// `full`, or `smallest` in a quick run.
template <class T>
T sized(T full, T smallest) {
  return quick() ? smallest : full;
}

struct Bound {
  // ours_at_most: the median of ours in the comparison's unit (a count or a
  // size that does not follow the speed of the host).
  enum class Kind { none, ratio_at_most, ours_at_most_ms, ours_at_most };
  Kind kind = Kind::none;
  double value = 0;
  std::string note = "none";  // the text of a bound that is not judged

  static Bound none(std::string note = "none") { return {Kind::none, 0, std::move(note)}; }
  static Bound ratio_at_most(double ratio) { return {Kind::ratio_at_most, ratio, {}}; }
  static Bound ours_at_most_ms(double ms) { return {Kind::ours_at_most_ms, ms, {}}; }
  static Bound ours_at_most(double value) { return {Kind::ours_at_most, value, {}}; }
  std::string text(const std::string& unit = {}) const;
};

struct Comparison {
  Comparison(std::string what_, Bound bound_ = {})
      : what(std::move(what_)), bound(std::move(bound_)) {}

  std::string what;  // "64 MiB save + load vs cp + fsync + read back"
  Bound bound;
  int min_pairs = 5;
  // Pairs go on past min_pairs until the timed rounds add up to this, so a
  // short case gets many more pairs than a long one (timed rounds only).
  double min_seconds = 2.0;
  int max_pairs = 500;
  // Empty: rounds give seconds, printed in s, ms or us. Otherwise the unit
  // of what rounds give ("MiB"), printed as it is.
  std::string unit;
  bool warm_up = true;  // one untimed round of each side first
};

// One round of one side: the seconds of its timed part (setup left out), or
// the figure in the comparison's unit.
using Round = std::function<double()>;

struct Outcome {
  std::vector<double> ours, peer, ratios;  // seconds, per pair
  bool met = false;
};

Outcome compare(const Comparison& comparison, const Round& ours, const Round& peer);

// The printout and the summary line of pairs measured elsewhere (ours[i]
// beside peer[i]), judged as compare() judges them.
Outcome report_pairs(const Comparison& comparison, std::vector<double> ours,
                     std::vector<double> peer);

// A figure without a peer (a memory growth, a latency budget): its printout
// and its summary line, `spread` the lowest and highest of what it was made
// from; `met` is empty where nothing is bounded.
void report_figure(const std::string& what, const std::string& ours, const std::string& spread,
                   const std::string& bound, std::optional<bool> met);

// A figure without a peer made of samples in `unit` ("MiB"): their median,
// and their lowest and highest as its spread, with `decimals` places.
void report_samples(const std::string& what, const std::vector<double>& samples,
                    const std::string& unit, int decimals, const std::string& bound,
                    std::optional<bool> met);

// The seconds of `rounds` timed rounds of `round`, after one untimed.
std::vector<double> timed_rounds(int rounds, const Round& round);

// The seconds `work` takes.
template <class F>
double seconds_of(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A command through /bin/sh; false when it did not exit 0.
bool shell(const std::string& command);

// Throws with `what` when `ok` is false: a failed round ends the benchmark
// rather than giving a figure of work not done.
void require(bool ok, const std::string& what);

double median(std::vector<double> values);

// Runs a benchmark's body: a thrown failure is printed and gives exit status 1.
int run_guarded(const char* name, const std::function<void()>& body);

}  // namespace bench_support
