/*
 * Runs a picture tool through the shell and reads back the file it wrote.
 */
#include "support/picture_tools.hpp"

#include <cstdlib>
#include <stdexcept>

#include "support/launch_fixtures.hpp"

namespace test_support {

std::string tool_output(const std::filesystem::path& folder, const std::string& command,
                        const std::string& output) {
  const auto log = folder / "tool.log";
  // Changing folder first lets the command use bare file names; the log keeps the tool's messages
  // for the exception.
  const std::string line =
      "cd '" + folder.string() + "' && " + command + " >'" + log.string() + "' 2>&1";
  if (std::system(line.c_str()) != 0)
    throw std::runtime_error("failed: " + command + "\n" + read_file(log));
  return read_file(folder / output);
}

}  // namespace test_support
