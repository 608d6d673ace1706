#include "frontend/time/decimal_seconds.h"

namespace frontend {
namespace {

// The latest time that may be named: one day of emulated time.
constexpr uint64_t kMaxSeconds = 86400;
constexpr size_t kMaxDecimalPlaces = 9;
constexpr uint64_t kNsPerSecond = 1'000'000'000;

bool isAllDigits(std::string_view text) {
    for (const char character : text) {
        if (character < '0' || character > '9') {
            return false;
        }
    }
    return !text.empty();
}

}  // namespace

// Works on the digits rather than through floating point, so the
// conversion is exact.
bool parseSeconds(std::string_view text, uint64_t& timeNs, std::string& reason) {
    if (text.empty()) {
        reason = "missing time";
        return false;
    }
    if (text.front() == '-') {
        reason = "negative time";
        return false;
    }
    const size_t point = text.find('.');
    const std::string_view wholeDigits = text.substr(0, point);
    const std::string_view fractionDigits =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (!isAllDigits(wholeDigits) || (point != std::string_view::npos && !isAllDigits(fractionDigits))) {
        reason = "time is not a decimal number of seconds";
        return false;
    }
    if (fractionDigits.size() > kMaxDecimalPlaces) {
        reason = "time has more than 9 decimal places";
        return false;
    }

    const std::string aboveLimit =
        std::string("time is above ") + std::to_string(kMaxSeconds) + " seconds";
    uint64_t wholeSeconds = 0;
    for (const char digit : wholeDigits) {
        // Stopping as soon as the limit is passed keeps any digit string,
        // however long, from overflowing.
        wholeSeconds = wholeSeconds * 10 + static_cast<uint64_t>(digit - '0');
        if (wholeSeconds > kMaxSeconds) {
            reason = aboveLimit;
            return false;
        }
    }
    uint64_t fractionNs = 0;
    for (size_t place = 0; place < kMaxDecimalPlaces; ++place) {
        const uint64_t digit =
            place < fractionDigits.size() ? static_cast<uint64_t>(fractionDigits[place] - '0') : 0;
        fractionNs = fractionNs * 10 + digit;
    }
    if (wholeSeconds == kMaxSeconds && fractionNs != 0) {
        reason = aboveLimit;
        return false;
    }
    timeNs = wholeSeconds * kNsPerSecond + fractionNs;
    return true;
}

}  // namespace frontend
