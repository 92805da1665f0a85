// What the smoke test needs of the X server beyond xdotool, under a bare Xvfb without a window
// manager:
//   x11-window close ID        asks the window to close the way a window manager does when the
//                              user presses its close box (a WM_DELETE_WINDOW message);
//   x11-window above TOP BELOW succeeds when window TOP is stacked above window BELOW.
// Window ids are decimal (as xdotool prints them) or hexadecimal with 0x.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool parseWindow(const char* text, Window& window)
{
    char* end = nullptr;
    window = std::strtoul(text, &end, 0);
    if (end == text || *end != '\0' || window == 0) {
        std::fprintf(stderr, "Not a window id: %s\n", text);
        return false;
    }
    return true;
}

int closeWindow(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return sent != 0 ? 0 : 1;
}

// Top-level windows are children of the root; XQueryTree lists them from bottom to top.
int isAbove(Display* display, Window top, Window below)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return 2;
    int topIndex = -1;
    int belowIndex = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == top)
            topIndex = static_cast<int>(i);
        if (children[i] == below)
            belowIndex = static_cast<int>(i);
    }
    if (children != nullptr)
        XFree(children);
    if (topIndex < 0 || belowIndex < 0) {
        std::fprintf(stderr, "Window not found among the top-level windows\n");
        return 2;
    }
    return topIndex > belowIndex ? 0 : 1;
}

int usage()
{
    std::fprintf(stderr, "Usage: x11-window close ID | x11-window above TOP BELOW\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3)
        return usage();
    const bool close = std::strcmp(argv[1], "close") == 0 && argc == 3;
    const bool above = std::strcmp(argv[1], "above") == 0 && argc == 4;
    if (!close && !above)
        return usage();

    Window first = 0;
    Window second = 0;
    if (!parseWindow(argv[2], first) || (above && !parseWindow(argv[3], second)))
        return 2;

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "Cannot open the display\n");
        return 2;
    }
    const int result = close ? closeWindow(display, first) : isAbove(display, first, second);
    XCloseDisplay(display);
    return result;
}
