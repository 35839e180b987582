// The keyboard as a user meets it, on a real X desktop (run it on a private one through
// tools/bench-desktop.sh, which also starts a D-Bus session for the peers):
//
//   qelvan_bench_desktop launch RUNS QELVAN TABLES [PEER_COMMAND ...]
//       Starts the keyboard in TABLES and each peer in turn, RUNS rounds, and measures from
//       the start of the process until its window is mapped, and its resident memory (with
//       its child processes) a second later. For the keyboard also: the first pointer movement
//       onto a key (which brings the composition board and reads the tables again) until the
//       grid shows the key's group on the screen, a later movement from key to key, and the
//       memory once the composition board exists and once it has been shown.
//
//   qelvan_bench_desktop type RUNS QELVAN TABLES ECHO_TARGET
//       Starts a Qt line edit (qelvan_echo_target, which prints its text on every change) and
//       the keyboard, and clicks with the XTest pointer: a character, then the tail of one of
//       its four-character phrases, then Space. Measures from the button press until the
//       target prints the text, against the pause the keyboard waits before typing a pick
//       (0.046 s); Space types without a pause.
//
// Prints medians, with the fastest and slowest run.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/characters.h"
#include "data/lookup.h"
#include "data/table_files.h"

// After Qt: Xlib's macros (None, Bool, Unsorted, ...) clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}
void sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

Display* dpy = nullptr;
Window root = 0;

// ---- processes -----------------------------------------------------------------------------

struct Started {
    pid_t pid = -1;
    int output = -1;  // the child's standard output, when asked for
};

Started start(const std::vector<std::string>& argv, const std::string& cwd, bool keepOutput) {
    int fds[2] = {-1, -1};
    if (keepOutput && pipe(fds) != 0) return {};
    // A program named by a relative path is found before the child changes its folder.
    std::string program = argv[0];
    if (program.find('/') != std::string::npos) {
        if (char* full = realpath(program.c_str(), nullptr)) {
            program = full;
            free(full);
        }
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        const int null = open("/dev/null", O_RDWR);
        dup2(keepOutput ? fds[1] : null, 1);
        dup2(null, 2);
        if (keepOutput) {
            close(fds[0]);
            close(fds[1]);
        }
        std::vector<char*> args{const_cast<char*>(program.c_str())};
        for (std::size_t i = 1; i < argv.size(); ++i)
            args.push_back(const_cast<char*>(argv[i].c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (keepOutput) {
        close(fds[1]);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }
    return {pid, keepOutput ? fds[0] : -1};
}

void stop(Started& p) {
    if (p.pid <= 0) return;
    kill(p.pid, SIGTERM);
    for (int i = 0; i < 50 && waitpid(p.pid, nullptr, WNOHANG) == 0; ++i) sleepFor(0.02);
    if (waitpid(p.pid, nullptr, WNOHANG) == 0) {
        kill(p.pid, SIGKILL);
        waitpid(p.pid, nullptr, 0);
    }
    if (p.output >= 0) close(p.output);
    p = {};
}

// Resident memory in MB of the process and every process below it.
double residentMb(pid_t pid) {
    std::map<pid_t, pid_t> parent;
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            const pid_t p = atoi(e->d_name);
            if (p <= 0) continue;
            std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
            std::string line;
            std::getline(stat, line);
            const auto close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 2));
            char state;
            pid_t ppid;
            rest >> state >> ppid;
            parent[p] = ppid;
        }
        closedir(d);
    }
    double kb = 0;
    for (const auto& [p, pp] : parent) {
        bool below = false;
        for (pid_t q = p; q > 1 && !below; q = parent.count(q) ? parent[q] : 0) below = q == pid;
        if (!below) continue;
        std::ifstream status("/proc/" + std::to_string(p) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) kb += std::stod(line.substr(6));
    }
    return kb / 1024;
}

// ---- the X desktop -------------------------------------------------------------------------

void drainEvents() {
    XSync(dpy, False);
    while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
    }
}

