#include "author/commands/video_size.h"

#include <cstdlib>

#include "pc/vga/frame.h"

namespace author {
namespace {

constexpr int kSmallestSide = 64;
constexpr int kLargestSide = 7680;

struct NamedSize {
    const char* name;
    int width;
    int height;
};
// Named by their height, as video sites name them; 4:3 at that height.
constexpr NamedSize kNamedSizes[] = {
    {"1080p", 1440, 1080},
    {"1440p", 1920, 1440},
    {"2160p", 2880, 2160},
};

bool parseSide(const std::string& text, int& side) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    side = std::atoi(text.c_str());
    return true;
}

}  // namespace

bool parseVideoSize(const std::string& text, VideoSize& size, std::string& error) {
    if (text.empty()) {
        size = VideoSize{};
        return true;
    }
    for (const NamedSize& named : kNamedSizes) {
        if (text == named.name) {
            size = VideoSize{false, named.width, named.height};
            return true;
        }
    }
    const std::size_t cross = text.find('x');
    int width = 0;
    int height = 0;
    if (cross == std::string::npos || !parseSide(text.substr(0, cross), width) ||
        !parseSide(text.substr(cross + 1), height)) {
        error = "\"" + text + "\" is not 1080p, 1440p, 2160p or WIDTHxHEIGHT";
        return false;
    }
    // Even sides: H.264's 4:2:0 colour comes in 2 x 2 blocks.
    for (const int side : {width, height}) {
        if (side < kSmallestSide || side > kLargestSide || side % 2 != 0) {
            error = "\"" + text + "\": each side is an even number from " + std::to_string(kSmallestSide) + " to " +
                    std::to_string(kLargestSide);
            return false;
        }
    }
    size = VideoSize{false, width, height};
    return true;
}

std::string videoSizeFilter(const VideoSize& size, int pictureWidth) {
    if (size.native) {
        // 4:3 from W x 400: each pixel (4 / 3) / (W / 400) as wide as high,
        // 20/27 for 720 and 5/6 for 640.
        return pictureWidth == pc::vga::kEightDotFrameWidth ? "setsar=5/6" : "setsar=20/27";
    }
    // The largest 4:3 picture inside the frame, even on both sides, centred
    // on an even offset (so the colour blocks line up with it).
    int pictureHeight = size.height;
    int scaledWidth = pictureHeight * 4 / 3;
    if (scaledWidth > size.width) {
        scaledWidth = size.width;
        pictureHeight = scaledWidth * 3 / 4;
    }
    scaledWidth -= scaledWidth % 2;
    pictureHeight -= pictureHeight % 2;
    const int left = (size.width - scaledWidth) / 4 * 2;
    const int top = (size.height - pictureHeight) / 4 * 2;
    std::string filter = "scale=" + std::to_string(scaledWidth) + ":" + std::to_string(pictureHeight) + ":flags=neighbor";
    if (scaledWidth != size.width || pictureHeight != size.height) {
        filter += ",pad=" + std::to_string(size.width) + ":" + std::to_string(size.height) + ":" +
                  std::to_string(left) + ":" + std::to_string(top) + ":black";
    }
    return filter + ",setsar=1";
}

}  // namespace author
