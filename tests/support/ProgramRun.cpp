// Xvfb and the real program, for the process-level tests.
#include "support/ProgramRun.h"

#include "support/WholeFile.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/Xproto.h>
#include <X11/extensions/shmproto.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <fcntl.h>
#include <signal.h>
#include <stb_image_write.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace fs = std::filesystem;

void pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

// ---- XServer --------------------------------------------------------------------------------------

XServer::XServer()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
        close(fds[0]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return;
    displayName = ":" + number;
    display = XOpenDisplay(displayName.c_str());
}

XServer::~XServer()
{
    if (display != nullptr)
        XCloseDisplay(display);
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

// ---- Screenshot -----------------------------------------------------------------------------------

Rgb Screenshot::mean(Rect area) const
{
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = area.y0; y < area.y1; ++y)
        for (int x = area.x0; x < area.x1; ++x) {
            Rgb p = at(x, y);
            r += p.r;
            g += p.g;
            b += p.b;
            ++n;
        }
    if (n == 0)
        return {};
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

long Screenshot::count(Rect r, bool (*matches)(Rgb)) const
{
    long n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            n += matches(at(x, y)) ? 1 : 0;
    return n;
}

double Screenshot::difference(const Screenshot& other, Rect r) const
{
    double sum = 0.0;
    long n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            Rgb p = at(x, y), q = other.at(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            ++n;
        }
    return n == 0 ? 0.0 : sum / (3.0 * static_cast<double>(n));
}

bool Screenshot::savePng(const std::string& path) const
{
    std::vector<unsigned char> bytes;
    bytes.reserve(pixels.size() * 3);
    for (const Rgb& p : pixels) {
        bytes.push_back(static_cast<unsigned char>(p.r));
        bytes.push_back(static_cast<unsigned char>(p.g));
        bytes.push_back(static_cast<unsigned char>(p.b));
    }
    return stbi_write_png(path.c_str(), width, height, 3, bytes.data(), width * 3) != 0;
}

// ---- Windows of other clients --------------------------------------------------------------------

// While it lives, the X errors of requests about one window of another client are judged here, not
// by Xlib's default handler, which ends the test process: such a window can be destroyed at any
// moment (Wine programs make and destroy short-lived windows while they start). BadWindow, and
// BadDrawable or BadMatch on a window that is no longer viewable, mean it has gone, and the request
// simply fails; any other error goes on to the handler installed before, which fails loudly.
class ForeignWindowRequests {
public:
    ForeignWindowRequests(Display* display, Window window) : display(display), window(window)
    {
        active = this;
        previous = XSetErrorHandler(&judge);
    }
    ~ForeignWindowRequests()
    {
        XSync(display, False);  // the errors of every request made so far arrive while judged here
        if (doubtful) {
            // Its own errors only say that the window has gone.
            XWindowAttributes attributes;
            bool viewable = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
            if (viewable)
                previous(display, &doubt);  // the window is there: the request itself was wrong
        }
        XSetErrorHandler(previous);
        active = nullptr;
    }
    ForeignWindowRequests(const ForeignWindowRequests&) = delete;
    ForeignWindowRequests& operator=(const ForeignWindowRequests&) = delete;

private:
    static int judge(Display* display, XErrorEvent* error)
    {
        ForeignWindowRequests& self = *active;
        if (display == self.display && error->error_code == BadWindow)
            return 0;
        if (display == self.display && (error->error_code == BadDrawable || error->error_code == BadMatch)) {
            if (!self.doubtful)
                self.doubt = *error;
            self.doubtful = true;
            return 0;
        }
        return self.previous(display, error);
    }

    static inline ForeignWindowRequests* active = nullptr;  // Xlib has one error handler per process
    Display* display;
    Window window;
    XErrorHandler previous = nullptr;
    bool doubtful = false;  // a BadDrawable or BadMatch came, to be judged by whether the window is there
    XErrorEvent doubt{};
};

// Whether the window is viewable and has this title; false when it has gone meanwhile.
static bool viewableWithTitle(Display* display, Window window, const char* title)
{
    ForeignWindowRequests requests(display, window);
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || name == nullptr)
        return false;
    bool named = std::strcmp(name, title) == 0;
    XFree(name);
    XWindowAttributes attributes;
    return named && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The children of a window, none when it has gone meanwhile.
static std::vector<Window> childrenOf(Display* display, Window window)
{
    ForeignWindowRequests requests(display, window);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children != nullptr)
        found.assign(children, children + count);
    if (children != nullptr)
        XFree(children);
    return found;
}

// The first viewable window with this title below `parent`, or 0. Other clients make and destroy
// windows while the walk goes on: one that has gone is one that does not match.
static Window findNamedWindow(Display* display, Window parent, const char* title)
{
    for (Window child : childrenOf(display, parent)) {
        if (viewableWithTitle(display, child, title))
            return child;
        if (Window found = findNamedWindow(display, child, title))
            return found;
    }
    return 0;
}

