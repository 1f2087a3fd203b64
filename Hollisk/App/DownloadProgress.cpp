#include "App/DownloadProgress.h"

#include "Core/DisplaySize.h"
#include "Core/Files.h"

#include <charconv>
#include <cmath>

namespace hollisk {

namespace {

std::optional<std::pair<std::uintmax_t, std::uintmax_t>>
readProgress(const std::filesystem::path& downloads, std::filesystem::file_time_type since) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(downloads, error)) {
        if (entry.path().extension() != ".progress") continue;
        std::error_code unreadable;
        const auto written = entry.last_write_time(unreadable);
        if (unreadable || written < since) continue;
        std::string text;
        try {
            text = readFile(entry.path(), 256);
        } catch (const std::exception&) {
            continue;
        }
        std::uintmax_t received = 0, total = 0;
        const char* end = text.data() + text.size();
        auto [middle, first] = std::from_chars(text.data(), end, received);
        if (first != std::errc() || middle == end || *middle != ' ') continue;
        auto [last, second] = std::from_chars(middle + 1, end, total);
        if (second != std::errc()) continue;
        return std::pair(received, total);
    }
    return std::nullopt;
}

} // namespace

void DownloadProgress::observe(const std::filesystem::path& downloads, Clock::time_point now,
                               std::filesystem::file_time_type since) {
    const auto progress = readProgress(downloads, since);
    if (!progress) return reset();
    // A download that starts again (a retry, the next file) starts a new rate.
    if (!received_ || progress->first < *received_ || progress->second != total_)
        first_ = std::pair(now, progress->first);
    received_ = progress->first;
    total_ = progress->second;
    now_ = now;
}

std::optional<double> DownloadProgress::fraction() const {
    if (!received_ || total_ == 0) return std::nullopt;
    return std::min(1.0, static_cast<double>(*received_) / static_cast<double>(total_));
}

QString amountText(std::uintmax_t received, std::uintmax_t total, double seconds,
                   std::uintmax_t gained) {
    // Before the first bytes and the size, nothing is known: "0 bytes" would say otherwise.
    if (received == 0 && total == 0) return {};
    auto text = QString::fromStdString(displaySize(received));
    if (total == 0) return text;
    text += QStringLiteral(" of ") + QString::fromStdString(displaySize(total));
    if (seconds < 2 || gained == 0 || received >= total) return text;
    const double left =
        static_cast<double>(total - received) / (static_cast<double>(gained) / seconds);
    if (left < 60) return text + QStringLiteral(", less than a minute left");
    return text + QStringLiteral(", about %1 min left").arg(std::lround(left / 60));
}

QString DownloadProgress::text() const {
    if (!received_) return {};
    return amountText(*received_, total_,
                      std::chrono::duration<double>(now_ - first_->first).count(),
                      *received_ - first_->second);
}

} // namespace hollisk
