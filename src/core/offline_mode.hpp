#pragma once
// Offline mode, the user's setting that keeps the launcher off the network,
// for the folders that read it below the preferences' own.
//
// Inline, so a folder that asks links nothing of core/'s library for it.
#include "core/core.hpp"

namespace core {

// The caller holds the Core lock.
inline bool offline_mode(const runtime::Core& core) {
  return core.preferences.document->settings.offline;
}

}  // namespace core