// ---- ProgramRun -----------------------------------------------------------------------------------

ProgramRun::ProgramRun(const XServer& server, const fs::path& workDir, const std::string& executable,
                       const std::vector<std::string>& environment)
    : server(server)
{
    outputPath = workDir / "output.txt";
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(workDir.c_str()) != 0)
            _exit(126);
        int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        setenv("DISPLAY", server.name().c_str(), 1);
        for (const std::string& entry : environment)
            putenv(const_cast<char*>(entry.c_str()));
        execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

ProgramRun::~ProgramRun()
{
    if (pid > 0 && !reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (recordContext != 0) {
        XRecordDisableContext(server.connection(), recordContext);
        XRecordFreeContext(server.connection(), recordContext);
        XSync(server.connection(), False);
    }
    if (recordConnection != nullptr)
        XCloseDisplay(recordConnection);
}

bool ProgramRun::waitForWindow(std::chrono::seconds timeout)
{
    Display* display = server.connection();
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline && running()) {
        window = findNamedWindow(display, DefaultRootWindow(display), "Kelvarin");
        if (window != 0) {
            {
                ForeignWindowRequests requests(display, window);
                XRaiseWindow(display, window);
                XSetInputFocus(display, window, RevertToParent, CurrentTime);
            }
            return startCountingFrames();
        }
        pause(std::chrono::milliseconds(100));
    }
    return false;
}

// Every image the program puts to the server is a frame: GLX on a software renderer presents each
// swap as one (MIT-SHM or core) PutImage request. Its cursors and icons are made at start-up, before
// its window is mapped.
static void countImageRequests(XPointer closure, XRecordInterceptData* data)
{
    if (data->category == XRecordFromClient && data->data != nullptr)
        ++*reinterpret_cast<long*>(closure);
    XRecordFreeData(data);
}

bool ProgramRun::startCountingFrames()
{
    Display* display = server.connection();
    int major = 0, minor = 0, shmOpcode = 0, firstEvent = 0, firstError = 0;
    if (!XRecordQueryVersion(display, &major, &minor)) {
        std::fprintf(stderr, "the X server has no RECORD extension: frames cannot be counted\n");
        return false;
    }
    XRecordRange* range = XRecordAllocRange();
    if (range == nullptr)
        return false;
    range->core_requests.first = range->core_requests.last = X_PutImage;
    if (XQueryExtension(display, "MIT-SHM", &shmOpcode, &firstEvent, &firstError)) {
        range->ext_requests.ext_major.first = range->ext_requests.ext_major.last = static_cast<unsigned char>(shmOpcode);
        range->ext_requests.ext_minor.first = range->ext_requests.ext_minor.last = X_ShmPutImage;
    }
    // Every client of this private server but the test's own, which never puts images: under Wine
    // the swaps come from another of the program's connections than the one that made its window.
    XRecordClientSpec program = XRecordAllClients;
    recordContext = XRecordCreateContext(display, 0, &program, 1, &range, 1);
    XFree(range);
    XSync(display, False);
    if (recordContext == 0)
        return false;
    recordConnection = XOpenDisplay(server.name().c_str());
    if (recordConnection == nullptr ||
        !XRecordEnableContextAsync(recordConnection, recordContext, countImageRequests,
                                   reinterpret_cast<XPointer>(&frames)))
        return false;
    XFlush(recordConnection);
    return true;
}

Screenshot ProgramRun::screenshot() const
{
    Screenshot shot;
    Display* display = server.connection();
    ForeignWindowRequests requests(display, window);  // the program may end, and its window with it
    XWindowAttributes attributes;
    if (window == 0 || !XGetWindowAttributes(display, window, &attributes))
        return shot;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    // Polled often while the program runs beside it, so the usual 32-bit layout is read directly.
    bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
                  image->green_mask == 0xff00 && image->blue_mask == 0xff;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            unsigned long p = 0;
            if (direct) {
                const unsigned char* bytes =
                    reinterpret_cast<const unsigned char*>(image->data) + y * image->bytes_per_line + x * 4;
                p = bytes[0] | (bytes[1] << 8) | (static_cast<unsigned long>(bytes[2]) << 16);
            } else {
                p = XGetPixel(image, x, y);
            }
            shot.pixels[static_cast<size_t>(y) * shot.width + x] = {
                static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                static_cast<int>(p & 0xff)};
        }
    XDestroyImage(image);
    return shot;
}

