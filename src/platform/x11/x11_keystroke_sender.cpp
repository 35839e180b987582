// Typing over XTest. Keys on the keymap are pressed as they are, with Shift when the character
// sits on the shifted level. Every other character (Chinese ones, mostly) is bound for a moment
// to a spare keycode, one with no symbols: a ring of such slots, bound several at a time (each
// keymap change makes every client reload its keymap), each rebound only when the receiver has
// looked its last key up (it answered a _NET_WM_PING sent after the key; by time alone when it
// cannot answer) and at least 40 ms after that key, and all set back to no symbols when the
// process ends, also by SIGINT, SIGTERM or SIGHUP. Xlib stays inside this file.

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <QDebug>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/shared/x11_fallback.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace qelvan {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxSlots = 8;
// How long a slot keeps its symbol after its key was pressed: the receiver translates the key
// when it processes the event, and must still find the same symbol then.
constexpr auto kSlotHold = std::chrono::milliseconds(40);

// ---- Restoring the slots when the process ends --------------------------------------------
// A signal handler may not use Xlib (it allocates, and the typing connection could be in the
// middle of a request), so a second connection is opened only for this and the handler writes
// ready-made requests to its socket itself: one ChangeKeyboardMapping a slot setting it back to
// no symbols, then a GetInputFocus whose reply tells that the server has done them (a process
// that ends with unread events on its socket may have its last requests dropped).

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

Display* gRestoreDisplay = nullptr;  // only for the atexit path and closing
volatile sig_atomic_t gRestoreFd = -1;
volatile sig_atomic_t gSlotCount = 0;          // slots that may hold a symbol now
volatile sig_atomic_t gRestoredElsewhere = 0;  // by a signal or at exit, not by the typist
KeyCode gSlotCodes[kMaxSlots];
unsigned char gRestoreRequests[kMaxSlots * 12 + 4];
std::atomic<std::int64_t> gLastPressNs{0};  // Clock time of the last slot key press
struct sigaction gPreviousActions[std::size(kSignals)];
bool gHandlersInstalled = false;

void prepareRestoreRequests() {
    unsigned char* p = gRestoreRequests;
    for (int i = 0; i < kMaxSlots; ++i, p += 12) {
        const std::uint16_t length = 3;  // in 4-byte units
        const std::uint32_t noSymbol = NoSymbol;
        p[0] = 100;  // X_ChangeKeyboardMapping
        p[1] = 1;    // keycode count
        std::memcpy(p + 2, &length, 2);
        p[4] = gSlotCodes[i];
        p[5] = 1;  // keysyms per keycode
        p[6] = p[7] = 0;
        std::memcpy(p + 8, &noSymbol, 4);
    }
    const std::uint16_t length = 1;
    p[0] = 43;  // X_GetInputFocus
    p[1] = 0;
    std::memcpy(p + 2, &length, 2);
}

void restoreFromSignal() {
    const int fd = gRestoreFd;
    const int count = gSlotCount;
    if (fd < 0 || count <= 0) return;
    gRestoreFd = -1;  // the connection's Xlib state no longer matches its stream
    // The slots' requests, then the GetInputFocus kept after the last of all slots.
    unsigned char requests[sizeof gRestoreRequests];
    const std::size_t slotBytes = std::size_t(count) * 12;
    std::memcpy(requests, gRestoreRequests, slotBytes);
    std::memcpy(requests + slotBytes, gRestoreRequests + kMaxSlots * 12, 4);
    for (std::size_t written = 0; written < slotBytes + 4;) {
        const ssize_t n = write(fd, requests + written, slotBytes + 4 - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += std::size_t(n);
    }
    // Events and the reply are 32-byte units; wait (bounded) for the reply, type 1.
    unsigned char unit[32];
    std::size_t have = 0;
    for (int waited = 0; waited < 1000;) {
        struct pollfd pfd = {fd, POLLIN, 0};
        int ready = poll(&pfd, 1, 50);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            waited += 50;
            continue;
        }
        if (ready < 0) return;
        ssize_t n = read(fd, unit + have, sizeof unit - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        have += std::size_t(n);
        if (have < sizeof unit) continue;
        have = 0;
        if (unit[0] == 1) break;
    }
    gSlotCount = 0;
    gRestoredElsewhere = 1;
}

void onTerminatingSignal(int sig, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    restoreFromSignal();
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (kSignals[i] != sig) continue;
        const struct sigaction& previous = gPreviousActions[i];
        if (previous.sa_flags & SA_SIGINFO) {
            if (previous.sa_sigaction) previous.sa_sigaction(sig, info, context);
        } else if (previous.sa_handler == SIG_DFL) {
            signal(sig, SIG_DFL);
            raise(sig);
        } else if (previous.sa_handler != SIG_IGN) {
            previous.sa_handler(sig);
        }
    }
    errno = savedErrno;
}

void restoreAtExit() {
    if (gRestoreFd < 0 || gSlotCount == 0 || !gRestoreDisplay) return;
    // Give the receiver its time with the last keys, as a slot reuse would.
    const auto last = Clock::time_point(Clock::duration(gLastPressNs.load()));
    std::this_thread::sleep_until(last + kSlotHold);
    KeySym none = NoSymbol;
    for (int i = 0; i < gSlotCount; ++i)
        XChangeKeyboardMapping(gRestoreDisplay, gSlotCodes[i], 1, &none, 1);
    XSync(gRestoreDisplay, False);
    gSlotCount = 0;
    gRestoredElsewhere = 1;
}

void installRestoreHandlers() {
    if (gHandlersInstalled) return;
    gHandlersInstalled = true;
    std::atexit(restoreAtExit);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction current {};
        sigaction(kSignals[i], nullptr, &current);
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_sigaction = onTerminatingSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(kSignals[i], &action, &gPreviousActions[i]);
    }
}

