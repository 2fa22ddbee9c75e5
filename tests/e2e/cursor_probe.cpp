// Prints the pointer image the X server is showing, so a test can tell one pointer shape from
// another: "<width>x<height> hot <x>,<y> <fnv-1a hash of the pixels>".
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("cursor_probe: cannot open the display\n", stderr);
        return 2;
    }
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
        std::fputs("cursor_probe: no XFIXES extension\n", stderr);
        XCloseDisplay(display);
        return 2;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        std::fputs("cursor_probe: no cursor image\n", stderr);
        XCloseDisplay(display);
        return 2;
    }
    std::uint64_t hash = 14695981039346656037ULL;
    const std::size_t count = static_cast<std::size_t>(image->width) * image->height;
    for (std::size_t i = 0; i < count; ++i) {
        // Xlib hands each 32-bit ARGB pixel over in an unsigned long.
        const auto argb = static_cast<std::uint32_t>(image->pixels[i]);
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (argb >> shift) & 0xffU;
            hash *= 1099511628211ULL;
        }
    }
    std::printf("%dx%d hot %d,%d %016llx\n", image->width, image->height, image->xhot, image->yhot,
                static_cast<unsigned long long>(hash));
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
