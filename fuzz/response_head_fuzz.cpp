// libFuzzer entry point for the head of an HTTP reply as the client reads it
// line by line, and as the download worker and the chart client judge it:
// the input is the head as the server sent it. Every field name is lower
// case without a colon, every value starts with no blank, and a resume is
// taken only for the exact range the worker asked for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "charts/chart_request.hpp"
#include "downloads/resume_range.hpp"
#include "platform/http.hpp"
#include "scratch_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  platform::http::HeadReading head;
  while (!input.empty()) {
    const auto end = input.find('\n');
    const auto line = input.substr(0, end == std::string_view::npos ? input.size() : end + 1);
    input.remove_prefix(line.size());
    if (platform::http::read_head_line(line, head)) break;
  }
  for (const auto& [name, value] : head.headers) {
    if (name.find(':') != std::string::npos) fuzz::broken_promise();
    for (const char c : name)
      if (c >= 'A' && c <= 'Z') fuzz::broken_promise();
    if (!value.empty() && (value.front() == ' ' || value.front() == '\t')) fuzz::broken_promise();
  }
  const std::string range = downloads::content_range(head.headers);
  for (const char c : range)
    if (c != '\t' && (c < 0x20 || c > 0x7e)) fuzz::broken_promise();
  // The worker asked for the bytes from 1000 of a 5000-byte file.
  if (downloads::resume_range_matches(range, 1000, 5000) &&
      (!range.starts_with("bytes 1000-") || !range.ends_with("/5000")))
    fuzz::broken_promise();
  (void)charts::declares_more_than(head.headers, charts::MAX_CHART_RESPONSE_BYTES);
  return 0;
}