bool ProgramRun::waitForScreen(const std::function<bool(const Screenshot&)>& predicate,
                               std::chrono::seconds timeout, Screenshot* last)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline && running()) {
        Screenshot shot = screenshot();
        bool done = shot.width > 0 && predicate(shot);
        if (last != nullptr)
            *last = std::move(shot);
        if (done)
            return true;
        pause(std::chrono::milliseconds(250));
    }
    return false;
}

long ProgramRun::framesDrawn()
{
    if (recordConnection != nullptr)
        XRecordProcessReplies(recordConnection);
    return frames;
}

bool ProgramRun::waitForFrames(int count, std::chrono::seconds timeout)
{
    if (recordConnection == nullptr)
        return false;
    long target = framesDrawn() + count;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (framesDrawn() < target) {
        if (!running() || std::chrono::steady_clock::now() >= deadline)
            return false;
        pause(std::chrono::milliseconds(20));
    }
    return true;
}

Screenshot ProgramRun::stillScreenshot()
{
    // Still: the picture changed by less than the snow changes it over three frames, and again
    // over the three frames up to the next one. Counted in frames, so a slow frame is never taken
    // for a still picture.
    constexpr size_t span = 3;
    std::vector<Screenshot> shots{screenshot()};  // one a frame, the newest last
    int quiet = 0;
    for (int frame = 0; frame < 600 && quiet < 2 && waitForFrames(1, std::chrono::seconds(120)); ++frame) {
        shots.push_back(screenshot());
        if (shots.size() > span + 1)
            shots.erase(shots.begin());
        if (shots.size() <= span)
            continue;
        const Screenshot& now = shots.back();
        const Screenshot& before = shots.front();
        bool still = now.width > 0 && now.width == before.width && now.height == before.height &&
                     now.difference(before, now.whole()) < 0.5;
        quiet = still ? quiet + 1 : 0;
    }
    return shots.back();
}

bool ProgramRun::waitForChange(const Screenshot& from, double threshold, std::chrono::seconds timeout)
{
    return waitForScreen(
        [&](const Screenshot& s) {
            return s.width == from.width && s.height == from.height && s.difference(from, s.whole()) > threshold;
        },
        timeout);
}

void ProgramRun::keyDown(unsigned long keysym) const
{
    Display* display = server.connection();
    {
        ForeignWindowRequests requests(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), True, CurrentTime);
    XFlush(display);
}

void ProgramRun::keyUp(unsigned long keysym) const
{
    Display* display = server.connection();
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), False, CurrentTime);
    XFlush(display);
}

void ProgramRun::tapKey(unsigned long keysym) const
{
    keyDown(keysym);
    pause(std::chrono::milliseconds(50));
    keyUp(keysym);
}

bool ProgramRun::holdKey(unsigned long keysym, std::chrono::milliseconds duration, int frames)
{
    auto end = std::chrono::steady_clock::now() + duration;
    keyDown(keysym);
    bool drawn = waitForFrames(frames, std::chrono::seconds(600));
    while (drawn && std::chrono::steady_clock::now() < end)
        drawn = waitForFrames(1, std::chrono::seconds(600));
    keyUp(keysym);
    return drawn;
}

void ProgramRun::moveMouse(int x, int y) const
{
    Display* display = server.connection();
    int rootX = 0, rootY = 0;
    Window child = 0;
    {
        ForeignWindowRequests requests(display, window);
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    }
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XFlush(display);
}

void ProgramRun::click(int x, int y)
{
    Display* display = server.connection();
    // The GUI takes each of the three from a frame of its own. An event sent while a frame is
    // being drawn reaches the program at that frame's end, so two new frames make sure a whole
    // frame has seen it.
    auto step = [&] { waitForFrames(2, std::chrono::seconds(120)); };
    moveMouse(x, y);
    step();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    step();
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

void ProgramRun::scroll(int notches) const
{
    Display* display = server.connection();
    unsigned int button = notches > 0 ? 4 : 5;  // X reports the wheel as buttons 4 (up) and 5 (down)
    for (int i = 0; i < std::abs(notches); ++i) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XFlush(display);
        pause(std::chrono::milliseconds(20));
    }
}

void ProgramRun::requestClose() const
{
    Display* display = server.connection();
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    ForeignWindowRequests requests(display, window);
    XSendEvent(display, window, False, NoEventMask, &event);
}

bool ProgramRun::running()
{
    if (reaped)
        return false;
    if (waitpid(pid, &status, WNOHANG) == pid)
        reaped = true;
    return !reaped;
}

ProgramResult ProgramRun::wait(std::chrono::seconds timeout)
{
    ProgramResult result;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running() && std::chrono::steady_clock::now() < deadline)
        pause(std::chrono::milliseconds(100));
    if (!reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        reaped = true;
    } else {
        result.finished = true;
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitCode = 128 + WTERMSIG(status);
    result.output = readWholeFile(outputPath);
    return result;
}