// Waits for a top-level window of at least 100 x 50 pixels to be mapped (the window
// manager's frame around a new window, or a window of its own); its outer rectangle.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};
std::optional<Rect> waitForWindow(double timeout) {
    const auto t0 = Clock::now();
    while (secondsSince(t0) < timeout) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type != MapNotify || e.xmap.event != root) continue;
            XWindowAttributes a;
            if (!XGetWindowAttributes(dpy, e.xmap.window, &a)) continue;
            if (a.width >= 100 && a.height >= 50) return Rect{a.x, a.y, a.width, a.height};
        }
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 1);
    }
    return std::nullopt;
}

void movePointer(int x, int y) {
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XFlush(dpy);
}
void button(int b, bool down) {
    XTestFakeButtonEvent(dpy, unsigned(b), down, CurrentTime);
    XFlush(dpy);
}

std::vector<char> pixels(int x, int y, int w, int h) {
    std::vector<char> out;
    if (XImage* img = XGetImage(dpy, root, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap)) {
        out.assign(img->data, img->data + img->bytes_per_line * img->height);
        XDestroyImage(img);
    }
    return out;
}

// The keyboard's layout in pixels, from the window's corner (15 twips a pixel).
struct Point {
    int x, y;
};
Point keyCentre(const Rect& w, int key) {
    const int k = key - 1000;
    return {w.x + 216 + 32 * (k / 11) + 16, w.y + 32 + 16 * (k % 11) + 8};
}
Rect cellRect(const Rect& w, int cell) {
    return {w.x + 8 + 32 * (cell % 6) + 3, w.y + 40 + 24 * (cell / 6) + 3, 27, 19};
}
Point cellCentre(const Rect& w, int cell) {
    const Rect r = cellRect(w, cell);
    return {r.x + r.w / 2, r.y + r.h / 2};
}
Point background(const Rect& w) {
    return {w.x + 4, w.y + 150};
}

