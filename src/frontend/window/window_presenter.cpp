/*
 * Puts frames in the window in one of two ways, chosen once by makeWindowPresenter: an accelerated
 * SDL renderer is tried first where the kind and the host allow it, and the window's own surface
 * is the fallback for Automatic. GpuPresenter copies a frame into a texture and draws the whole
 * output from it; SurfacePresenter compares a frame with its copy of the previous one and scales
 * just the rows that differ. Both hold on to the last frame, so redraw needs no pixels from the
 * caller. The window is borrowed and has to outlive the presenter.
 */
#include "frontend/window/window_presenter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "frontend/window/picture_rect.h"
#include "frontend/window/picture_scaler.h"
#include "pc/vga/frame.h"

namespace frontend {

namespace {

using pc::vga::kFrameHeight;
using pc::vga::kFrameWidth;

// Bytes from one stored line to the next, 720 x 4 = 2880, even when a 640-dot frame uses just the
// first 2560 of them.
constexpr int kFramePitchBytes = kFrameWidth * static_cast<int>(sizeof(uint32_t));

// The accelerated path: the frame is a streaming texture, scaled by SDL.
class GpuPresenter : public WindowPresenter {
public:
    // Takes ownership of the renderer and the texture. The texture has to be kFrameWidth wide,
    // since textureWidth_ starts at that value.
    GpuPresenter(SDL_Renderer* renderer, SDL_Texture* texture, bool integerScale, bool keepPicture)
        : renderer_(renderer), texture_(texture), integerScale_(integerScale), keepPicture_(keepPicture) {}
    ~GpuPresenter() override {
        // The texture goes first: destroying a renderer frees its textures too, which would leave
        // texture_ dangling.
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    void show(const uint32_t* pixels, int width, bool /*full*/) override {
        if (width != textureWidth_) {
            resizeTexture(width);
        }
        // The frame's shown dots only; its lines lie kFrameWidth apart.
        const SDL_Rect shown{0, 0, std::min(width, textureWidth_), kFrameHeight};
        // If a wider texture could not be made, the rectangle stays inside the old one: a 720-dot
        // frame over a 640-dot texture uploads its first 640 dots.
        SDL_UpdateTexture(texture_, &shown, pixels, kFramePitchBytes);
        redraw();
    }

    // The texture keeps the frame.
    void redraw() override {
        int width = 0;
        int height = 0;
        // The output size is asked for at each draw, in pixels: on a high-DPI display it can
        // exceed the window's nominal size, and a resize needs no other handling here.
        SDL_GetRendererOutputSize(renderer_, &width, &height);
        const PictureRect picture = pictureRectIn(width, height, textureWidth_, integerScale_);
        const SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // The clear paints the bars around the picture, and it is needed each time because the
        // back buffer's contents are undefined after a present.
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
        if (keepPicture_) {
            // Read back before the present, while the drawing is defined.
            picture_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, picture_.data(),
                                 width * static_cast<int>(sizeof(uint32_t)));
            pictureWidth_ = width;
            pictureHeight_ = height;
        }
        SDL_RenderPresent(renderer_);
    }

    std::string name() const override {
        SDL_RendererInfo info{};
        return SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "accelerated";
    }

private:
    // A texture exactly as wide as the frame: smoothing near the picture's
    // right edge would otherwise mix in the border stored past a narrower
    // frame. Without a new one, the old texture stays.
    void resizeTexture(int width) {
        // Made before the old texture is destroyed, so a failure leaves something to draw with.
        // textureWidth_ then keeps its old value, and the next frame of this width tries again.
        SDL_Texture* texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, kFrameHeight);
        if (texture == nullptr) {
            return;
        }
        // The scale mode belongs to the texture, not the renderer, so a new texture has to be
        // given it again.
        SDL_SetTextureScaleMode(texture, integerScale_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        SDL_DestroyTexture(texture_);
        texture_ = texture;
        textureWidth_ = width;
    }

    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    bool integerScale_;
    bool keepPicture_;
    int textureWidth_ = kFrameWidth;
};

// The CPU path: frames scaled into the window's surface, changed rows only.
class SurfacePresenter : public WindowPresenter {
public:
    SurfacePresenter(SDL_Window* window, bool integerScale, bool keepPicture)
        : window_(window), integerScale_(integerScale), keepPicture_(keepPicture),
          shown_(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, 0) {}

