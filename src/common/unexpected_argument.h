#pragma once

// The argument a command line refused (CLI11 says only "The following
// arguments were not expected: none --dispaly"), found again among the
// arguments so that the message can name it, and the option a mistyped one
// most likely meant. Header-only: both programs read their command lines
// with CLI11, a header-only library.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "common/nearest_name.h"

namespace common {

struct UnexpectedArgument {
    std::string text;                    // as given, without an "=VALUE"
    bool isOption = false;               // it starts with a dash
    std::optional<std::string> meant;    // for an option: the nearest one the command takes
};

// Every long option `command` takes, with its dashes.
inline std::vector<std::string> longOptionsOf(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        for (const std::string& name : option->get_lnames()) {
            names.push_back("--" + name);
        }
    }
    return names;
}

// The first of `arguments` that `command` does not take: an option it does
// not know, else (when `positionalsTaken` is false) a word that is not an
// option's value.
inline std::optional<UnexpectedArgument> firstUnexpectedArgument(const CLI::App& command,
                                                                  const std::vector<std::string>& arguments,
                                                                  bool positionalsTaken) {
    std::optional<UnexpectedArgument> word;
    bool valueExpected = false;
    for (const std::string& argument : arguments) {
        if (argument == "--") {
            break;
        }
        if (valueExpected) {
            valueExpected = false;
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-') {
            const std::string name = argument.substr(0, argument.find('='));
            const CLI::Option* option = command.get_option_no_throw(name);
            if (option == nullptr) {
                const bool shortOption = name.size() == 2;
                return UnexpectedArgument{name, true,
                                          shortOption ? std::nullopt : nearestName(name, longOptionsOf(command))};
            }
            valueExpected = option->get_type_size() > 0 && name.size() == argument.size();
        } else if (!positionalsTaken && !word) {
            word = UnexpectedArgument{argument, false, std::nullopt};
        }
    }
    return word;
}

// "unknown option --dispaly (did you mean --display?)"
inline std::string describeUnknownOption(const UnexpectedArgument& argument) {
    return "unknown option " + argument.text + (argument.meant ? " (did you mean " + *argument.meant + "?)" : "");
}

}  // namespace common
