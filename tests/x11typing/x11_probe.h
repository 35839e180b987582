#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Desktop questions for the tests, asked over an X connection of the probe's own.

// How many keycodes of the X keymap have no symbols at all; -1 without a display.
int countSpareKeycodes();

// The first managed window (in the window manager's _NET_CLIENT_LIST) whose title is exactly
// this, waiting up to timeoutMs for it to appear and be viewable; 0 when none did.
std::uint64_t findWindowByTitle(const QString& title, int timeoutMs);

// The names of the atoms in the window's _NET_WM_STATE.
QStringList windowStates(std::uint64_t window);

// The root window of the default screen.
std::uint64_t rootWindow();

// Writes the root window's _NET_ACTIVE_WINDOW as a window manager does.
void setActiveWindowProperty(std::uint64_t window);

// Sets the window's WM_CLASS (instance and class name), as another program names its windows.
void setWindowClass(std::uint64_t window, const char* instance, const char* windowClass);
