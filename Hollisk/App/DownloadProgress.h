#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace hollisk {

// How far a setup download is, from the progress file a command keeps beside it
// ("<bytes received> <bytes in all, 0 until known>"): the fraction, and "30.2 MB of 87.0 MB,
// about 2 min left" once the rate is known.
// "30.2 MB of 87.0 MB, about 2 min left": the amount, the total once known, and the time left
// once `gained` bytes arrived during `seconds` (at least 2) of the transfer.
QString amountText(std::uintmax_t received, std::uintmax_t total, double seconds,
                   std::uintmax_t gained);

class DownloadProgress {
  public:
    using Clock = std::chrono::steady_clock;

    // Reads the progress file of a download in `downloads` (none there: no progress). Files
    // last written before `since` are left: a command killed earlier left them, and only the
    // running command's progress is shown.
    void observe(const std::filesystem::path& downloads, Clock::time_point now,
                 std::filesystem::file_time_type since = std::filesystem::file_time_type::min());
    void reset() { *this = DownloadProgress(); }

    std::optional<double> fraction() const;
    QString text() const;

  private:
    std::optional<std::uintmax_t> received_;
    std::uintmax_t total_ = 0;
    std::optional<std::pair<Clock::time_point, std::uintmax_t>> first_; // the rate's start
    Clock::time_point now_{};
};

} // namespace hollisk
