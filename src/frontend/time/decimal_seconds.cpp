/*
 * Reads times written as decimal seconds into whole nanoseconds, optionally counted from a wait.
 * parseEventTime takes off the prefix and leaves the number to parseSeconds, which checks the
 * form, then the number of places, then the limit. Both write timeNs only on success and reason
 * only on failure, while fromWait is set either way and may be true after a failure.
 */
#include "frontend/time/decimal_seconds.h"

namespace frontend {
namespace {

// The latest time that may be named: one day of emulated time.
constexpr uint64_t kMaxSeconds = 86400;
// The ninth place is one nanosecond, so no accepted fraction needs rounding.
constexpr size_t kMaxDecimalPlaces = 9;
constexpr uint64_t kNsPerSecond = 1'000'000'000;

constexpr std::string_view kWait = "wait";

// Looks at the prefix alone, so "WAIT+2" and "waiting" both match; the caller judges what follows.
bool startsWithWait(std::string_view text) {
    if (text.size() < kWait.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kWait.size(); ++i) {
        const char lower = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (lower != kWait[i]) {
            return false;
        }
    }
    return true;
}

bool isAllDigits(std::string_view text) {
    for (const char character : text) {
        if (character < '0' || character > '9') {
            return false;
        }
    }
    // Empty text is refused, which is why both ".5" and "5." fail in parseSeconds.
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
    // The split is at the first point, so a second one, as in "1.2.3", lands in the fraction and
    // fails here, as do signs and exponents.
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
        // The value was at most 86400 before this digit, so it never exceeds 864009.
        if (wholeSeconds > kMaxSeconds) {
            reason = aboveLimit;
            return false;
        }
    }
    uint64_t fractionNs = 0;
    // Always runs nine places, filling missing ones with zeros: "1.5" gives 500000000 and "1.05"
    // gives 50000000.
    for (size_t place = 0; place < kMaxDecimalPlaces; ++place) {
        const uint64_t digit =
            place < fractionDigits.size() ? static_cast<uint64_t>(fractionDigits[place] - '0') : 0;
        fractionNs = fractionNs * 10 + digit;
    }
    // The loop above checks whole seconds only. "86400" and "86400.0" pass, "86400.000000001" does
    // not.
    if (wholeSeconds == kMaxSeconds && fractionNs != 0) {
        reason = aboveLimit;
        return false;
    }
    timeNs = wholeSeconds * kNsPerSecond + fractionNs;
    return true;
}

bool parseEventTime(std::string_view text, BareWait bareWait, bool& fromWait, uint64_t& timeNs, std::string& reason) {
    fromWait = false;
    if (startsWithWait(text)) {
        std::string_view rest = text.substr(kWait.size());
        if (!rest.empty() && rest.front() == '+') {
            // Set before the number is parsed; "wait+" with nothing after it then fails as a
            // missing time.
            fromWait = true;
            rest.remove_prefix(1);
            return parseSeconds(rest, timeNs, reason);
        }
        // When a bare wait is refused, the text falls through to parseSeconds, which rejects it as
        // not a decimal number.
        if (bareWait == BareWait::Allowed) {
            if (!rest.empty()) {
                reason = "a time after \"wait\" is written wait+SECONDS";
                return false;
            }
            fromWait = true;
            timeNs = 0;
            return true;
        }
    }
    return parseSeconds(text, timeNs, reason);
}

}  // namespace frontend
