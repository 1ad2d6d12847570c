#pragma once
// The one answer of a page request, whatever happens on its way. The root
// of each request (a host's, the application's) holds its reply behind
// answer_once: a later answer is dropped, so the root may answer whatever
// escaped the work without answering twice, and a reply that every holder
// has let go of unanswered answers itself, so no caller ever waits for a
// reply that nothing will send. A caller may still wait as long as the work
// runs: the answer comes when the last holder goes.
#include <string>
#include <string_view>

#include "platform/host.hpp"

namespace platform {

// "Command <name> stopped unexpectedly.": the answer of a request whose work
// ended by an exception.
std::string stopped_unexpectedly_text(std::string_view command);

// `reply` behind the gate: its first answer goes on, later ones are dropped.
// When the last copy goes and nothing has answered, it answers
// `unanswered`. `reply` must stay callable until then (a host's reply that
// outlives the host checks first whether anyone still waits).
PageReply answer_once(PageReply reply, std::string unanswered);

}  // namespace platform