// Moves the pointer onto the key and waits until cells 0 and 41 show something else than
// before; the seconds that took, or -1.
double hoverUntilGridChanges(const Rect& w, int key) {
    const Rect a = cellRect(w, 0), b = cellRect(w, 41);
    const auto beforeA = pixels(a.x, a.y, a.w, a.h), beforeB = pixels(b.x, b.y, b.w, b.h);
    const Point k = keyCentre(w, key);
    const auto t0 = Clock::now();
    movePointer(k.x, k.y);
    while (secondsSince(t0) < 5) {
        if (pixels(a.x, a.y, a.w, a.h) != beforeA && pixels(b.x, b.y, b.w, b.h) != beforeB)
            return secondsSince(t0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return -1;
}

// ---- figures -------------------------------------------------------------------------------

struct Series {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    std::string summary(double scale, const char* unit) const {
        if (values.empty()) return "-";
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const double median =
            v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        char buf[128];
        std::snprintf(buf, sizeof buf, "%7.1f %s (%.1f-%.1f, n=%zu)", median * scale, unit,
                      v.front() * scale, v.back() * scale, v.size());
        return buf;
    }
};

std::vector<std::string> words(const std::string& command) {
    std::istringstream in(command);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// ---- launch --------------------------------------------------------------------------------

int launch(int runs, const std::string& qelvan, const std::string& tables,
           const std::vector<std::string>& peers) {
    struct Program {
        std::string name;
        std::vector<std::string> argv;
        std::string cwd;
        std::map<std::string, Series> figures;
    };
    std::vector<Program> programs{{"qelvan", {qelvan}, tables, {}}};
    for (const std::string& p : peers) programs.push_back({words(p)[0], words(p), "", {}});

    // Round 0 warms the caches of every program and is not counted.
    for (int round = 0; round <= runs; ++round) {
        for (Program& p : programs) {
            movePointer(1000, 20);
            drainEvents();
            const auto t0 = Clock::now();
            Started s = start(p.argv, p.cwd, false);
            const auto window = waitForWindow(20);
            const double visible = secondsSince(t0);
            if (!window) {
                std::fprintf(stderr, "%s: no window\n", p.name.c_str());
                stop(s);
                return 1;
            }
            sleepFor(1.0);
            const double rss = residentMb(s.pid);
            if (round > 0) {
                p.figures["visible"].add(visible);
                p.figures["rss"].add(rss);
            }
            if (p.name == "qelvan") {
                // From outside straight onto a key: the first capture brings the board.
                const double first = hoverUntilGridChanges(*window, 1010);
                sleepFor(1.0);
                const double rssBoard = residentMb(s.pid);
                const double next = hoverUntilGridChanges(*window, 1021);
                // A right click on the key switches to the composition board.
                button(3, true);
                button(3, false);
                sleepFor(1.0);
                const double rssShown = residentMb(s.pid);
                if (round > 0) {
                    p.figures["first hover"].add(first);
                    p.figures["next hover"].add(next);
                    p.figures["rss board"].add(rssBoard);
                    p.figures["rss shown"].add(rssShown);
                }
            }
            stop(s);
            sleepFor(0.3);
        }
    }
    std::printf("launch to visible window, resident memory 1 s after it (with child processes)\n");
    for (const Program& p : programs) {
        std::printf("  %-8s visible %s   rss %s\n", p.name.c_str(),
                    p.figures.at("visible").summary(1000, "ms").c_str(),
                    p.figures.at("rss").summary(1, "MB").c_str());
    }
    const auto& q = programs.front().figures;
    std::printf("qelvan, pointer onto a key until the grid shows its group:\n");
    std::printf("  first (brings the composition board) %s\n",
                q.at("first hover").summary(1000, "ms").c_str());
    std::printf("  from key to key                      %s\n",
                q.at("next hover").summary(1000, "ms").c_str());
    std::printf("qelvan resident memory: board created %s, board shown %s\n",
                q.at("rss board").summary(1, "MB").c_str(),
                q.at("rss shown").summary(1, "MB").c_str());
    return 0;
}

// ---- type ----------------------------------------------------------------------------------

// A character of the key's group with a four-character phrase among its first 41, the cell
// it is on and the cell its tail shows on, as the grid fills them.
struct Pick {
    int key, cell, tailCell;
    QString character, tail;
};
std::optional<Pick> findPick(const std::string& tables) {
    auto data = std::make_unique<qelvan::TableData>();
    const QDir dir(QString::fromStdString(tables));
    if (qelvan::loadTables(dir, *data) || qelvan::buildPhraseIndex(dir, *data)) return {};
    for (int key = 1010; key < 1121; ++key) {
        const QStringList group = qelvan::splitCharacters(data->boards[0].cells[key - 1000]);
        for (int c = 0; c < group.size() && c < qelvan::kCellCount; ++c) {
            const auto start = qelvan::findPhraseStart(*data, group[c]);
            if (!start) continue;
            for (int k = 0; k < qelvan::kCellCount; ++k) {
                if (k == c) continue;
                const QStringView line = data->phraseLines[*start + (k < c ? k : k - 1)];
                if (qelvan::firstCharacter(line) != group[c]) break;
                if (qelvan::characterCount(line) == 4)
                    return Pick{key, c, k, group[c], qelvan::dropCharacters(line, 1)};
            }
        }
    }
    return {};
}

// Waits until the target's last printed line ends with the text; false after 3 s.
bool waitForText(Started& target, std::string& line, const std::string& text) {
    const auto t0 = Clock::now();
    std::string buffer;
    while (secondsSince(t0) < 3) {
        char chunk[4096];
        const ssize_t n = read(target.output, chunk, sizeof chunk);
        if (n > 0) {
            buffer.append(chunk, size_t(n));
            std::size_t end;
            while ((end = buffer.find('\n')) != std::string::npos) {
                line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
            }
            if (line.size() >= text.size() &&
                line.compare(line.size() - text.size(), text.size(), text) == 0)
                return true;
            continue;
        }
        pollfd p{target.output, POLLIN, 0};
        poll(&p, 1, 1);
    }
    return false;
}

int type(int runs, const std::string& qelvan, const std::string& tables,
         const std::string& echoTarget) {
    const auto pick = findPick(tables);
    if (!pick) {
        std::fprintf(stderr, "no character with a four-character phrase in the tables\n");
        return 1;
    }
    drainEvents();
    Started target = start({echoTarget}, "", true);
    const auto targetWindow = waitForWindow(20);
    Started keyboard = start({qelvan}, tables, false);
    const auto window = waitForWindow(20);
    if (!targetWindow || !window) {
        std::fprintf(stderr, "the target or the keyboard did not come up\n");
        stop(keyboard);
        stop(target);
        return 1;
    }
    // Give the target the focus with a click, then come onto the keyboard from outside.
    movePointer(targetWindow->x + targetWindow->w / 2, targetWindow->y + targetWindow->h / 2);
    button(1, true);
    button(1, false);
    sleepFor(0.5);

    const std::string character = pick->character.toStdString();
    const std::string phrase = (pick->character + pick->tail).toStdString();
    Series charLatency, phraseLatency, spaceLatency;
    std::string line;
    for (int run = 0; run <= runs; ++run) {
        const Point bg = background(*window);
        movePointer(bg.x, bg.y);
        sleepFor(0.2);
        const Point k = keyCentre(*window, pick->key);
        movePointer(k.x, k.y);
        sleepFor(0.3);
        const Point c = cellCentre(*window, pick->cell);
        movePointer(c.x, c.y);
        sleepFor(0.15);
        auto t0 = Clock::now();
        button(1, true);
        const bool gotCharacter = waitForText(target, line, character);
        const double a = secondsSince(t0);
        button(1, false);
        sleepFor(0.3);
        const Point t = cellCentre(*window, pick->tailCell);
        movePointer(t.x, t.y);
        sleepFor(0.15);
        t0 = Clock::now();
        button(1, true);
        const bool gotPhrase = waitForText(target, line, phrase);
        const double b = secondsSince(t0);
        button(1, false);
        sleepFor(0.3);
        // Space, which types without a pause: the rest of the way from click to text.
        const Point space{window->x + 424, window->y + 16};
        movePointer(space.x, space.y);
        sleepFor(0.15);
        t0 = Clock::now();
        button(1, true);
        const bool gotSpace = waitForText(target, line, " ");
        const double d = secondsSince(t0);
        button(1, false);
        sleepFor(0.2);
        if (!gotCharacter || !gotPhrase || !gotSpace) {
            std::fprintf(stderr, "run %d: the target has \"%s\", wanted \"%s\" then \"%s\"\n", run,
                         line.c_str(), character.c_str(), phrase.c_str());
            stop(keyboard);
            stop(target);
            return 1;
        }
        if (run > 0) {  // run 0 brings the composition board and warms up
            charLatency.add(a);
            phraseLatency.add(b);
            spaceLatency.add(d);
        }
    }
    stop(keyboard);
    stop(target);
    std::printf("click to text in a Qt line edit (the keyboard waits 46.0 ms before it types):\n");
    std::printf("  a character (%s, key %d cell %d)           %s\n", character.c_str(), pick->key,
                pick->cell, charLatency.summary(1000, "ms").c_str());
    std::printf("  a four-character phrase (%s, cell %d)  %s\n", phrase.c_str(), pick->tailCell,
                phraseLatency.summary(1000, "ms").c_str());
    std::printf("  Space, which has no pause                 %s\n",
                spaceLatency.summary(1000, "ms").c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: %s launch RUNS QELVAN TABLES [PEER_COMMAND ...]\n"
                     "       %s type RUNS QELVAN TABLES ECHO_TARGET\n",
                     argv[0], argv[0]);
        return 2;
    }
    dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "no X display\n");
        return 77;
    }
    root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    const std::string mode = argv[1];
    const int runs = std::max(1, atoi(argv[2]));
    int status = 2;
    if (mode == "launch") {
        status = launch(runs, argv[3], argv[4], std::vector<std::string>(argv + 5, argv + argc));
    } else if (mode == "type" && argc == 6) {
        status = type(runs, argv[3], argv[4], argv[5]);
    }
    XCloseDisplay(dpy);
    return status;
}