    void show(const uint32_t* pixels, int width, bool full) override {
        // SDL owns this surface and replaces it when the window is resized, so the pointer is
        // fetched anew for each frame and not kept.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr) {
            return;
        }
        // The first frame also comes through here, as the stored surface size starts at -1. A new
        // geometry can leave parts of the old picture outside the new rectangle, so the surface is
        // blacked out and all rows are then drawn again.
        if (full || surface->w != surfaceWidth_ || surface->h != surfaceHeight_ || width != shownWidth_) {
            surfaceWidth_ = surface->w;
            surfaceHeight_ = surface->h;
            shownWidth_ = width;
            scaler_.setGeometry(pictureRectIn(surfaceWidth_, surfaceHeight_, shownWidth_, integerScale_),
                                shownWidth_, !integerScale_);
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            full = true;
        }
        std::vector<RowSpan> changed;
        if (full) {
            changed.push_back({0, kFrameHeight});
        } else {
            // Has to run while shown_ still holds the previous frame; after the copy below, no row
            // would differ.
            changed = changedRows(pixels);
        }
        std::memcpy(shown_.data(), pixels, shown_.size() * sizeof(uint32_t));

        const PictureRect& picture = scaler_.picture();
        std::vector<SDL_Rect> updates;
        for (const RowSpan& span : changed) {
            const RowSpan rows = scaler_.pictureRowsOf(span);
            if (rows.empty()) {
                continue;
            }
            const int count = rows.end - rows.first;
            // One buffer serves all spans and frames, so its memory is reused. It is packed, with
            // picture.width words to a row, unlike the surface.
            band_.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(count));
            scaler_.scaleRows(pixels, rows, band_.data(), picture.width);
            // Rows count from the picture's top, and the surface's pitch is in bytes. With the
            // picture at x 80, y 0, a pitch of 5120 and 4 bytes a pixel, row 100 starts at 100 x
            // 5120 + 80 x 4 = 512,320.
            auto* target = static_cast<uint8_t*>(surface->pixels) +
                           static_cast<std::ptrdiff_t>(picture.y + rows.first) * surface->pitch +
                           static_cast<std::ptrdiff_t>(picture.x) * surface->format->BytesPerPixel;
            SDL_ConvertPixels(picture.width, count, SDL_PIXELFORMAT_RGBA32, band_.data(),
                              picture.width * static_cast<int>(sizeof(uint32_t)), surface->format->format, target,
                              surface->pitch);
            updates.push_back({picture.x, picture.y + rows.first, picture.width, count});
        }
        if (full) {
            // The bars were cleared as well, so the whole window is sent in place of the picture's
            // rows.
            updates.assign(1, SDL_Rect{0, 0, surfaceWidth_, surfaceHeight_});
        }
        if (!updates.empty()) {
            SDL_UpdateWindowSurfaceRects(window_, updates.data(), static_cast<int>(updates.size()));
        }
        if (keepPicture_) {
            picture_.assign(static_cast<std::size_t>(surfaceWidth_) * static_cast<std::size_t>(surfaceHeight_), 0);
            SDL_ConvertPixels(surfaceWidth_, surfaceHeight_, surface->format->format, surface->pixels, surface->pitch,
                              SDL_PIXELFORMAT_RGBA32, picture_.data(), surfaceWidth_ * static_cast<int>(sizeof(uint32_t)));
            pictureWidth_ = surfaceWidth_;
            pictureHeight_ = surfaceHeight_;
        }
    }

    // Passing full matters: shown_ compared with itself has no changed rows, and nothing would be
    // drawn.
    void redraw() override { show(shown_.data(), shownWidth_, true); }