// Blocks the terminating signals while the typing connection changes a slot, so that a handler
// never restores a slot before the binding it undoes has reached the server.
class SignalBlock {
  public:
    SignalBlock() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kSignals) sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

  private:
    sigset_t previous_;
};

// ---- The typing engine, one a process --------------------------------------------------------

KeySym keysymOf(NamedKey key) {
    switch (key) {
        case NamedKey::Backspace:
            return XK_BackSpace;
        case NamedKey::Tab:
            return XK_Tab;
        case NamedKey::Enter:
            return XK_Return;
        case NamedKey::Escape:
            return XK_Escape;
        case NamedKey::Delete:
            return XK_Delete;
        case NamedKey::Insert:
            return XK_Insert;
        case NamedKey::Left:
            return XK_Left;
        case NamedKey::Right:
            return XK_Right;
        case NamedKey::Up:
            return XK_Up;
        case NamedKey::Down:
            return XK_Down;
    }
    return NoSymbol;
}

KeySym keysymOf(char32_t c) {
    if (c < 0x20) return 0xff00 | c;  // BackSpace, Tab, Return, Escape... where they exist
    if (c == 0x7f) return XK_Delete;
    if (c < 0x7f || (c >= 0xa0 && c <= 0xff)) return c;  // Latin-1 keysyms are the code point
    return 0x01000000 | c;
}

KeySym keysymOf(const KeyAction& action) {
    return action.kind == KeyAction::Kind::Named ? keysymOf(action.key)
                                                 : keysymOf(action.character);
}

// Lets X errors on the display pass silently while it lives (the handler is process-wide:
// errors of other displays go on to the previous one).
class IgnoreErrors {
  public:
    explicit IgnoreErrors(Display* dpy) : dpy_(dpy) {
        XSync(dpy_, False);
        current = dpy_;
        failed = false;
        previousHandler = XSetErrorHandler(handle);
    }
    ~IgnoreErrors() {
        XSync(dpy_, False);
        XSetErrorHandler(previousHandler);
        current = nullptr;
    }
    IgnoreErrors(const IgnoreErrors&) = delete;
    IgnoreErrors& operator=(const IgnoreErrors&) = delete;

