#pragma once

// render --size: the video's frame. By default the frame is the picture's
// own pixels (720 x 400, or 640 x 400 for 8-dot cells) with a sample aspect
// ratio that shows it at 4:3, as the monitor did. Video sites and some
// players ignore that ratio, so a named size has square pixels instead:
// 1080p is 1440 x 1080, 1440p 1920 x 1440, 2160p 2880 x 2160 (the 4:3
// picture as tall as the frame), and WxH is a frame of that size with the
// largest 4:3 picture that fits, centred on black. Each dot is scaled by
// nearest neighbour, so edges stay sharp: a whole number of pixels a dot
// where the size allows (720 to 1440 is 2 each), lines of 2 or 3 where it
// does not (400 to 1080).

#include <string>

namespace author {

struct VideoSize {
    bool native = true;  // the picture's own pixels, at 4:3 through the sample aspect ratio
    int width = 0;       // otherwise the frame, in square pixels
    int height = 0;
};

// "1080p", "1440p", "2160p" or "WxH" (each even, 64 to 7680); empty is the
// default, native size.
bool parseVideoSize(const std::string& text, VideoSize& size, std::string& error);

// ffmpeg's filter from a picture of `pictureWidth` x 400 to the size's frame.
std::string videoSizeFilter(const VideoSize& size, int pictureWidth);

}  // namespace author
