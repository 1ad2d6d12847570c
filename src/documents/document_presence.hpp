#pragma once
// Whether a local document's file is absent, so its loader starts from the
// empty or default document. Only "nothing at all at that path" counts: a
// link (even a dangling one), a folder or an entry whose metadata cannot be
// queried for another reason goes on to the document store's read, which
// refuses it with its own text. Treating an unreadable entry as absent would
// let the next save replace a file the user may still need.
#include <filesystem>

namespace documents {

bool document_absent(const std::filesystem::path& path);

}  // namespace documents