    bool anyFailed() {
        XSync(dpy_, False);
        return failed;
    }

  private:
    using Handler = int (*)(Display*, XErrorEvent*);
    static int handle(Display* dpy, XErrorEvent* event) {
        if (dpy == current) {
            failed = true;
            return 0;
        }
        return previousHandler ? previousHandler(dpy, event) : 0;
    }
    static inline Display* current = nullptr;
    static inline bool failed = false;
    static inline Handler previousHandler = nullptr;

    Display* dpy_;
};

class Typist {
  public:
    Typist() : dpy_(XOpenDisplay(nullptr)) {
        if (!dpy_) {
            qWarning("qelvan: cannot open the X display; keys will not be typed");
            return;
        }
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(dpy_, &eventBase, &errorBase, &major, &minor)) {
            qWarning("qelvan: the X server has no XTEST extension; keys will not be typed");
            XCloseDisplay(dpy_);
            dpy_ = nullptr;
            return;
        }
        root_ = DefaultRootWindow(dpy_);
        wmProtocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        netWmPing_ = XInternAtom(dpy_, "_NET_WM_PING", False);
        int opcode = 0, xkbError = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
        if (XkbQueryExtension(dpy_, &opcode, &xkbEvent_, &xkbError, &xkbMajor, &xkbMinor)) {
            XkbSelectEvents(dpy_, XkbUseCoreKbd, XkbMapNotifyMask | XkbNewKeyboardNotifyMask,
                            XkbMapNotifyMask | XkbNewKeyboardNotifyMask);
        } else {
            xkbEvent_ = -1;
        }
        XDisplayKeycodes(dpy_, &minKeycode_, &maxKeycode_);
        loadKeymap(true);
        if (slots_.empty()) qWarning("qelvan: no spare keycode; only keys on the keymap type");

