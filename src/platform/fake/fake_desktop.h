#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "platform/desktop.h"
#include "platform/keystroke_sender.h"

namespace qelvan {

// A desktop for tests: answers from its fields and records every call.
class FakeDesktop : public Desktop {
  public:
    WindowHandle foreground = 0;
    WindowHandle root = 0x7F000001;  // far from the handles Qt gives test windows
    ScreenRect screen{0, 0, 1024, 768};
    std::vector<Monitor> monitorList;  // empty: the desktop does not tell its monitors apart
    std::map<WindowHandle, ScreenRect> rects;
    std::optional<int> repeatDelayMs;

    std::vector<WindowHandle> activations;
    std::vector<std::pair<int, int>> pointerMoves;
    std::vector<std::pair<WindowHandle, bool>> topmostCalls;

    WindowHandle foregroundWindow() override { return foreground; }
    WindowHandle desktopWindow() override { return root; }
    void activate(WindowHandle window) override { activations.push_back(window); }
    ScreenRect windowRect(WindowHandle window) override {
        if (window == root) return screen;
        auto it = rects.find(window);
        return it == rects.end() ? ScreenRect{} : it->second;
    }
    std::vector<Monitor> monitors() override { return monitorList; }
    std::optional<int> keyRepeatDelayMs() override { return repeatDelayMs; }
    // The switch key taken, and its presses: pressSwitchKey() presses it.
    QString switchKey;
    std::function<void()> switchKeyPressed;
    SwitchKey takeSwitchKey(const QString& name, std::function<void()> pressed) override {
        switchKey = name;
        switchKeyPressed = std::move(pressed);
        return SwitchKey::Taken;
    }
    void releaseSwitchKey() override {
        switchKey.clear();
        switchKeyPressed = nullptr;
    }
    void pressSwitchKey() {
        if (switchKeyPressed) switchKeyPressed();
    }
    void setPointerPos(int x, int y) override { pointerMoves.emplace_back(x, y); }
    void setTopmost(WindowHandle window, bool on) override {
        topmostCalls.emplace_back(window, on);
    }
};

// A keystroke sender for tests: records each sequence it was given and what it typed.
class FakeKeystrokeSender : public KeystrokeSender {
  public:
    QStringList sequences;  // every well-formed sequence, in order
    std::vector<KeyAction> typed;
    bool secretField = false;  // the focused field is a password field
    bool typesIntoSecretField() override { return secretField; }

    // Every typed key as text: characters as themselves, named keys as <Name>.
    QString typedText() const { return describeKeyActions(typed); }
    void clear() {
        sequences.clear();
        typed.clear();
    }

    bool send(QStringView sequence) override {
        if (!KeystrokeSender::send(sequence)) return false;
        sequences << sequence.toString();
        return true;
    }

  protected:
    void type(const std::vector<KeyAction>& actions) override {
        typed.insert(typed.end(), actions.begin(), actions.end());
    }
};

}  // namespace qelvan
