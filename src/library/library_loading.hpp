#pragma once
// Start-up load of library-v1.json.
#include <filesystem>

#include "library/local_library.hpp"
#include "runtime/result.hpp"

namespace library {

// A missing file gives an empty library (nothing is written). Otherwise the
// store's read with a 256 MiB limit (its texts pass through), then
// "Unsupported library version or size." and "The local library contains an
// invalid entry.".
Result<LocalLibrary> load_library_document(std::filesystem::path path);

}  // namespace library
