/*
 * Times how long the world has stayed ready and, after kReadyMs of unbroken readiness, writes one
 * PNG of the frame and asks the App to quit. The pixels are read back from the renderer, encoded
 * into memory with stb_image_write, then written to disk in one piece.
 */
#include "app/ScreenshotHook.h"

#include <stb_image_write.h>

#include <cstdio>
#include <memory>

#include "app/App.h"
#include "core/Log.h"
#include "render/Renderer.h"

namespace talmire::app {

void ScreenshotHook::operator()(App& app, render::Renderer& renderer, bool ready) {
    // done is set before the write, so a failed write still ends the hook and the quit request
    // still follows.
    if (done) return;
    if (!ready) {
        // Any not-ready call restarts the wait from zero.
        readySince = -1;
        return;
    }
    const std::int64_t now = clock->now();
    if (readySince < 0) readySince = now;
    // Example: ready from 10000 ms on, the write happens on the first call at or after 14000 ms.
    if (now - readySince < kReadyMs) return;
    done = true;
    auto written = writeScreenshotPng(renderer, path);
    if (written)
        core::log(core::kInfo, "screenshot: " + written->string());
    else
        core::log(core::kError, "screenshot: " + written.error());
    app.quitRequested = true;
}

std::expected<std::filesystem::path, std::string> writeScreenshotPng(render::Renderer& renderer,
                                                                     const std::filesystem::path& path) {
    const render::PixelSize size = renderer.logicalSize();
    auto image = renderer.readPixels(0, 0, size.w, size.h);
    if (!image) return std::unexpected(image.error());

    if (path.has_parent_path()) {
        std::error_code ignored;  // a folder that cannot be made shows up when the file is opened
        std::filesystem::create_directories(path.parent_path(), ignored);
    }

    std::string png;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    // Encodes four channels with tightly packed rows of width * 4 bytes; the callback appends each
    // encoded chunk to png.
    stbi_write_png_to_func(append, &png, image->width, image->height, 4, image->pixels.data(), image->width * 4);

    const std::string failure = "could not write " + path.string();
    // An empty buffer means the encoder produced nothing.
    if (png.empty()) return std::unexpected(failure);
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return std::unexpected(failure);
    const bool written = std::fwrite(png.data(), 1, png.size(), file.get()) == png.size();
    // release() hands the handle to an explicit fclose so its result can be checked, and the
    // unique_ptr does not close it a second time.
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) return std::unexpected(failure);
    return path;
}

}  // namespace talmire::app
