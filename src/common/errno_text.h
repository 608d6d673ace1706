#pragma once

// What an errno value means, as every message of the programs words it.

#include <string>
#include <system_error>

namespace common {

inline std::string describeErrno(int errorNumber) {
    return std::error_code(errorNumber, std::generic_category()).message();
}

}  // namespace common
