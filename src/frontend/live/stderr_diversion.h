#pragma once

// Standard error turned away while libraries may write to it: the sound
// libraries under SDL (ALSA's configuration errors, say) print to it when
// a device cannot be opened, the display libraries when SDL looks for a
// display that is not there, and in the terminal front end anything printed
// to the terminal would be drawn over the screen.

#include <cstdio>

namespace frontend {

class StandardErrorDiversion {
public:
    enum class Keep {
        Nothing,  // everything written meanwhile is dropped
        OurLines  // lines that start with "textshow" are written once it ends
    };
    // Diverts file descriptor 2 until destroyed.
    explicit StandardErrorDiversion(Keep keep);
    ~StandardErrorDiversion();
    StandardErrorDiversion(const StandardErrorDiversion&) = delete;
    StandardErrorDiversion& operator=(const StandardErrorDiversion&) = delete;

private:
    Keep keep_;
    int savedDescriptor_ = -1;
    std::FILE* held_ = nullptr;  // what was written meanwhile (OurLines)
};

}  // namespace frontend
