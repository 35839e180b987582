// qelvan_seat_keyboard: the user's own keyboard and mouse on a Wayland seat, for the Wayland
// desktop tests: a virtual keyboard with a layout of its own (the first letter row's Q and A
// keys swapped, as on an AZERTY keyboard) and, where the compositor offers one, a virtual
// pointer, made at start and kept until standard input ends. Each line of standard input is a
// command; "ok" is printed once the compositor has taken it ("ready" at start):
//   CODE...            key codes (evdev numbering) pressed and released in turn
//   move X Y W H       the pointer to X,Y of the W x H output layout
//   down B | up B      button B (1 left, 3 right) pressed or released
//   click B            pressed and released

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

wl_seat* gSeat = nullptr;
zwp_virtual_keyboard_manager_v1* gManager = nullptr;
zwlr_virtual_pointer_manager_v1* gPointers = nullptr;

void onGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !gSeat)
        gSeat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        gManager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        gPointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

std::uint32_t now() {
    const auto t = std::chrono::steady_clock::now().time_since_epoch();
    return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(t).count());
}

// Linux's codes of the mouse buttons.
std::uint32_t buttonCode(unsigned button) {
    return button == 3 ? 0x111 : button == 2 ? 0x112 : 0x110;
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

// Key codes 16 (Q on a US keyboard) and 30 (A) swapped; Return and Backspace where they are.
const char kKeymap[] = R"(xkb_keymap {
xkb_keycodes "user" { minimum = 8; maximum = 255; <AD01> = 24; <AC01> = 38; <RTRN> = 36;
    <BKSP> = 22; };
xkb_types "user" { type "ONE_LEVEL" { modifiers = none; level_name[Level1] = "Any"; }; };
xkb_compatibility "user" { };
xkb_symbols "user" { name[Group1] = "User";
    key <AD01> { [ a ] }; key <AC01> { [ q ] }; key <RTRN> { [ Return ] };
    key <BKSP> { [ BackSpace ] }; };
};)";

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "qelvan_seat_keyboard: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener listener = {onGlobal, onGlobalRemove};
    wl_registry_add_listener(registry, &listener, nullptr);
    wl_display_roundtrip(display);
    if (!gSeat || !gManager) {
        std::fprintf(stderr, "qelvan_seat_keyboard: no virtual keyboards here\n");
        return 1;
    }
    auto* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(gManager, gSeat);
    const int fd = memfd_create("user-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, kKeymap, sizeof kKeymap) != ssize_t(sizeof kKeymap)) return 1;
    zwp_virtual_keyboard_v1_keymap(keyboard, 1, fd, sizeof kKeymap);
    close(fd);
    zwlr_virtual_pointer_v1* pointer =
        gPointers ? zwlr_virtual_pointer_manager_v1_create_virtual_pointer(gPointers, gSeat)
                  : nullptr;
    wl_display_roundtrip(display);
    std::puts("ready");
    std::fflush(stdout);

    char line[1024];
    while (std::fgets(line, sizeof line, stdin)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        unsigned a = 0, b = 0, w = 0, h = 0;
        if (command == "move" && pointer && (words >> a >> b >> w >> h)) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), a, b, w, h);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if ((command == "down" || command == "up" || command == "click") && pointer &&
                   (words >> a)) {
            if (command != "up") {
                zwlr_virtual_pointer_v1_button(pointer, now(), buttonCode(a), 1);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
            if (command != "down") {
                zwlr_virtual_pointer_v1_button(pointer, now(), buttonCode(a), 0);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
        } else {
            std::istringstream codes(line);
            unsigned code = 0;
            while (codes >> code) {
                const std::uint32_t ms = now();
                zwp_virtual_keyboard_v1_key(keyboard, ms, code, 1);
                zwp_virtual_keyboard_v1_key(keyboard, ms, code, 0);
            }
        }
        if (wl_display_roundtrip(display) < 0) return 1;
        std::puts("ok");
        std::fflush(stdout);
    }
    zwp_virtual_keyboard_v1_destroy(keyboard);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