    std::string name() const override { return "software, changed rows"; }

private:
    // Runs of source rows that differ from the frame shown before; runs a
    // few rows apart are drawn as one.
    std::vector<RowSpan> changedRows(const uint32_t* pixels) const {
        // Span ends are exclusive. After a change in row 10 (end 11), one in row 15 is 4 away and
        // extends the span to 10-16, redrawing rows 11-14 needlessly; one in row 16 is 5 away and
        // starts a new span.
        constexpr int kJoinGap = 4;
        std::vector<RowSpan> spans;
        for (int row = 0; row < kFrameHeight; ++row) {
            const std::size_t offset = static_cast<std::size_t>(row) * kFrameWidth;
            // Compares just the dots shown, so a change in the border stored past a 640-dot frame
            // causes no drawing.
            if (std::memcmp(pixels + offset, shown_.data() + offset,
                            static_cast<std::size_t>(shownWidth_) * sizeof(uint32_t)) == 0) {
                continue;
            }
            if (!spans.empty() && row - spans.back().end <= kJoinGap) {
                spans.back().end = row + 1;
            } else {
                spans.push_back({row, row + 1});
            }
        }
        return spans;
    }

    SDL_Window* window_;
    bool integerScale_;
    bool keepPicture_;
    PictureScaler scaler_;
    std::vector<uint32_t> shown_;
    std::vector<uint32_t> band_;
    int surfaceWidth_ = -1;
    int surfaceHeight_ = -1;
    int shownWidth_ = kFrameWidth;
};

// Whether the renderer's OpenGL draws on the CPU (Mesa's llvmpipe and
// softpipe, and the like): then the CPU path, which draws only what changed,
// costs far less.
bool drawsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // A renderer that cannot describe itself counts as software, which sends Automatic to the
    // surface path.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        return true;
    }
    // The prefix also matches SDL's "opengles2" and the like. Other backends have no OpenGL name
    // to ask for and are taken as hardware.
    if (std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up through SDL, so the program need not link to OpenGL. glGetString answers only with
    // a context current, so this is asked while the renderer exists.
    auto* getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto* name = getString != nullptr ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (name == nullptr) {
        return false;
    }
    // A substring search, because drivers put further details around the name.
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (std::strstr(name, software) != nullptr) {
            return true;
        }
    }
    return false;
}

// Whether the host has a graphics device an accelerated OpenGL could use
// (a DRM node, or NVIDIA's own device). Without one, trying a renderer only
// loads a software rasteriser: tens of megabytes, to be put aside again.
bool hostHasGraphicsDevice() {
#if defined(__linux__)
    std::error_code error;
    if (std::filesystem::exists("/dev/nvidia0", error)) {
        return true;
    }
    // With an error code, a missing directory gives an end iterator instead of an exception, and
    // the loop body does not run.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().starts_with("renderD") ||
            entry.path().filename().string().starts_with("card")) {
            return true;
        }
    }
    return false;
#else
    return true;
#endif
}

}  // namespace

std::unique_ptr<WindowPresenter> makeWindowPresenter(SDL_Window* window, PresenterKind kind, bool integerScale,
                                                     bool keepPicture, std::string& error) {
    // An explicit Gpu skips both the device check here and the software check below, so it accepts
    // a software OpenGL too.
    if (kind == PresenterKind::Gpu || (kind == PresenterKind::Automatic && hostHasGraphicsDevice())) {
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                                            SDL_TEXTUREACCESS_STREAMING, kFrameWidth, kFrameHeight)
                                        : nullptr;
        if (texture != nullptr && (kind == PresenterKind::Gpu || !drawsInSoftware(renderer))) {
            SDL_SetTextureScaleMode(texture, integerScale ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            return std::make_unique<GpuPresenter>(renderer, texture, integerScale, keepPicture);
        }
        if (kind == PresenterKind::Gpu) {
            // The error text is taken before the clean-up, whose SDL calls could replace it.
            error = std::string("no accelerated renderer: ") + SDL_GetError();
            if (renderer) SDL_DestroyRenderer(renderer);
            return nullptr;
        }
        // Automatic goes on to the surface path, and SDL does not allow a window's surface to be
        // used together with a renderer, so the renderer has to be gone first.
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
    }
    // The window's own surface, not one SDL would draw through a renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Fetched here just to find a failure now, while it can still be reported; show fetches it
    // again.
    if (SDL_GetWindowSurface(window) == nullptr) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SurfacePresenter>(window, integerScale, keepPicture);
}

}  // namespace frontend
