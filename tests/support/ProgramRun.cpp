// Xvfb, the asset sandbox and the real program, for the process-level tests.
#include "support/ProgramRun.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <stb_image_write.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

void pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

static std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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

// ---- Sandbox --------------------------------------------------------------------------------------

Sandbox::Sandbox()
{
    std::string pattern = (fs::temp_directory_path() / "kelvarin-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    root = mkdtemp(name.data());
    fs::copy(KELVARIN_ASSETS_DIR, root / "assets", fs::copy_options::recursive);
    fs::create_directories(runDir());
}

Sandbox::~Sandbox()
{
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

void Sandbox::removeAsset(const std::string& relative) const { fs::remove(asset(relative)); }

void Sandbox::writeAsset(const std::string& relative, const std::string& content) const
{
    std::ofstream out(asset(relative), std::ios::binary | std::ios::trunc);
    out << content;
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
}

static Window findNamedWindow(Display* display, Window parent, const char* title)
{
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name != nullptr) {
            XWindowAttributes attributes;
            if (std::strcmp(name, title) == 0 && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
        if (found == 0)
            found = findNamedWindow(display, children[i], title);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

bool ProgramRun::waitForWindow(std::chrono::seconds timeout)
{
    Display* display = server.connection();
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline && running()) {
        window = findNamedWindow(display, DefaultRootWindow(display), "Kelvarin");
        if (window != 0) {
            XRaiseWindow(display, window);
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            XSync(display, False);
            return true;
        }
        pause(std::chrono::milliseconds(100));
    }
    return false;
}

Screenshot ProgramRun::screenshot() const
{
    Screenshot shot;
    Display* display = server.connection();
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
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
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

Screenshot ProgramRun::stillScreenshot()
{
    // Two quiet seconds in a row, so that a slow frame that simply has not arrived yet is not taken
    // for a still picture.
    Screenshot previous = screenshot();
    int quiet = 0;
    for (int i = 0; i < 90 && running() && quiet < 2; ++i) {
        pause(std::chrono::seconds(1));
        Screenshot next = screenshot();
        bool still = next.width > 0 && next.width == previous.width && next.height == previous.height &&
                     next.difference(previous, next.whole()) < 0.5;
        quiet = still ? quiet + 1 : 0;
        previous = std::move(next);
    }
    return previous;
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
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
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

void ProgramRun::moveMouse(int x, int y) const
{
    Display* display = server.connection();
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XFlush(display);
}

void ProgramRun::click(int x, int y) const
{
    Display* display = server.connection();
    // Held over several frames, so the GUI sees the pointer arrive, the press and the release.
    moveMouse(x, y);
    pause(std::chrono::milliseconds(800));
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    pause(std::chrono::milliseconds(800));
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
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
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
    result.output = readFile(outputPath);
    return result;
}
