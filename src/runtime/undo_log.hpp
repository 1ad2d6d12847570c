#pragma once
// runtime::UndoLog: what a Store's holder changed, so that a holder that
// leaves by an exception leaves the value as it found it.
//
// The parts of the value note themselves before a holder's first change of
// them: a Shared document its pointer and generation (the document itself is
// never changed in place while a note holds it, so the note costs no copy),
// a Versioned or Restorable part a copy of what it holds. A holder that
// unwinds puts every noted part back, the latest first; one that ends
// normally forgets the notes. A lock that changes nothing notes nothing.
// A part whose document the holder has saved is committed: its note goes,
// and the put-back leaves it holding what the disk holds.
//
// A part finds the log through the thread that changes it: the log of a
// holder on this thread whose value the part lies in (its bytes, not what
// it points to). Changes of anything else, a copy of a document or a part
// of a local Core, note nothing.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <ranges>
#include <utility>
#include <vector>

namespace runtime {

// A part's value before a holder changed it.
class PriorValue {
 public:
  virtual ~PriorValue() = default;
  // Puts the value back into its part, which still exists.
  virtual void put_back() noexcept = 0;
};

class UndoLog {
 public:
  // Covers the `size` bytes at `begin`: one store's value.
  UndoLog(const void* begin, std::size_t size) noexcept
      : begin_(static_cast<const std::byte*>(begin)), end_(begin_ + size) {}
  UndoLog(const UndoLog&) = delete;
  UndoLog& operator=(const UndoLog&) = delete;

  // From enter() to leave(), this thread's changes of the covered parts are
  // noted here; a holder enters once it has the lock and leaves before it
  // lets it go.
  void enter() noexcept {
    outer_ = innermost();
    innermost() = this;
  }
  void leave() noexcept {
    for (UndoLog** at = &innermost(); *at; at = &(*at)->outer_) {
      if (*at == this) {
        *at = outer_;
        break;
      }
    }
    outer_ = nullptr;
  }

  // Puts every noted part back, the latest noted first, and forgets them.
  void undo() noexcept {
    for (auto& entry : std::views::reverse(entries_)) entry.prior->put_back();
    forget();
  }
  // Forgets the notes, keeping the room they took for the next holder.
  void forget() noexcept { entries_.clear(); }

  // Notes `part`'s value as `make_prior()` gives it, in the log of a holder
  // on this thread that covers `part` and has not noted it yet. Called
  // before the change: when the note cannot be made (no memory), the
  // exception leaves the part unchanged.
  template <class MakePrior>
  static void note(const void* part, MakePrior&& make_prior) {
    UndoLog* log = wanting(part);
    if (!log) return;
    log->make_room();
    Entry entry{part, std::forward<MakePrior>(make_prior)()};
    log->entries_.push_back(std::move(entry));  // within the room made: cannot throw
  }

  // Forgets the note of `part` in the log of the holder on this thread that
  // covers it: the part now holds what its document on disk holds, so a
  // holder that leaves by an exception leaves it as it is. A change after
  // this notes it afresh, from the saved value.
  static void commit(const void* part) noexcept {
    if (UndoLog* log = covering(part))
      std::erase_if(log->entries_, [part](const Entry& entry) { return entry.part == part; });
  }

  // Has `undo` run, in its place among the notes, should the holder on this
  // thread whose value holds `part` leave by an exception: for what a change
  // of the part took with it outside the value (a flag that says the change
  // was made). Nothing outside such a holder. Called before the change.
  template <class Undo>
  static void also_undo(const void* part, Undo undo) {
    UndoLog* log = covering(part);
    if (!log) return;
    log->make_room();
    Entry entry{nullptr, std::make_unique<Compensation<Undo>>(std::move(undo))};
    log->entries_.push_back(std::move(entry));
  }

 private:
  struct Entry {
    const void* part;  // none for a compensation
    std::unique_ptr<PriorValue> prior;
  };
  template <class Undo>
  struct Compensation final : PriorValue {
    explicit Compensation(Undo undo) : undo(std::move(undo)) {}
    void put_back() noexcept override { undo(); }
    Undo undo;
  };

  // The logs of the holders on this thread, the latest entered first.
  static UndoLog*& innermost() noexcept {
    static thread_local UndoLog* log = nullptr;
    return log;
  }

  // The log of a holder on this thread that covers `part`.
  static UndoLog* covering(const void* part) noexcept {
    const auto* at = static_cast<const std::byte*>(part);
    // std::less: a total order even for pointers into different objects.
    const std::less<const std::byte*> before;
    for (UndoLog* log = innermost(); log; log = log->outer_)
      if (!before(at, log->begin_) && before(at, log->end_)) return log;
    return nullptr;
  }
  // The same, when it has no note of `part` yet.
  static UndoLog* wanting(const void* part) noexcept {
    UndoLog* log = covering(part);
    if (!log) return nullptr;
    const bool noted = std::ranges::any_of(
        log->entries_, [part](const Entry& entry) { return entry.part == part; });
    return noted ? nullptr : log;
  }
  void make_room() {
    if (entries_.size() == entries_.capacity())
      entries_.reserve(std::max<std::size_t>(8, 2 * entries_.capacity()));
  }

  const std::byte* begin_;
  const std::byte* end_;
  std::vector<Entry> entries_;
  UndoLog* outer_ = nullptr;  // the log this thread entered before this one
};

}  // namespace runtime
