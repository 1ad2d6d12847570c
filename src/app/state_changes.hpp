#pragma once
// What moved between two states a page is shown, as the list of steps that
// make the page's copy of the first into the second:
//
//   ["set", PATH, VALUE]          the value at PATH is VALUE (a list item not
//                                 there yet goes at the list's end)
//   ["drop", PATH]                the value at PATH goes
//   ["order", PATH, FIELD, KEYS]  the list at PATH holds its items in the
//                                 order of KEYS, each the item's FIELD
//
// A PATH starts at the state document and names an object's member by its
// key and a list's item by an object {FIELD: KEY}: the item whose FIELD is
// KEY, as ["entries", {"gameId": "openmw"}]. A part whose document is the
// same is passed over at the cost of comparing two pointers; within a part
// that changed, the records of its large lists and maps are compared one by
// one, and of a record that changed only the members that changed are sent,
// so a job's progress, a running game's second or a game's flag costs what
// it shows, whatever the size of the library or of the record.
#include "app/snapshot.hpp"
#include "json/text_writer.hpp"

namespace app {

// Writes the steps that make `before` into `after` as the elements of the
// array that `w` has open. A state without releases (`after.releases`
// null) says nothing of them; a page whose map is unknown (`before`'s null)
// is sent the whole map.
void write_state_changes(json::TextWriter& w, const StateDocument& before,
                         const StateDocument& after);

}  // namespace app
