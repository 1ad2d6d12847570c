/*
 * Runs two sides of a benchmark in alternating rounds and turns the paired figures into a printed
 * table, a verdict against a bound and one tab-separated summary line. compare() gathers the pairs
 * and hands them to report_pairs(), which judges and prints them; callers with their own pairs
 * enter there directly. Figures without a peer go from report_samples() to report_figure(), and
 * both routes end in the same summary line. A failed require() throws out of the round in
 * progress, and run_guarded() turns that into an exit status.
 */
#include "comparison.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace bench_support {

// The environment is read on the first call and the answer kept, so later changes to it have no
// effect. Unset, empty and exactly "0" mean off; any other text, even "00", means on.
bool quick() {
  static const bool on = [] {
    const char* value = std::getenv("BENCH_QUICK");
    return value && *value && std::string_view(value) != "0";
  }();
  return on;
}

// Only ours_at_most prints the unit; an unjudged bound falls out of the switch to its note.
std::string Bound::text(const std::string& unit) const {
  char buffer[64];
  switch (kind) {
    case Kind::ratio_at_most:
      std::snprintf(buffer, sizeof buffer, "<= %.2fx", value);
      return buffer;
    case Kind::ours_at_most_ms:
      std::snprintf(buffer, sizeof buffer, "ours <= %g ms", value);
      return buffer;
    case Kind::ours_at_most:
      std::snprintf(buffer, sizeof buffer, "ours <= %g %s", value, unit.c_str());
      return buffer;
    case Kind::none:
      break;
  }
  return note;
}

// Takes a copy, so sorting leaves the caller's vector in pair order. An even count averages the
// middle two: 1, 2, 3, 10 gives 2.5. Empty input gives 0.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

namespace {

std::string number_text(double value, const char* unit) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*f %s", value >= 100 ? 1 : 2, value, unit);
  return buffer;
}

// A round's figure: seconds in the unit that suits each value, or the
// comparison's own unit.
std::string figure_text(double value, const Comparison& comparison) {
  // A set unit switches off the scaling; otherwise 12 prints as "12.00 s", 9.5 as "9500.0 ms" and
  // 0.0005 as "500.0 us".
  if (!comparison.unit.empty()) return number_text(value, comparison.unit.c_str());
  if (value >= 10) return number_text(value, "s");
  if (value >= 1e-3) return number_text(value * 1e3, "ms");
  return number_text(value * 1e6, "us");
}

// Below 0.1 a third decimal keeps small ratios apart: 0.034 prints as "0.034x", not "0.03x".
std::string ratio_text(double ratio) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, ratio >= 0.1 ? "%.2fx" : "%.3fx", ratio);
  return buffer;
}

// The values must not be empty, since the lowest and highest are dereferenced; report_pairs()
// returns early in that case.
template <class Text>
void print_row(const char* side, const std::vector<double>& values, Text text) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  std::printf("  %-6s %14s %14s %14s\n", side, text(*low).c_str(), text(median(values)).c_str(),
              text(*high).c_str());
}

void summary_line(const std::string& what, const std::string& ours, const std::string& peer,
                  const std::string& ratio, const std::string& bound, const std::string& met,
                  const std::string& spread) {
  std::printf("RATIO\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", what.c_str(), ours.c_str(), peer.c_str(),
              ratio.c_str(), bound.c_str(), met.c_str(), spread.c_str());
  // Output to a pipe is held in a buffer, so without the flush a finished result could be lost if
  // a later round killed the process.
  std::fflush(stdout);
}

std::string spread_text(const std::vector<double>& ratios) {
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  char buffer[48];
  // The highest ratio picks the decimals for both ends, so they match: "0.05-0.12x" but
  // "0.034-0.071x".
  std::snprintf(buffer, sizeof buffer, *high >= 0.1 ? "%.2f-%.2fx" : "%.3f-%.3fx", *low, *high);
  return buffer;
}

}  // namespace

Outcome compare(const Comparison& comparison, const Round& ours, const Round& peer) {
  if (comparison.warm_up) {  // caches, the heap, the peer's binary paged in
    (void)ours();
    (void)peer();
  }
  std::vector<double> a_side, b_side;
  double total = 0;
  const bool timed = comparison.unit.empty();
  // min_pairs comes first, even above max_pairs. The time total counts both sides: at 0.125 s
  // each, a pair adds 0.25 s, so the default 2 s takes 8 pairs. With a unit set the figures are
  // not seconds, so the loop stops at min_pairs.
  while (static_cast<int>(a_side.size()) < comparison.min_pairs ||
         (timed && total < comparison.min_seconds &&
          static_cast<int>(a_side.size()) < comparison.max_pairs)) {
    const double a = ours();
    const double b = peer();
    a_side.push_back(a);
    b_side.push_back(b);
    total += a + b;
  }
  return report_pairs(comparison, std::move(a_side), std::move(b_side));
}

