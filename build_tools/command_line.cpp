/*
 * Sorts a tool's arguments into valued options, flags and positional arguments, and prints the
 * tools' messages on stderr. A main passes argumentsOf's result and its own syntax to
 * parseCommandLine, then queries the CommandLine. The report functions return the exit status, so
 * main can return their result directly.
 */
#include "command_line.h"

#include <stdio.h>

#include <algorithm>

namespace assets {

// An absent option gives nullopt, which keeps it distinct from one given with an empty value.
std::optional<std::string> CommandLine::value(std::string_view option) const {
    const auto found = values.find(option);
    if (found == values.end()) {
        return std::nullopt;
    }
    return found->second;
}

// The result is reset first, so nothing from an earlier parse survives; after a failure it holds
// the arguments accepted up to that point.
bool parseCommandLine(std::span<const char* const> arguments, const CommandLineSyntax& syntax, CommandLine& commandLine,
                      std::string& error) {
    commandLine = CommandLine{};
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone "-" counts as positional, but anything longer that starts with a dash must be a
        // known option, even "-5".
        if (!argument.starts_with('-') || argument == "-") {
            commandLine.positional.emplace_back(argument);
            continue;
        }
        if (std::ranges::find(syntax.flagOptions, argument) != syntax.flagOptions.end()) {
            if (!commandLine.flags.emplace(argument).second) {
                error = "option " + std::string(argument) + " is given twice";
                return false;
            }
            continue;
        }
        if (std::ranges::find(syntax.valueOptions, argument) == syntax.valueOptions.end()) {
            error = "unknown option " + std::string(argument);
            return false;
        }
        if (i + 1 == arguments.size()) {
            error = "option " + std::string(argument) + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like: "-o --const" gives -o
        // the value "--const". emplace does not replace an existing entry, which is how a repeated
        // option is noticed.
        if (!commandLine.values.emplace(argument, arguments[++i]).second) {
            error = "option " + std::string(argument) + " is given twice";
            return false;
        }
    }
    return true;
}

std::span<const char* const> argumentsOf(int argc, char** argv) {
    // Without this guard, an argc of 0 would make the size below wrap to a huge number.
    if (argc < 1) {
        return {};
    }
    return {argv + 1, static_cast<size_t>(argc - 1)};
}

int reportUsageError(std::string_view tool, std::string_view usage, std::string_view message) {
    if (!message.empty()) {
        // A string_view need not end in a null byte, so the length is passed as the precision,
        // which printf expects as an int.
        fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tool.size()), tool.data(), static_cast<int>(message.size()),
                message.data());
    }
    fprintf(stderr, "usage: %.*s\n", static_cast<int>(usage.size()), usage.data());
    return 2;
}

int reportFailure(std::string_view tool, std::string_view message) {
    fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tool.size()), tool.data(), static_cast<int>(message.size()),
            message.data());
    return 1;
}

void reportNote(std::string_view tool, std::string_view message) {
    fprintf(stderr, "%.*s: note: %.*s\n", static_cast<int>(tool.size()), tool.data(), static_cast<int>(message.size()),
            message.data());
}

}  // namespace assets
