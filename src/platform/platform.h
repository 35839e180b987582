#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "platform/desktop.h"
#include "platform/keystroke_sender.h"
#include "platform/login_start.h"

namespace qelvan {

// Called before the QApplication is made: chooses the toolkit's window system where the
// keyboard's windows need a particular one (X11 windows under XWayland in a Wayland session).
void chooseToolkitPlatform();
// Why the toolkit cannot open a window on the display chosen, or empty when it can (asked
// after chooseToolkitPlatform).
QString displayProblem();
// The real desktop: Win32 on Windows; on Linux a Wayland compositor's when it offers virtual
// keyboards and the list of toplevel windows, X11 otherwise (chosen when the program runs).
std::unique_ptr<Desktop> createSystemDesktop();
// Types into the focused window of the real desktop.
std::unique_ptr<KeystrokeSender> createSystemKeystrokeSender();
// The user's entry for starting the keyboard at login.
std::unique_ptr<LoginStart> createLoginStart();
// Calls unreached once when a screen reader turns accessibility on for the session later and
// the toolkit stays unreachable for it; it lasts as long as owner.
void watchAssistiveTechnology(QObject* owner, std::function<void()> unreached);
// Whether a screen reader runs in the session now.
bool screenReaderRunning();
// Calls turned with the new state each time the session's screen-reader switch turns on or
// off, for as long as owner lasts.
void followScreenReader(QObject* owner, std::function<void(bool)> turned);
// Whether the screen readers here say the toolkit's announcements of a window without the
// focus (Orca 48 does); where not, the keyboard says such words with the desktop's speech.
bool screenReaderSaysAnnouncements();

}  // namespace qelvan
