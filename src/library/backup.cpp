/*
 * Checks only a backup's version and entry count, not what its entries contain.
 */
#include "library/backup.hpp"

namespace library {

Status check_backup_limits(const Backup& backup) {
  if (backup.version != BACKUP_VERSION || backup.entries.size() > MAX_BACKUP_ENTRIES)
    return fail("Unsupported library backup.");
  return {};
}

}  // namespace library
