/*
 * Looks at the entry itself, without following a link.
 */
#include "documents/document_presence.hpp"

#include <system_error>

namespace documents {

bool document_absent(const std::filesystem::path& path) {
  std::error_code ec;
  // Passing ec keeps errors from throwing; the type alone decides.
  const auto status = std::filesystem::symlink_status(path, ec);
  return status.type() == std::filesystem::file_type::not_found;
}

}  // namespace documents
