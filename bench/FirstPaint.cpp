// Times a program from its start to the first paint of its window, from outside: the X server
// reports the window mapped, and the window's pixels are read until they are no longer of one
// colour (on a server whose root is black, a window is black until it is painted). Prints the
// milliseconds of wall time and the program's CPU time until then (all its threads, from the
// scheduler's account, which a busy machine disturbs less), and ends the program.
// Usage: tarnwort_first_paint PROGRAM [ARGUMENT ...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Whether the window shows more than one colour; false where it cannot be read yet.
bool painted(Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.width < 2) {
        return false;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    const unsigned long first = XGetPixel(image, 0, 0);
    bool more = false;
    for (int y = 0; y < attributes.height && !more; y += 3) {
        for (int x = 0; x < attributes.width && !more; x += 3) {
            more = XGetPixel(image, x, y) != first;
        }
    }
    XDestroyImage(image);
    return more;
}

// The CPU time of all the process's threads so far, in ms.
double cpuMs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) {
        return 0;
    }
    double ns = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        if (FILE* stat = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r")) {
            unsigned long long running = 0;
            if (std::fscanf(stat, "%llu", &running) == 1) {
                ns += static_cast<double>(running);
            }
            std::fclose(stat);
        }
    }
    closedir(dir);
    return ns / 1e6;
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0;  // a window gone or not yet viewable is read again
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: %s PROGRAM [ARGUMENT ...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    Window window = 0;
    while (window == 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect) {
            window = event.xmap.window;
        }
    }
    while (!painted(display, window)) {
        usleep(500);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double cpu = cpuMs(child);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    std::printf("%.1f %.1f\n", ms, cpu);
    XCloseDisplay(display);
    return 0;
}
