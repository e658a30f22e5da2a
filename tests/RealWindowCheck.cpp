// Starts the built tarnwort on the X display, checks its window's title and class, saves a
// screenshot, closes the window as a window manager would and requires exit code 0.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const char* const kTitle = "Verschlüsselungstool Rev 1.6";

std::optional<std::string> utf8Property(Display* d, Window w, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(d, name, False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    if (XGetWindowProperty(d, w, property, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) != Success ||
        data == nullptr) {
        return std::nullopt;
    }
    std::string value(reinterpret_cast<char*>(data), count);
    XFree(data);
    return value;
}

bool hasClass(Display* d, Window w, const char* wanted) {
    XClassHint hint{};
    if (XGetClassHint(d, w, &hint) == 0) {
        return false;
    }
    const bool found = (hint.res_name != nullptr && std::strcmp(hint.res_name, wanted) == 0) ||
                       (hint.res_class != nullptr && std::strcmp(hint.res_class, wanted) == 0);
    XFree(hint.res_name);
    XFree(hint.res_class);
    return found;
}

std::optional<Window> findWindow(Display* d) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(d, children[i], &attributes);
        if (attributes.map_state == IsViewable && hasClass(d, children[i], "Tarnwort")) {
            found = children[i];
        }
    }
    XFree(children);
    return found;
}

int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "real window: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return fail("usage: real_window_check TARNWORT SCREENSHOT.png");
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        return fail("no X display");
    }
    char* programArgv[] = {argv[1], nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, programArgv, environ) != 0) {
        return fail("cannot start tarnwort");
    }

    std::optional<Window> window;
    for (int i = 0; i < 200 && !window; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window = findWindow(d);
    }
    if (!window) {
        kill(pid, SIGKILL);
        return fail("no window of class Tarnwort appeared");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let it paint
    const auto title = utf8Property(d, *window, "_NET_WM_NAME");
    if (title != kTitle) {
        kill(pid, SIGKILL);
        return fail("_NET_WM_NAME is \"" + title.value_or("(none)") + "\"");
    }
    if (run({"import", "-window", std::to_string(*window), argv[2]}) != 0) {
        std::fprintf(stderr, "real window: no screenshot taken\n");
    }

    // WM_DELETE_WINDOW, as a window manager sends it for the close box.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = *window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, *window, False, NoEventMask, &event);
    XFlush(d);

    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            XCloseDisplay(d);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                return fail("tarnwort ended with status " + std::to_string(status));
            }
            std::printf("real window: title and class right, closed with exit code 0; %s\n",
                        argv[2]);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    return fail("tarnwort did not end after WM_DELETE_WINDOW");
}
