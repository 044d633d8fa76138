#pragma once

#include <memory>
#include <span>
#include <vector>

namespace talmire::render {

// Packs rectangles into square pages with stb_rect_pack's skyline packer, keeping `spacing`
// free pixels between images and along each page's top and left edges. Pages are only added,
// never emptied; a caller that wants a page back makes a new packer.
class RectPacker {
public:
    struct Size {
        int w = 0;
        int h = 0;
    };
    struct Placement {
        int page = -1;  // -1 when the size can never fit a page
        int x = 0, y = 0;  // top-left of the image inside the page
        bool operator==(const Placement&) const = default;
    };

    RectPacker(int pageSize, int spacing);
    ~RectPacker();
    RectPacker(const RectPacker&) = delete;
    RectPacker& operator=(const RectPacker&) = delete;
    RectPacker(RectPacker&&) noexcept;
    RectPacker& operator=(RectPacker&&) noexcept;

    // One placement per size, in order. A span that some existing page takes whole goes there;
    // otherwise it goes into new pages. Negative sizes never fit.
    std::vector<Placement> insert(std::span<const Size> sizes);
    Placement insertOne(int w, int h);

    int pageSize() const { return side; }
    int spacing() const { return gap; }
    int pageCount() const { return static_cast<int>(pages.size()); }

private:
    struct Page;
    bool tryPage(int index, std::span<const Size> sizes, std::vector<Placement>& out);

    int side;
    int gap;
    std::vector<std::unique_ptr<Page>> pages;
};

}  // namespace talmire::render
