// Which compositor route a GNOME or KDE Plasma session has for keys and the pointer.

#include "platform/compositor/compositor_route.h"

#include <array>
#include <utility>

#include "platform/compositor/kwin_fake_input.h"
#include "platform/compositor/mutter_remote_desktop.h"

namespace qelvan::compositor {

namespace {

// linux/input-event-codes.h
constexpr std::array<std::pair<NamedKey, unsigned>, 10> kEvdevCodes = {{
    {NamedKey::Escape, 1},
    {NamedKey::Backspace, 14},
    {NamedKey::Tab, 15},
    {NamedKey::Enter, 28},
    {NamedKey::Up, 103},
    {NamedKey::Left, 105},
    {NamedKey::Right, 106},
    {NamedKey::Down, 108},
    {NamedKey::Insert, 110},
    {NamedKey::Delete, 111},
}};
// Only the left-hand modifier keys are pressed.
constexpr unsigned kLeftCtrl = 29, kLeftShift = 42, kLeftAlt = 56;

// Shown when KWin is running but withholds the interface. The text is UTF-8, Chinese first and
// then English, so it has to be read with fromUtf8.
const char kNotGrantedNotice[] =
    "KWin 沒有讓 Qelvan 使用它的模擬輸入（org_kde_kwin_fake_input），"
    "所以編輯鍵（Backspace、Enter、方向鍵等）送不到 Wayland 原生的應用程式，"
    "按下字鍵後滑鼠指標也不會移到字格上；文字仍經由輸入法送達，X11 應用程式一切照常。"
    "請從套件安裝 Qelvan（它的選單項目准許這個介面），或把 qelvan 的完整路徑寫在一個含有 "
    "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input 的 .desktop 檔的 Exec 行，"
    "放在 ~/.local/share/applications。\n\n"
    "KWin does not let Qelvan use its fake input (org_kde_kwin_fake_input), so the edit keys "
    "(Backspace, Enter, the arrows ...) do not reach native Wayland applications and the pointer "
    "is not moved onto the grid after a key press; text still arrives through the input method, "
    "and X11 "
    "applications get everything. Install Qelvan from its package (its menu entries grant the "
    "interface), or name qelvan by its full path in the Exec line of a .desktop file with "
    "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input in ~/.local/share/applications.";

// Names both desktops, because it is worded for any session in which keys find no route.
const char kNoKeyRouteNotice[] =
    "這個桌面的合成器沒有讓 Qelvan 送出按鍵，所以編輯鍵（Backspace、Enter、方向鍵等）"
    "送不到 Wayland 原生的應用程式；文字仍經由輸入法送達，X11 應用程式一切照常。"
    "在 KDE Plasma 上，請從套件安裝 Qelvan（它的選單項目准許 KWin 的模擬輸入）；"
    "在 GNOME 上，Qelvan 經由 GNOME 的遠端桌面介面（org.gnome.Mutter.RemoteDesktop）送出按鍵，"
    "它必須接受 Qelvan 的工作階段。\n\n"
    "The compositor gives Qelvan no way to send keys here, so the edit keys (Backspace, Enter, "
    "the arrows ...) do not reach native Wayland applications; text still arrives through "
    "the input method, and X11 applications get everything. On KDE Plasma install Qelvan from its "
    "package "
    "(its menu entries grant KWin's fake input); on GNOME Qelvan sends keys through GNOME's "
    "remote desktop interface (org.gnome.Mutter.RemoteDesktop), which must accept its session.";

}  // namespace

// Searches the table for the key, so Enter gives 28. A key that is not in the table gives 0, which
// is no real key in evdev.
unsigned evdevCode(NamedKey key) {
    for (const auto& [named, code] : kEvdevCodes)
        if (named == key) return code;
    return 0;
}

// The order is fixed as Ctrl, Alt, Shift whatever the bits: Control with Shift gives 29, 42.
// KWin's route presses them in this order and releases them in reverse. No modifiers give an empty
// list.
std::vector<unsigned> evdevModifiers(unsigned modifiers) {
    std::vector<unsigned> codes;
    if (modifiers & ControlModifier) codes.push_back(kLeftCtrl);
    if (modifiers & AltModifier) codes.push_back(kLeftAlt);
    if (modifiers & ShiftModifier) codes.push_back(kLeftShift);
    return codes;
}

QString noKeyRouteNotice() {
    return QString::fromUtf8(kNoKeyRouteNotice);
}

// KWin is tried first and mutter only when the session turns out not to be KWin's. Both pointers
// may be null. *why is written only when KWin refuses the grant, so the caller should pass in an
// empty string to tell the cases apart.
std::shared_ptr<CompositorInput> connectCompositorInput(QString* why,
                                                        routes::CompositorGrant* grant) {
    using routes::CompositorGrant;
    auto tell = [grant](CompositorGrant what) {
        if (grant) *grant = what;
    };
    // Tells apart the two reasons for a null route: no KWin at all, or a KWin that does not offer
    // its fake input to this program.
    FakeInputGrant kwinGrant = FakeInputGrant::NotKwin;
    if (auto kwin = connectKwinFakeInput(&kwinGrant)) {
        tell(CompositorGrant::KwinFakeInput);
        return kwin;
    }
    // The search ends here, since a session run by KWin has no mutter to ask, and the user can act
    // on this notice.
    if (kwinGrant == FakeInputGrant::NotGranted) {
        if (why) *why = QString::fromUtf8(kNotGrantedNotice);
        tell(CompositorGrant::KwinNotGranted);
        return nullptr;
    }
    // A null result is reported as None and leaves *why untouched, so finding no route at all
    // gives no notice at this point.
    auto mutter = connectMutterRemoteDesktop();
    tell(mutter ? CompositorGrant::MutterRemoteDesktop : CompositorGrant::None);
    return mutter;
}

}  // namespace qelvan::compositor
