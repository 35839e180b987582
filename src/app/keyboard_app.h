#pragma once

#include <QDir>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app/learning.h"
#include "app/draft_store.h"
#include "app/scan_speech.h"
#include "app/scan_switches.h"
#include "app/settings.h"
#include "data/table_files.h"
#include "input/composition_send.h"
#include "input/dwell.h"
#include "input/scanner.h"
#include "input/window_input.h"
#include "model/keyboard_model.h"
#include "output/send_queue.h"
#include "output/target.h"
#include "platform/desktop.h"
#include "platform/keystroke_sender.h"
#include "platform/login_start.h"
#include "windows/composition_text_box.h"
#include "windows/keyboard_window.h"
#include "windows/notice_window.h"

namespace qelvan {

// One keyboard window with everything behind it: its model, its target, its handlers.
struct KeyboardSide : PointerPlacer {
    KeyboardSide(Desktop& desktop, KeystrokeSender& system, bool composition, double zoom,
                 std::function<std::pair<WindowHandle, WindowHandle>()> ownWindows,
                 std::function<void(QPoint)> pointerPlaced);

    void placePointer(PointerGoal goal) override;

    Desktop& desktop;
    std::function<void(QPoint)> pointerPlaced;
    KeyboardWindow window;
    KeyboardModel model;
    Target target;
    std::unique_ptr<CompositionTextBox> textBox;  // composition board only
    std::unique_ptr<WindowInput> input;
    std::unique_ptr<CompositionSend> send;  // composition board only
    // While scanning, the pointer stays where the user has it: the scan, not the pointer,
    // shows where the next pick starts.
    bool pointerStays = false;
    // Distance between the two windows' key panels, measured at the first switch from here.
    std::optional<int> switchOffsetTwips;
    // The phrase and hint lists were read (after the first drawing, or when first needed).
    bool phrasesRead = false;
};

// The program: the desktop, the direct window from the start, and the composition board from
// the first time it is needed.
class KeyboardApp {
  public:
    using ErrorHandler = std::function<void(const TableFileError&)>;

    // settings: what this run starts with; a settings file, when given, keeps what the user
    // changes (stored: what the file held, which command-line options do not change).
    KeyboardApp(std::unique_ptr<Desktop> desktop, std::unique_ptr<KeystrokeSender> sender,
                QDir tables, ErrorHandler onTableError, Settings settings = {},
                SettingsFile* settingsFile = nullptr, Settings stored = {});
    ~KeyboardApp();

    // Starts the direct window; false when the table files could not be read.
    bool start();
    // Builds the composition board's window ahead of need, so that the first capture has only
    // the board's start-up (reading the tables) left to do. Nothing is read here.
    void prepareCompositionBoard();
    bool hasCompositionBoard() const { return boardStarted_; }

    KeyboardSide& direct() { return *direct_; }
    // Brings the composition board into being, hidden and started up, on first use.
    KeyboardSide& board();
    KeyboardWindow& directWindow() { return direct_->window; }
    KeyboardWindow& compositionBoard() { return board().window; }
    Desktop& desktop() { return *desktop_; }

    // Reads the side's phrase and hint lists unless it has (they are read once the window is
    // first drawn, or when a cell needs them first); a table that has become unreadable since
    // the start ends the program, as it would have stopped the start.
    void readPhrases(KeyboardSide& side);

    // Ends the program: nothing more is typed, also by a handler waiting in a pause.
    void quit();
    // Quits now, or as soon as the composition board's text box is empty.
    void quitWhenNothingComposed();
    bool closing() const { return closing_; }

    const Settings& settings() const { return settings_; }
    // The keyboard's size, 1 to 3: both windows keep their grid, text and target.
    void setZoom(double zoom);
    // The colours of both windows.
    void setTheme(Theme theme);
    // Dwell clicking on with this delay, or off.
    void setDwell(bool on, int ms);
    DwellClicker& dwell() { return dwell_; }
    // Switch scanning in this mode (dwell clicking goes off), or off; the switch key of the
    // settings is taken while scanning is on.
    void setScan(ScanMode mode, int intervalMs);
    Scanner& scanner() { return scanner_; }
    // Auditory scanning on or off (kept); unset, it is on while scanning runs and a screen
    // reader runs, following the reader as it turns on and off.
    void setSpeak(bool on);
    bool speaking() const { return speech_.speaking(); }
    // Where auditory scanning speaks, and how to tell whether a screen reader runs (before
    // start).
    void setSpeech(ScanSpeech::Opener opener, std::function<bool()> screenReaderRunning);
    // The session's screen reader turned on or off.
    void screenReaderTurned(bool on);
    // Whether the screen reader says the toolkit's announcements; where not, a toggle's new
    // state is said through the desktop's speech while a screen reader runs.
    void setReaderSaysAnnouncements(bool says) { readerSaysAnnouncements_ = says; }
    // A switch press: a mouse button over a keyboard window, or the switch key.
    void switchPressed(Button button);
    // The tray icon with its menu, where the desktop has a tray.
    void showTrayIcon();
    // The folder whose tables the windows use.
    const QDir& tables() const { return tables_; }
    // Another table set while running: both windows read the set in the folder and start over
    // on it, on the boards they showed, and the choice is kept. When the set cannot be read the
    // error is reported, the windows keep the set they have, and false is returned.
    bool switchTables(const QString& folder);
    // The user's entry for starting the keyboard at login, offered in the tray menu.
    void setLoginStart(std::unique_ptr<LoginStart> entry) { loginStart_ = std::move(entry); }
    // Starts at login (on the set in use) or no longer; false, told to the user, when the
    // entry cannot be changed.
    bool setStartAtLogin(bool on);
    // The monitors changed: a window no longer wholly on one comes onto the nearest (the
    // toolkit's screen signals call this once they settle).
    void monitorsChanged();
    // Both windows back at their start places, and the one shown in sight (also from the tray,
    // out of minimising); the remembered places are forgotten.
    void returnToStart();
    // A notice without a window over the desktop: to standard error, and as the tray icon's
    // message where there is a tray.
    void tellQuietly(const QString& notice);
    // A notice the user reads and closes: to standard error unless the teller logged it, and in
    // the keyboard's own notice window, which never takes the focus (quietly instead while
    // notices are quiet).
    void tell(const QString& notice, bool logged = false);
    // Started at login: no window goes over the desktop the user is arriving at.
    void setQuietNotices(bool quiet) { quietNotices_ = quiet; }
    // Keeps the composition board's text in the store as it changes, and brings back what an
    // earlier run kept there when the board comes into being (after start).
    void keepBoardText(DraftStore* store);
    // How long a change to the board's text may wait before it is written.
    static constexpr int kDraftDelayMs = 250;