Outcome report_pairs(const Comparison& comparison, std::vector<double> ours,
                     std::vector<double> peer) {
  Outcome out;
  // Pairs are matched by index, so unequal lengths cannot be compared. No summary line is printed
  // then, and the returned outcome is empty with met false.
  if (ours.empty() || ours.size() != peer.size()) {
    std::printf("-- %s: not measured\n", comparison.what.c_str());
    return out;
  }
  std::printf("-- %s\n", comparison.what.c_str());
  out.ours = std::move(ours);
  out.peer = std::move(peer);
  for (std::size_t i = 0; i < out.ours.size(); ++i)
    out.ratios.push_back(out.peer[i] > 0 ? out.ours[i] / out.peer[i] : 0);
  // The median of the pairs' ratios, not the ratio of the medians: ours 1, 4, 6 against 2, 2, 12
  // gives 0.5, 2, 0.5 and so 0.5, where the medians would give 4 / 2 = 2.
  const double ratio = median(out.ratios);
  const double ours_median = median(out.ours);
  switch (comparison.bound.kind) {
    case Bound::Kind::ratio_at_most:
      out.met = ratio <= comparison.bound.value;
      break;
    case Bound::Kind::ours_at_most_ms:
      // Rounds are in seconds here, the bound in milliseconds.
      out.met = ours_median * 1e3 <= comparison.bound.value;
      break;
    case Bound::Kind::ours_at_most:
      out.met = ours_median <= comparison.bound.value;
      break;
    case Bound::Kind::none:
      // Callers see met as true for an unbounded comparison, while the printout shows "-".
      out.met = true;
      break;
  }
  const auto figure = [&](double value) { return figure_text(value, comparison); };
  std::printf("  %-6s %14s %14s %14s   (%zu interleaved pairs)\n", "", "min", "median", "max",
              out.ratios.size());
  print_row("ours", out.ours, figure);
  print_row("peer", out.peer, figure);
  print_row("ratio", out.ratios, ratio_text);
  const bool judged = comparison.bound.kind != Bound::Kind::none;
  const std::string met = judged ? (out.met ? "met" : "not met") : "-";
  const std::string bound = comparison.bound.text(comparison.unit);
  std::printf("  bound %s: %s\n", bound.c_str(), met.c_str());
  summary_line(comparison.what, figure(ours_median), figure(median(out.peer)), ratio_text(ratio),
               bound, met, spread_text(out.ratios));
  return out;
}

void report_figure(const std::string& what, const std::string& ours, const std::string& spread,
                   const std::string& bound, std::optional<bool> met) {
  const std::string judged = met ? (*met ? "met" : "not met") : "-";
  std::printf("-- %s: %s, spread %s (bound %s: %s)\n", what.c_str(), ours.c_str(), spread.c_str(),
              bound.c_str(), judged.c_str());
  summary_line(what, ours, "-", "-", bound, judged, spread);
}

void report_samples(const std::string& what, const std::vector<double>& samples,
                    const std::string& unit, int decimals, const std::string& bound,
                    std::optional<bool> met) {
  if (samples.empty()) {
    std::printf("-- %s: not measured\n", what.c_str());
    return;
  }
  const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
  // "12.4 MiB", but "0.003x of the pass" as a ratio is written.
  const std::string after = (unit.starts_with('x') ? "" : " ") + unit;
  // snprintf cuts a long unit to fit these buffers instead of writing past them.
  char figure[64], spread[96];
  std::snprintf(figure, sizeof figure, "%.*f%s", decimals, median(samples), after.c_str());
  std::snprintf(spread, sizeof spread, "%.*f-%.*f%s", decimals, *low, decimals, *high,
                after.c_str());
  report_figure(what, figure, spread, bound, met);
}

std::vector<double> timed_rounds(int rounds, const Round& round) {
  (void)round();
  std::vector<double> seconds;
  for (int i = 0; i < rounds; ++i) seconds.push_back(round());
  return seconds;
}

bool shell(const std::string& command) {
  // system() gives a wait status, so a non-zero exit, death by a signal and a failure to start the
  // shell all compare unequal to 0.
  return std::system(command.c_str()) == 0;
}

void require(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

int run_guarded(const char* name, const std::function<void()>& body) {
  try {
    body();
    // Returning a status instead of exiting lets main() remove its temporary files after a failure
    // too.
    return 0;
  } catch (const std::exception& e) {
    // Results printed so far go out before the error, keeping their order when both streams share
    // a terminal or log.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  }
}

}  // namespace bench_support
