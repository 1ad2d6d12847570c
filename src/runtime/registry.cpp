/*
 * Holds the one process-wide registry, built on the first process() call.
 */
#include "runtime/registry.hpp"

namespace runtime {

Registry& Registry::process() {
  static Registry registry;
  return registry;
}

}  // namespace runtime
