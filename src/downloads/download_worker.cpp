#include "downloads/download_worker.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "downloads/bandwidth_window.hpp"
#include "downloads/download_cache.hpp"
#include "downloads/download_job_validation.hpp"
#include "downloads/download_queue.hpp"
#include "downloads/job_progress.hpp"
#include "downloads/resume_range.hpp"
#include "library/executable_inspection.hpp"
#include "platform/fs.hpp"
#include "platform/output_file.hpp"
#include "releases/release_client.hpp"
#include "text/hex_digest.hpp"

namespace downloads {
namespace {

namespace fs = std::filesystem;
using Store = runtime::SharedStore<runtime::Core>;
using Instant = std::chrono::steady_clock::time_point;

std::string text(std::string_view t) {
  return std::string(t);
}

// The entry's own metadata says it is a link (false when it cannot be read).
bool is_link(const fs::path& path) {
  const auto info = platform::local_file_system().entry_info(path);
  return info && info->kind == platform::EntryKind::link;
}

Result<fs::path> copy_data_folder(const Store& store) {
  auto core = TRY(store->lock());
  return core->data_folder;
}

Result<std::uint32_t> read_limit_kib(const Store& store) {
  auto core = TRY(store->lock());
  return download_settings(*core).download_limit_kib;
}

Status save_queue(const Store& store) {
  auto core = TRY(store->lock());
  return save_download_queue(core->downloads);
}

// (current − base) ÷ the connection's seconds (at least 0.1), truncated.
std::uint64_t connection_speed(std::uint64_t current, std::uint64_t base, Instant start,
                               Instant now) {
  const double seconds = std::max(std::chrono::duration<double>(now - start).count(), 0.1);
  const double speed = static_cast<double>(current - base) / seconds;
  if (!(speed > 0)) return 0;
  if (speed >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(speed);
}

// One item's run: its cache file, its connections and the read loop.
class ItemDownload {
 public:
  ItemDownload(const Store& store, const Job& job, const DownloadItem& item, std::uint64_t earlier,
               const DownloadServices& services)
      : store_(store), job_(job), item_(item), earlier_(earlier), services_(services) {}

  // The verified cache file, or the text that ended the run.
  Result<fs::path> run() {
    auto data_folder = TRY(copy_data_folder(store_));
    const fs::path folder = data_folder / DOWNLOAD_CACHE_FOLDER;
    if (!platform::local_file_system().create_folders(folder)) return fail(text(CACHE_NOT_CREATED));
    if (is_link(folder)) return fail(text(CACHE_IS_LINK));

    path_ = item_cache_path(data_folder, job_, item_);
    if (item_.asset_id == job_.asset.id) {
      TRY(take_over_older_file(download_cache_path(data_folder, job_.id)));
    }
    if (is_link(path_)) return fail(text(PARTIAL_IS_LINK));

    std::error_code ec;
    std::uint64_t existing = 0;
    if (const auto length = fs::file_size(path_, ec); !ec) existing = length;
    if (existing > item_.size) {
      if (!fs::remove(path_, ec) || ec) return fail(text(RESET_FAILED));
      existing = 0;
    }
    if (existing != item_.size) {
      TRY(fetch(existing));
    }
    TRY(verify());
    return path_;
  }

 private:
  // The older single-name partial file becomes this item's file once.
  Status take_over_older_file(const fs::path& older) {
    std::error_code ec;
    if (fs::exists(path_, ec) || !fs::exists(older, ec)) return {};
    if (is_link(older)) return {};  // not ours to move: the item starts afresh
    fs::rename(older, path_, ec);
    if (ec) return fail(text(MIGRATION_FAILED));
    return {};
  }

  Status report(std::uint64_t downloaded, std::uint64_t speed, JobStatus status) {
    return update_job_progress(store_, job_.id, downloaded, speed, status, 0, services_.clock,
                               services_.zone);
  }

  Instant now() const { return services_.clock.monotonic_now(); }

  // Connections until the body is whole. The request timeout also counts the
  // throttle's waits, so at a low limit it can end a healthy transfer: a
  // connection that delivered bytes is then followed by a new range request
  // in the same run.
  Status fetch(std::uint64_t existing) {
    TRY(report(existing + earlier_, 0, JobStatus::downloading));
    for (;;) {
      auto client = TRY(services_.build_client());
      file_.reset();
      stop_.clear();
      existing_ = existing;
      platform::http::Request request;
      request.url = item_.url;
      if (existing > 0) request.range = {{existing, std::nullopt}};
      request.body_piece_bytes = DOWNLOAD_CHUNK_BYTES;
      request.on_headers = [this](long status, const platform::http::Headers& headers) {
        return accept(status, headers);
      };
      auto response = client->send(request, [this](std::string_view piece) { return take(piece); });
      if (!stop_.empty()) return fail(stop_);
      if (!response) return fail(text(CONNECTION_FAILED));
      if (!file_ && !accept(response->status, response->headers)) return fail(stop_);
      switch (response->body_end) {
        case platform::http::BodyEnd::complete:
          if (!file_->sync()) return fail(text(DOWNLOAD_NOT_SAVED));
          file_.reset();
          if (current_ != item_.size) return fail(text(DOWNLOAD_INCOMPLETE));
          return {};
        case platform::http::BodyEnd::failed:
          if (response->timed_out && current_ > connection_base_) {
            existing = current_;
            continue;
          }
          return fail(text(DOWNLOAD_INTERRUPTED));
        case platform::http::BodyEnd::stopped:
          return fail(text(DOWNLOAD_INTERRUPTED));
      }
    }
  }

  bool end_with(std::string text) {
    stop_ = std::move(text);
    return false;
  }
  bool end_with(std::string_view t) { return end_with(text(t)); }

  // The reply's status and range, then the file opened for this connection.
  bool accept(long status, const platform::http::Headers& headers) {
    const std::string http_text = "Download server returned HTTP " + std::to_string(status) + ".";
    bool append = false;
    if (existing_ > 0 && status == 206) {
      if (!resume_range_matches(content_range(headers), existing_, item_.size))
        return end_with(INVALID_RESUME_RANGE);
      append = true;
    } else if (status == 200) {
      existing_ = 0;  // the server ignored the range: the file starts again
    } else {
      return end_with(http_text);
    }
    auto file = platform::OutputFile::open(path_, append);
    if (!file) return end_with(CACHE_NOT_WRITABLE);
    file_.emplace(std::move(*file));
    current_ = existing_;
    connection_base_ = current_;
    connection_start_ = save_start_ = now();
    window_ = BandwidthWindow{};
    window_.reopen(0, 0, connection_start_);
    return report_progress();
  }

  bool report_progress() {
    const auto speed = connection_speed(current_, connection_base_, connection_start_, now());
    if (auto reported = report(current_ + earlier_, speed, JobStatus::downloading); !reported)
      return end_with(std::move(reported.error()));
    return true;
  }

  // One read of at most DOWNLOAD_CHUNK_BYTES: size check, write, limit, save,
  // then the report before the next read.
  bool take(std::string_view piece) {
    current_ += piece.size();
    if (current_ > item_.size) return end_with(DOWNLOAD_OVERSIZE);
    if (!file_->write(piece)) return end_with(DISK_WRITE_FAILED);
    // The limit is read and, when nothing makes the worker wait or save,
    // the next report is made under one lock.
    auto reported =
        store_->with_lock([&](runtime::Core& core) { return count_piece(core, piece); });
    if (!reported) return end_with(std::move(reported.error()));
    if (*reported) return true;
    if (!wait_for_limit(piece.size())) return false;
    if (save_due()) {
      if (auto saved = save_queue(store_); !saved) return end_with(std::move(saved.error()));
      save_start_ = now();
    }
    return report_progress();
  }

  // Counts the piece against the limit and, when nothing makes the worker
  // wait or save, makes the next report; whether it reported.
  Result<bool> count_piece(runtime::Core& core, std::string_view piece) {
    window_.count(download_settings(core).download_limit_kib, piece.size(), now());
    if (window_.remaining(now()).count() > 0 || save_due()) return false;
    const auto speed = connection_speed(current_, connection_base_, connection_start_, now());
    TRY(update_job_progress_locked(core, job_.id, current_ + earlier_, speed,
                                   JobStatus::downloading, 0, services_.clock, services_.zone));
    return true;
  }

  bool save_due() const { return now() - save_start_ >= QUEUE_SAVE_INTERVAL_SECS; }

  // Sleeps of at most 100 ms until the window's bytes are within the limit,
  // reporting before each and reading the limit again after it.
  bool wait_for_limit(std::uint64_t last_read) {
    while (window_.limit_kib() != 0) {
      const auto remaining = window_.remaining(now());
      if (remaining.count() <= 0) break;
      const std::uint64_t shown = static_cast<std::uint64_t>(window_.limit_kib()) * 1024;
      if (auto reported = report(current_ + earlier_, shown, JobStatus::downloading); !reported)
        return end_with(std::move(reported.error()));
      services_.sleep(std::min<std::chrono::nanoseconds>(remaining, THROTTLE_SLEEP_MAX_MS));
      auto limit = read_limit_kib(store_);
      if (!limit) return end_with(std::move(limit.error()));
      if (*limit != window_.limit_kib()) window_.reopen(*limit, last_read, now());
    }
    return true;
  }

  Status verify() {
    TRY(report(item_.size + earlier_, 0, JobStatus::verifying));
    auto digest = TRY(library::hash_file_sha256(path_));
    // Digests are hexadecimal: a reviewed digest written in upper case names
    // the same bytes.
    if (text::same_digest(digest, item_.sha256)) return {};
    std::error_code ec;
    if (!fs::remove(path_, ec) || ec) return fail(text(INVALID_PACKAGE_NOT_REMOVED));
    return fail(text(DIGEST_MISMATCH));
  }

  const Store& store_;
  const Job& job_;
  const DownloadItem& item_;
  const std::uint64_t earlier_;
  const DownloadServices& services_;

  fs::path path_;
  std::optional<platform::OutputFile> file_;
  std::uint64_t existing_ = 0;
  std::uint64_t current_ = 0;
  std::uint64_t connection_base_ = 0;
  Instant connection_start_{};
  Instant save_start_{};
  BandwidthWindow window_;
  std::string stop_;  // the text that ended the run inside a callback
};

}  // namespace

DownloadServices production_download_services() {
  return DownloadServices{
      .clock = platform::system_clock(),
      .zone = platform::local_time_zone(),
      .sleep = [](std::chrono::nanoseconds d) { std::this_thread::sleep_for(d); },
      .build_client = [] { return releases::build_release_client(releases::ReleaseUse::download); },
      .install = installation_step(),
  };
}

Status run_download_job(const Store& store, const Job& job, const DownloadServices& services) {
  TRY(validate_download_job(job));
  auto data_folder = TRY(copy_data_folder(store));
  std::uint64_t earlier = 0;
  std::vector<fs::path> verified;
  for (const auto& item : download_items(job)) {
    auto file = TRY(ItemDownload(store, job, item, earlier, services).run());
    verified.push_back(std::move(file));
    earlier += item.size;
  }
  return services.install(store, job, data_folder, verified,
                          catalogue::download_total_bytes(job.asset));
}

}  // namespace downloads