    // Learns from the picks into the file at the path, before start (without it nothing is
    // learned, whatever the settings say).
    void useLearnedWords(const QString& path);
    Learning* learning() { return learning_.get(); }
    // Learning on (the file is read if it was not) or off; kept.
    void setLearning(bool on);
    // Learns the user's texts; what each gave, for the user.
    QStringList learnFromFiles(const QStringList& paths);
    // Forgets everything learned.
    bool forgetLearned();

  private:
    std::unique_ptr<KeyboardSide> makeSide(bool composition);
    void wire(KeyboardSide& side);
    std::pair<WindowHandle, WindowHandle> ownWindows();
    void switchFrom(KeyboardSide& from);
    void minimise(KeyboardSide& side);
    // A control clicked without the pointer (dwell clicking, scanning): down, then up.
    void clickControl(DwellTarget target, Button button, bool down);
    KeyboardSide* sideOf(const DwellTarget& target);
    // The keyboard window shown, if any.
    KeyboardSide* shownSide();
    bool belongsToKeyboard(QObject* object);
    void applyScan();
    void applySpeech();
    bool screenReaderOn();
    SpeechLanguage speechLanguage() const;
    // A toggle's new state, for a screen reader's user, who would not hear it otherwise: the
    // toggle is not focused, and the pointer has not moved.
    void sayToggled(KeyboardSide& side, DwellTarget::Kind toggle);
    // What auditory scanning says for the stop, on the window shown.
    QString stopWords(const ScanItem& item);
    void takeSwitchKey();
    void refreshTrayChecks();
    // Keeps the whole window on one monitor.
    void keepOnScreen(KeyboardWindow& window);
    void followMonitors();
    void rememberPositions();
    void store(const std::function<void(Settings&)>& change);
    void applyLearning();
    void addLearningToTray();
    void showLearned();
    // The text in the notice window, off the keyboard shown.
    void showNotice(const QString& text);
    void boardTextChanged();
    // Puts the text an earlier run kept into the board.
    void restoreBoardText();
    void saveBoardText();

    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<KeystrokeSender> sender_;
    // Both windows' outputs in the order of their presses; it outlives the windows' handlers.
    SendQueue sends_;
    QDir tables_;
    TableReadCache tableCache_;  // the two windows share what they read from the same bytes
    ErrorHandler onTableError_;
    std::unique_ptr<KeyboardSide> direct_;
    std::unique_ptr<KeyboardSide> board_;
    bool boardStarted_ = false;
    bool closing_ = false;
    Settings settings_;
    SettingsFile* settingsFile_;
    Settings stored_;
    DwellClicker dwell_;
    ScanSpeech speech_;
    std::function<bool()> screenReaderRunning_;
    std::optional<bool> screenReaderOn_;  // as last turned; asked while never turned
    ScanSpeech::Opener speechOpener_;
    bool readerSaysAnnouncements_ = false;
    // The desktop's speech for a toggle's new state, opened when first needed.
    std::unique_ptr<Speech> toggleSpeech_;
    SpeechLanguage toggleSpeechLanguage_ = SpeechLanguage::Mandarin;
    Scanner scanner_;
    ScanSwitches switches_;
    bool switchKeyTaken_ = false;
    KeyboardSide* minimised_ = nullptr;  // the window minimised last
    std::unique_ptr<QMenu> trayMenu_;
    std::function<void()> trayChecks_;  // the menu's check marks follow the settings
    std::unique_ptr<LoginStart> loginStart_;
    std::unique_ptr<Learning> learning_;
    QTimer monitorsSettled_;
    std::unique_ptr<NoticeWindow> notices_;
    bool quietNotices_ = false;
    DraftStore* drafts_ = nullptr;
    QString keptText_;  // what an earlier run kept, until the board comes into being
    QTimer draftTimer_;
    bool draftProblemTold_ = false;
};

// Shows the table error to the user (message box and standard error).
void reportTableError(const TableFileError& error);

}  // namespace qelvan