        for (std::size_t i = 0; i < slots_.size(); ++i) gSlotCodes[i] = slots_[i].code;
        prepareRestoreRequests();
        gRestoredElsewhere = 0;
        gRestoreDisplay = XOpenDisplay(nullptr);
        if (gRestoreDisplay) {
            XSync(gRestoreDisplay, False);
            gRestoreFd = ConnectionNumber(gRestoreDisplay);
        }
        installRestoreHandlers();
    }

    ~Typist() {
        if (!dpy_) return;
        const bool anyBound =
            std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.bound(); });
        if (anyBound && !gRestoredElsewhere) {
            // The receiver must have looked up the last keys before their slots go.
            waitUntilReusable(lastPress_, pressCount_);
            std::vector<Slot*> bound;
            for (Slot& s : slots_) {
                if (!s.bound()) continue;
                s.sym = NoSymbol;
                bound.push_back(&s);
            }
            writeSlots(bound);
            gSlotCount = 0;
        }
        Display* restore = gRestoreDisplay;
        gRestoreDisplay = nullptr;
        // After a signal wrote to it behind Xlib's back, the restoring connection is left open.
        if (restore && gRestoreFd >= 0) {
            gRestoreFd = -1;
            XCloseDisplay(restore);
        }
        XCloseDisplay(dpy_);
    }

    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;

    void type(const std::vector<KeyAction>& actions) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!dpy_) return;
        takeEvents();
        findReceiver();
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const KeyAction& action = actions[i];
            const KeySym sym = keysymOf(action);
            KeyCode code = 0;
            bool shift = action.modifiers & ShiftModifier;
            Slot* slot = nullptr;
            if (auto it = keys_.find(sym); it != keys_.end()) {
                code = it->second.code;
                shift = shift || it->second.shifted;
            } else {
                slot = slotHolding(sym);
                if (!slot) {
                    bindUpcoming(actions, i);
                    slot = slotHolding(sym);
                }
                if (!slot) continue;
                code = slot->code;
            }
            std::vector<KeyCode> held;
            if (action.modifiers & ControlModifier) held.push_back(controlCode_);
            if (action.modifiers & AltModifier) held.push_back(altCode_);
            if (shift) held.push_back(shiftCode_);
            std::erase(held, KeyCode(0));
            for (KeyCode m : held) XTestFakeKeyEvent(dpy_, m, True, CurrentTime);
            XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
            XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
            for (auto m = held.rbegin(); m != held.rend(); ++m)
                XTestFakeKeyEvent(dpy_, *m, False, CurrentTime);
            if (slot) {
                lastPress_ = slot->pressed = Clock::now();
                slot->pressNumber = ++pressCount_;
                gLastPressNs = lastPress_.time_since_epoch().count();
                // A ring's worth pressed and more to come: ask now, so that the answer is
                // likely there when the slots are needed again.
                if (receiver_ && i + 1 < actions.size() &&
                    pressCount_ - pingedUpTo_ >= slots_.size())
                    sendPing();
            }
        }
        XFlush(dpy_);
    }

  private:
    struct Slot {
        KeyCode code = 0;
        KeySym sym = NoSymbol;
        Clock::time_point pressed{};
        std::uint64_t pressNumber = 0;  // of its last press, counting every slot press
        bool bound() const { return sym != NoSymbol; }
    };
    struct KeyPlace {
        KeyCode code = 0;
        bool shifted = false;
    };

    // Reads the keymap: where each symbol is on the first group's two levels, and (the first
    // time) which keycodes are spare. The slots themselves are left out of the lookup.
    void loadKeymap(bool chooseSlots) {
        keys_.clear();
        const int count = maxKeycode_ - minKeycode_ + 1;
        int perCode = 0;
        KeySym* map = XGetKeyboardMapping(dpy_, KeyCode(minKeycode_), count, &perCode);
        if (!map) return;
        if (chooseSlots) {
            // From the top, away from where other tools look for a spare keycode first.
            for (int code = maxKeycode_; code >= minKeycode_ && slots_.size() < kMaxSlots; --code) {
                const KeySym* syms = map + (code - minKeycode_) * perCode;
                if (std::all_of(syms, syms + perCode, [](KeySym s) { return s == NoSymbol; }))
                    slots_.push_back(Slot{KeyCode(code)});
            }
        }
        for (int level = 0; level < std::min(perCode, 2); ++level) {
            for (int code = minKeycode_; code <= maxKeycode_; ++code) {
                const KeySym sym = map[(code - minKeycode_) * perCode + level];
                if (sym == NoSymbol || isSlot(code)) continue;
                keys_.try_emplace(sym, KeyPlace{KeyCode(code), level == 1});
            }
        }
        XFree(map);
        auto codeOf = [this](KeySym sym) {
            auto it = keys_.find(sym);
            return it == keys_.end() || it->second.shifted ? KeyCode(0) : it->second.code;
        };
        shiftCode_ = codeOf(XK_Shift_L) ? codeOf(XK_Shift_L) : codeOf(XK_Shift_R);
        controlCode_ = codeOf(XK_Control_L) ? codeOf(XK_Control_L) : codeOf(XK_Control_R);
        altCode_ = codeOf(XK_Alt_L) ? codeOf(XK_Alt_L) : codeOf(XK_Meta_L);
    }

    bool isSlot(int code) const {
        return std::any_of(slots_.begin(), slots_.end(),
                           [code](const Slot& s) { return s.code == code; });
    }

    // Handles what arrived on the connection: answers to our pings, and keymap changes made by
    // others (a layout switch). A signal that restored the slots means they hold nothing now.
    void takeEvents() {
        if (gRestoredElsewhere) {
            gRestoredElsewhere = 0;
            for (Slot& s : slots_) s.sym = NoSymbol;
        }
        bool reload = false;
        while (XPending(dpy_) > 0) {
            XEvent event;
            XNextEvent(dpy_, &event);
            if (event.type == ClientMessage && event.xclient.message_type == wmProtocols_ &&
                Atom(event.xclient.data.l[0]) == netWmPing_ &&
                event.xclient.data.l[3] == kPingMark) {
                const auto answered = static_cast<std::uint64_t>(event.xclient.data.l[1]);
                answeredUpTo_ = std::max(answeredUpTo_, answered);
                continue;
            }
            if (event.type == DestroyNotify && event.xdestroywindow.window == receiver_) {
                receiverGone();
                continue;
            }
            if (event.type == MappingNotify) {
                XRefreshKeyboardMapping(&event.xmapping);
                if (event.xmapping.request == MappingKeyboard &&
                    !isOwnChange(event.xmapping.first_keycode, event.xmapping.count))
                    reload = true;
            } else if (xkbEvent_ >= 0 && event.type == xkbEvent_) {
                const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
                if (xkb.any.xkb_type == XkbNewKeyboardNotify) reload = true;
                if (xkb.any.xkb_type == XkbMapNotify &&
                    !isOwnChange(xkb.map.first_key_sym, xkb.map.num_key_syms))
                    reload = true;
            }
        }
        if (reload) loadKeymap(false);
    }

    // The client window that will receive the keys, if it answers _NET_WM_PING: the focus
    // window or its nearest ancestor that says so in WM_PROTOCOLS.
    void findReceiver() {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy_, &focus, &revert);
        if (focus == focus_) return;
        focus_ = focus;
        receiver_ = 0;
        pingedUpTo_ = answeredUpTo_ = pressCount_;  // a new receiver: nothing to ask about
        IgnoreErrors ignore(dpy_);                  // windows may close while we look at them
        for (Window w = focus; w != 0 && w != PointerRoot && w != root_;) {
            Atom* protocols = nullptr;
            int count = 0;
            if (XGetWMProtocols(dpy_, w, &protocols, &count)) {
                const bool pings =
                    std::find(protocols, protocols + count, netWmPing_) != protocols + count;
                XFree(protocols);
                if (pings) {
                    receiver_ = w;
                    break;
                }
            }
            Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(dpy_, w, &rootReturn, &parent, &children, &n)) break;
            if (children) XFree(children);
            w = parent;
        }
    }

    // Asks the receiver to answer once it has handled every key pressed so far: it handles its
    // events in order, so its answer means it has looked up those keys. The answer comes back
    // to the root window, sent to those who select substructure (GTK) or structure (Qt) events
    // there; we listen there, and for the receiver closing, only until it answers, so that no
    // events pile up on the connection between typing.
    void sendPing() {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = receiver_;
        event.xclient.message_type = wmProtocols_;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(netWmPing_);
        event.xclient.data.l[1] = static_cast<long>(pressCount_);
        event.xclient.data.l[2] = static_cast<long>(receiver_);
        event.xclient.data.l[3] = kPingMark;
        IgnoreErrors ignore(dpy_);
        XSelectInput(dpy_, root_, SubstructureNotifyMask | StructureNotifyMask);
        XSelectInput(dpy_, receiver_, StructureNotifyMask);
        XSendEvent(dpy_, receiver_, False, NoEventMask, &event);
        pingedUpTo_ = pressCount_;
        if (ignore.anyFailed()) receiverGone();
    }

    void stopListening() {
        IgnoreErrors ignore(dpy_);
        XSelectInput(dpy_, root_, NoEventMask);
        if (receiver_) XSelectInput(dpy_, receiver_, NoEventMask);
    }

    // Whatever the receiver had not handled it never will.
    void receiverGone() {
        answeredUpTo_ = pingedUpTo_ = pressCount_;
        receiver_ = 0;
    }

    // Waits until a slot pressed at that time, as that press, may change: held long enough,
    // and answered for by the receiver (or the receiver took too long, or cannot answer).
    void waitUntilReusable(Clock::time_point pressed, std::uint64_t pressNumber) {
        if (receiver_ && answeredUpTo_ < pressNumber && pingedUpTo_ < pressNumber) sendPing();
        std::this_thread::sleep_until(pressed + kSlotHold);
        const auto deadline = Clock::now() + kAnswerTimeout;
        while (receiver_ && answeredUpTo_ < pressNumber) {
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero()) {
                qWarning("qelvan: the focused window does not answer pings; typing by time");
                stopListening();
                receiver_ = 0;
                return;
            }
            struct pollfd pfd = {ConnectionNumber(dpy_), POLLIN, 0};
            if (XPending(dpy_) == 0)
                poll(&pfd, 1,
                     int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1);
            takeEvents();
        }
        if (answeredUpTo_ >= pingedUpTo_) stopListening();
    }

    Slot* slotHolding(KeySym sym) {
        for (Slot& s : slots_)
            if (s.sym == sym) return &s;
        return nullptr;
    }

    // Binds the symbols of the next keys not on the keymap, from actions[from] on, as many as
    // there are slots, in one keymap change: every change makes every client (the window
    // manager too) reload its keymap, which costs far more than the change. Slots holding one
    // of those symbols keep it; the others, oldest first, are rebound once they may change.
    void bindUpcoming(const std::vector<KeyAction>& actions, std::size_t from) {
        std::vector<KeySym> wanted;
        for (std::size_t i = from; i < actions.size() && wanted.size() < slots_.size(); ++i) {
            const KeySym sym = keysymOf(actions[i]);
            if (!keys_.contains(sym) &&
                std::find(wanted.begin(), wanted.end(), sym) == wanted.end())
                wanted.push_back(sym);
        }
        std::vector<Slot*> free;
        for (Slot& s : slots_)
            if (std::find(wanted.begin(), wanted.end(), s.sym) == wanted.end()) free.push_back(&s);
        std::sort(free.begin(), free.end(),
                  [](const Slot* a, const Slot* b) { return a->pressNumber < b->pressNumber; });
        std::vector<Slot*> changed;
        Clock::time_point lastPressed{};
        std::uint64_t lastNumber = 0;
        for (KeySym sym : wanted) {
            if (slotHolding(sym) || changed.size() == free.size()) continue;
            Slot* slot = free[changed.size()];
            lastPressed = std::max(lastPressed, slot->pressed);
            lastNumber = std::max(lastNumber, slot->pressNumber);
            changed.push_back(slot);
        }
        if (changed.empty()) return;
        if (lastNumber > 0) waitUntilReusable(lastPressed, lastNumber);
        std::size_t next = 0;
        for (KeySym sym : wanted)
            if (!slotHolding(sym)) changed[next++]->sym = sym;
        gSlotCount = static_cast<sig_atomic_t>(slots_.size());
        writeSlots(changed);
    }

    // Writes the slots' symbols (NoSymbol: none) to the server: with XKB in one request over
    // the keycodes from the lowest to the highest slot, the keys between them written back as
    // they are; without XKB one core request a slot.
    void writeSlots(const std::vector<Slot*>& changed) {
        if (changed.empty()) return;
        SignalBlock block;
        // The key actions are fetched too, though none is changed: libX11 1.8.12 resizes a
        // key's actions when it takes the key's groups away, and crashes on a map without them.
        XkbDescPtr xkb = xkbEvent_ >= 0 && !coreMappingOnly_
                             ? XkbGetMap(dpy_, XkbKeyTypesMask | XkbKeySymsMask | XkbKeyActionsMask,
                                         XkbUseCoreKbd)
                             : nullptr;
        if (xkb) {
            // XWayland under GNOME refuses the XKB request (BadValue: its keymap is clipped
            // from keycodes above 255): from then on one core request a slot.
            IgnoreErrors refused(dpy_);
            XkbMapChangesRec changes{};
            int oneLevel[XkbNumKbdGroups] = {XkbOneLevelIndex};
            for (Slot* s : changed) {
                XkbChangeTypesOfKey(xkb, s->code, s->bound() ? 1 : 0, XkbGroup1Mask, oneLevel,
                                    &changes);
                if (s->bound()) XkbKeySymsPtr(xkb, s->code)[0] = s->sym;
            }
            auto [low, high] =
                std::minmax_element(changed.begin(), changed.end(),
                                    [](const Slot* a, const Slot* b) { return a->code < b->code; });
            changes.changed |= XkbKeySymsMask;
            changes.first_key_sym = (*low)->code;
            changes.num_key_syms = (*high)->code - (*low)->code + 1;
            ownChangeFirst_ = changes.first_key_sym;
            ownChangeCount_ = changes.num_key_syms;
            XkbChangeMap(dpy_, xkb, &changes);
            XkbFreeKeyboard(xkb, 0, True);
            coreMappingOnly_ = refused.anyFailed();
        }
        if (!xkb || coreMappingOnly_) {
            for (Slot* s : changed) {
                KeySym syms[2] = {s->sym, s->sym};
                XChangeKeyboardMapping(dpy_, s->code, s->bound() ? 2 : 1, syms, 1);
            }
        }
        XSync(dpy_, False);
    }

    // Whether a keymap change over these keycodes is one of ours: only slots, or exactly the
    // span our last XKB change covered.
    bool isOwnChange(int first, int count) const {
        if (first == ownChangeFirst_ && count == ownChangeCount_) return true;
        for (int code = first; code < first + count; ++code)
            if (!isSlot(code)) return false;
        return true;
    }

    // Marks our pings apart from the window manager's.
    static constexpr long kPingMark = 0x51454c56;
    static constexpr auto kAnswerTimeout = std::chrono::milliseconds(1000);

    std::mutex mutex_;
    Display* dpy_;
    Window root_ = 0;
    int xkbEvent_ = -1;             // XKB's event type, or -1 without XKB
    bool coreMappingOnly_ = false;  // the server refused XKB keymap changes
    int ownChangeFirst_ = -1;
    int ownChangeCount_ = 0;
    Atom wmProtocols_ = 0;
    Atom netWmPing_ = 0;
    int minKeycode_ = 8;
    int maxKeycode_ = 255;
    std::unordered_map<KeySym, KeyPlace> keys_;
    std::vector<Slot> slots_;
    Clock::time_point lastPress_{};
    std::uint64_t pressCount_ = 0;
    std::uint64_t pingedUpTo_ = 0;
    std::uint64_t answeredUpTo_ = 0;
    Window focus_ = 0;
    Window receiver_ = 0;
    KeyCode shiftCode_ = 0;
    KeyCode controlCode_ = 0;
    KeyCode altCode_ = 0;
};

// The typist shared by every sender of the process: two would fight over the same slots.
std::shared_ptr<Typist> sharedTypist() {
    static std::mutex mutex;
    static std::weak_ptr<Typist> current;
    std::lock_guard<std::mutex> lock(mutex);
    auto typist = current.lock();
    if (!typist) {
        typist = std::make_shared<Typist>();
        current = typist;
    }
    return typist;
}

class X11KeystrokeSender : public KeystrokeSender {
  public:
    X11KeystrokeSender() : typist_(sharedTypist()) {}

  protected:
    void type(const std::vector<KeyAction>& actions) override { typist_->type(actions); }

  private:
    std::shared_ptr<Typist> typist_;
};

}  // namespace

std::unique_ptr<KeystrokeSender> createX11KeystrokeSender() {
    return std::make_unique<X11KeystrokeSender>();
}

}  // namespace qelvan
