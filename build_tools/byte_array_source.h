#pragma once

// Writing a file's bytes as C++ source that defines an array holding them,
// so the build can link an asset into a program.

#include <stdint.h>

#include <span>
#include <string>

namespace build_tools {

enum class ArrayConstness { Mutable, Const };

struct ByteArraySourceOptions {
    std::string symbol{};         // The array's name, a C++ identifier.
    std::string nameSpace{};      // Where it is defined, as in "pc::bios".
    std::string section{};        // When not empty, the linker section to put it in.
    std::string includeHeader{};  // When not empty, the header declaring it, included first.
    std::string inputName{};      // Named in the opening comment.
    ArrayConstness constness = ArrayConstness::Mutable;
};

// Fills `source` with a definition of `bytes`, sixteen to a line. A section
// comes with gnu::used, so the array is kept even where nothing in its own
// object file refers to it, and 16-byte alignment. Fails with `error` on an
// empty input (C++ has no empty arrays) or a name that is not valid C++.
bool formatByteArraySource(std::span<const uint8_t> bytes, const ByteArraySourceOptions& options, std::string& source,
                           std::string& error);

}  // namespace build_tools
