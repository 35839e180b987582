/*
 * Ties the keyboard's windows to their input, output, settings and helpers. There are up to two
 * sides: start() makes the direct one, and board() makes and starts the composition board on first
 * use, so loops over both must allow for a null or unstarted board. Window signals, dwell clicks
 * and scan picks all end in the side's WindowInput, which types into the text box or the target
 * window. Setting changes go through store() and are then applied from settings_. Once quit() has
 * set closing_, queued and delayed work checks it and does nothing.
 */
#include "app/keyboard_app.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/start_at_login.h"
#include "app/startup.h"
#include "input/scan_words.h"
#include "output/pacing.h"
#include "platform/monitor_placement.h"
#include "windows/keyboard_accessible.h"

namespace qelvan {

// The model takes its caption from the window's title, so the window has to be constructed before
// the model.
KeyboardSide::KeyboardSide(Desktop& d, KeystrokeSender& system, bool composition, double zoom,
                           std::function<std::pair<WindowHandle, WindowHandle>()> ownWindows,
                           std::function<void(QPoint)> placed)
    : desktop(d),
      pointerPlaced(std::move(placed)),
      window(d, composition, zoom),
      model(composition, window.title().caption()),
      target(d, system, std::move(ownWindows)) {
    // Having a text box is what marks a composition side later: wire() chooses the output by it
    // and connects the send button only when it is there.
    if (composition)
        textBox = std::make_unique<CompositionTextBox>(*window.textBox(), window.textBoxKeys());
}

void KeyboardSide::placePointer(PointerGoal goal) {
    // A finger is not where the mouse pointer would be put: the next touch lands where it goes.
    if (pointerStays || window.touchDriven()) return;
    const QPoint corner = window.cornerTwips(goal);
    const ScreenRect rect = desktop.windowRect(window.handle());
    const bool composition = window.isComposition();
    const double zoom = window.zoom();
    const QPoint p = goal.place == PointerGoal::Place::Key
                         ? keyPointerPosition(corner.x(), corner.y(), rect, composition, zoom)
                         : cellPointerPosition(corner.x(), corner.y(), rect, composition, zoom);
    // The dwell clicker is told the place before the pointer moves, so that it already knows of it
    // when the move comes back as a pointer event.
    pointerPlaced(p);
    desktop.setPointerPos(p.x(), p.y());
}

KeyboardApp::KeyboardApp(std::unique_ptr<Desktop> desktop, std::unique_ptr<KeystrokeSender> sender,
                         QDir tables, ErrorHandler onTableError, Settings settings,
                         SettingsFile* settingsFile, Settings stored)
    : desktop_(std::move(desktop)),
      sender_(std::move(sender)),
      tables_(std::move(tables)),
      onTableError_(std::move(onTableError)),
      settings_(settings),
      settingsFile_(settingsFile),
      stored_(stored),
      dwell_(DwellClicker::Actions{[this](DwellTarget t, Button b) { clickControl(t, b, true); },
                                   [this](DwellTarget t, Button b) { clickControl(t, b, false); },
                                   [this](std::optional<DwellTarget> t, double progress) {
                                       // Either side can be missing here: the board is made on
                                       // first use, and the direct window does not exist until
                                       // start().
                                       for (KeyboardSide* side : {direct_.get(), board_.get()})
                                           if (side) side->window.showDwell(t, progress);
                                   },
                                   [this](bool armed) {
                                       for (KeyboardSide* side : {direct_.get(), board_.get()})
                                           if (side) side->window.showRightClickArmed(armed);
                                   }}),
      speech_([this](const QString& problem) { tellQuietly(problem); }),
      scanner_(Scanner::Actions{[this]() -> const KeyboardModel* {
                                    KeyboardSide* side = shownSide();
                                    return side ? &side->model : nullptr;
                                },
                                [this](const std::vector<DwellTarget>& targets, bool rightButton) {
                                    for (KeyboardSide* side : {direct_.get(), board_.get()}) {
                                        if (!side) continue;
                                        side->window.showScanHighlight(targets);
                                        side->window.showRightClickArmed(rightButton);
                                    }
                                },
                                [this](DwellTarget t, Button b) {
                                    // sideOf() gives null for a board that has not started, so a
                                    // target there is dropped rather than bringing the board into
                                    // being.
                                    KeyboardSide* side = sideOf(t);
                                    if (!side || closing_) return;
                                    // A key is pointed at before it is pressed, as the pointer
                                    // would.
                                    if (t.kind == DwellTarget::Kind::Key && b == Button::Left)
                                        side->input->hoverKey(t.index);
                                    const bool pick =
                                        t.kind == DwellTarget::Kind::Cell && b == Button::Left;
                                    // The name is taken before the click, because the pick can put
                                    // something else into the cell.
                                    const QString typed =
                                        pick ? spokenName(side->window, t) : QString();
                                    clickControl(t, b, true);
                                    // The first half of the click may already have ended the
                                    // program: a Close target calls quit() on the way down, which
                                    // sets closing_. The second half and the speech are then left
                                    // out.
                                    if (!closing_) clickControl(t, b, false);
                                    if (closing_) return;
                                    // Said with the next stop: what the pick typed, or the toggle's
                                    // new state.
                                    if (pick) speech_.did(typed);
                                    if (t.kind == DwellTarget::Kind::LevelToggle ||
                                        t.kind == DwellTarget::Kind::SchemeToggle)
                                        speech_.did(spokenName(side->window, t));
                                },
                                [this](DwellTarget t) {
                                    KeyboardSide* side = sideOf(t);
                                    if (!side || closing_) return;
                                    if (t.kind == DwellTarget::Kind::Key)
                                        side->input->hoverKey(t.index);
                                    if (t.kind == DwellTarget::Kind::Cell) {
                                        readPhrases(*side);  // the title shows the cell's hint
                                        side->input->hoverCell(t.index);
                                    }
                                },
                                [this](const ScanItem* item) {
                                    // A null item means the scan rests on no stop, so the speech
                                    // is told to stop instead of being given words.
                                    if (!item) return speech_.stopped();
                                    speech_.arrived(stopWords(*item));
                                }}),
      switches_([this](QObject* o) { return belongsToKeyboard(o); },
                [this](Button b) { switchPressed(b); }) {
    // Only settings_ is changed, not stored_, so the user's saved dwell choice is not overwritten
    // merely because this run starts with scanning on.
    if (settings_.scanMode != ScanMode::Off) settings_.dwellOn = false;  // scanning wins
    if (settings_.dwellOn) dwell_.setDelay(settings_.dwellMs);
    // Installed on the application object, the filter sees the events of every object in the
    // program's main thread; belongsToKeyboard() tells it which ones concern the two keyboard
    // windows.
    QCoreApplication::instance()->installEventFilter(&switches_);
    draftTimer_.setSingleShot(true);
    QObject::connect(&draftTimer_, &QTimer::timeout, [this] { saveBoardText(); });
}

KeyboardApp::~KeyboardApp() = default;

std::pair<WindowHandle, WindowHandle> KeyboardApp::ownWindows() {
    // Reading the composition board's handle brings the board into being on first use.
    const WindowHandle board = this->board().window.handle();
    // direct_ is dereferenced without a test, so this may be called only after makeSide() has
    // returned the direct side to start().
    return {board, direct_->window.handle()};
}

std::unique_ptr<KeyboardSide> KeyboardApp::makeSide(bool composition) {
    auto side = std::make_unique<KeyboardSide>(
        *desktop_, *sender_, composition, settings_.zoom, [this] { return ownWindows(); },
        [this](QPoint at) { dwell_.pointerPlaced(at); });
    // The board can be made long after the settings were applied, and the apply methods visit just
    // the sides that exist. So a new side gets the current scan, learning and theme state here.
    side->pointerStays = settings_.scanMode != ScanMode::Off;
    if (learning_ && settings_.learning) side->model.setLearning(learning_->words());
    side->model.setTheme(settings_.theme);
    side->window.setTheme(settings_.theme);
    // The handlers connected here keep a reference to the KeyboardSide. Handing the unique_ptr on
    // moves the pointer and not the object, so the reference stays good as long as the side lives.
    wire(*side);
    return side;
}

void KeyboardApp::wire(KeyboardSide& side) {
    KeyboardWindow& w = side.window;
    // The board types into its own text box and the direct side straight into the target window.
    // WindowInput sees just the common Output and need not know which it has.
    Output& output = side.textBox ? static_cast<Output&>(*side.textBox) : side.target;
    WindowInput::Hooks hooks{
        [this, &side] {
            side.window.showModel(side.model);
            if (learning_) learning_->changed();
        },
        [&side] { side.window.showKeyCaptions(side.model); },
        [&side] { side.target.applyCaptureRule(); },
        [this, &side] { switchFrom(side); },
    };
    const int repeatDelay = desktop_->keyRepeatDelayMs().value_or(kDefaultRepeatDelayMs);
    side.input = std::make_unique<WindowInput>(side.model, output, side, sends_, std::move(hooks),
                                               repeatDelay);
    // The handlers below copy this raw pointer, so side.input must not be replaced once the
    // signals are connected.
    WindowInput* in = side.input.get();
    // Cells need the phrase and hint lists, read after the window was first drawn.
    QObject::connect(&w, &KeyboardWindow::cellHovered, [this, &side, in](int c) {
        readPhrases(side);
        in->hoverCell(c);
    });
    QObject::connect(&w, &KeyboardWindow::cellPressed, [this, &side, in](int c, Button b) {
        readPhrases(side);
        in->pressCell(c, b);
    });
    QObject::connect(&w, &KeyboardWindow::drawn, &w, [this, &side] {
        // The zero timer lets the drawing finish and the event loop turn before the long lists are
        // read, so the window appears first. Later drawings post it too, but readPhrases() returns
        // at once after its first run.
        QTimer::singleShot(0, &side.window, [this, &side] { readPhrases(side); });
    });
    QObject::connect(&w, &KeyboardWindow::keyHovered, [in](int k) { in->hoverKey(k); });
    QObject::connect(&w, &KeyboardWindow::keyPressed,
                     [in](int k, Button b) { in->pressKey(k, b); });
    QObject::connect(&w, &KeyboardWindow::keyReleased,
                     [in](int k, Button b) { in->releaseKey(k, b); });
    QObject::connect(&w, &KeyboardWindow::titleHovered, [in] { in->hoverTitle(); });
    // The space between the controls counts as the title, so moving off a key or cell into a gap
    // has the same effect as moving to the title.
    QObject::connect(&w, &KeyboardWindow::backgroundHovered, [in] { in->hoverTitle(); });
    QObject::connect(&w, &KeyboardWindow::editKeyDown,
                     [in](EditKey k, Button b) { in->editKeyDown(k, b); });
    QObject::connect(&w, &KeyboardWindow::editKeyUp,
                     [in](EditKey k, Button b) { in->editKeyUp(k, b); });
    QObject::connect(&w, &KeyboardWindow::editKeyClicked, [in](EditKey k) { in->editKeyClick(k); });
    QObject::connect(&w, &KeyboardWindow::levelToggled, [this, &side, in] {
        in->toggleLevel();
        sayToggled(side, DwellTarget::Kind::LevelToggle);
    });
    QObject::connect(&w, &KeyboardWindow::schemeToggled, [this, &side, in] {
        in->toggleScheme();
        sayToggled(side, DwellTarget::Kind::SchemeToggle);
    });
    QObject::connect(&w, &KeyboardWindow::targetWanted, [this, &side] {
        // Queued behind the sends that are still waiting, so the focus does not change under them.
        // closing_ is tested when the job runs, since quit() may have come in between.
        sends_.post([this, &side] {
            if (!closing_) side.target.focus();
        });
    });
    QObject::connect(&w, &KeyboardWindow::minimiseClicked, [this, &side] { minimise(side); });
    QObject::connect(&w, &KeyboardWindow::closeClicked, [this] { quit(); });
    QObject::connect(&w, &KeyboardWindow::pointerAt,
                     [this](std::optional<DwellTarget> t, QPoint at) { dwell_.pointerAt(t, at); });
    QObject::connect(&w, &KeyboardWindow::dragged, [this] { rememberPositions(); });
    if (side.textBox) {
        // Only the board has a send button. The send object gets the clipboard and the closing
        // test as functions, so it needs to know nothing of KeyboardApp.
        side.send = std::make_unique<CompositionSend>(
            *side.textBox, side.target, sends_,
            [](const QString& text) {
                QClipboard* clipboard = QGuiApplication::clipboard();
                clipboard->clear();
                clipboard->setText(text);
                // The terminals that paste with Shift+Insert paste the primary selection.
                if (clipboard->supportsSelection()) clipboard->setText(text, QClipboard::Selection);
            },
            [this] { return closing_; });
        CompositionSend* send = side.send.get();
        QObject::connect(&w, &KeyboardWindow::sendPressed,
                         [send](Button b) { send->buttonDown(b); });
        QObject::connect(w.textBox(), &QPlainTextEdit::textChanged, [this] { boardTextChanged(); });
    }
}

void KeyboardApp::keepBoardText(DraftStore* store) {
    drafts_ = store;
    if (!drafts_) return;
    // The text is held in keptText_ until the board has started, because the board may not exist
    // yet. If it is running already, the text is put back at the end of this method; otherwise
    // board() does it.
    keptText_ = drafts_->load();
    if (!drafts_->problem().isEmpty()) {
        // Reading and saving share this flag, so after a failed read a failed save is not told as
        // well.
        draftProblemTold_ = true;
        tell(QStringLiteral("寫字板保存的文字無法取回 / %1").arg(drafts_->problem()));
    }
    if (boardStarted_) restoreBoardText();  // the board is there already
}

void KeyboardApp::restoreBoardText() {
    if (keptText_.isEmpty()) return;
    // What an earlier run had composed, the caret after it to go on writing.
    const QString text = std::exchange(keptText_, QString());
    board_->window.textBox()->setPlainText(text);
    board_->window.textBox()->moveCursor(QTextCursor::End);
}

void KeyboardApp::boardTextChanged() {
    // Until the kept text is back in the board, the file is what holds it.
    if (!drafts_ || !keptText_.isEmpty()) return;
    // Emptied (sent, cleared): gone from the disk at once. Otherwise written a moment after the
    // first change, however fast the changes come.
    if (board_->textBox->text().isEmpty())
        saveBoardText();
    else if (!draftTimer_.isActive())
        draftTimer_.start(kDraftDelayMs);
}

void KeyboardApp::saveBoardText() {
    // This is also called directly, when the board is emptied or the program quits, so a save that
    // is still pending is cancelled rather than done a second time.
    draftTimer_.stop();
    if (!drafts_ || !boardStarted_) return;
    // The save is tried every time, even after a failure has been told; the flag holds back the
    // repeated notice and not the attempt.
    if (drafts_->save(board_->textBox->text()) || draftProblemTold_) return;
    draftProblemTold_ = true;
    tell(QStringLiteral("寫字板的文字無法保存 / The composition board's text cannot be kept: %1")
             .arg(drafts_->problem()));
}

bool KeyboardApp::start() {
    direct_ = makeSide(false);
    // On failure the error handler runs with the window already hidden, and false goes back to the
    // caller. None of the scanning, learning or monitor watching below has begun by then.
    if (auto error =
            startUpWindow(*direct_, tables_, true, &tableCache_, settings_.directPosition)) {
        direct_->window.hide();
        onTableError_(*error);
        return false;
    }
    if (settings_.scanMode != ScanMode::Off) applyScan();
    applyLearning();
    followMonitors();
    return true;
}

void KeyboardApp::useLearnedWords(const QString& path) {
    learning_ = std::make_unique<Learning>(path, [this](const QString& p) { tellQuietly(p); });
}

void KeyboardApp::applyLearning() {
    // Without a word store learning stays off whatever the setting says. Turning it off gives the
    // models a null pointer in place of the words.
    const bool on = learning_ && settings_.learning;
    if (on) learning_->load();
    for (KeyboardSide* side : {direct_.get(), board_.get()})
        if (side) side->model.setLearning(on ? learning_->words() : nullptr);
}

void KeyboardApp::setLearning(bool on) {
    // Stored first, because applyLearning() reads the new value from settings_.
    store([on](Settings& s) { s.learning = on; });
    applyLearning();
    refreshTrayChecks();
}

QStringList KeyboardApp::learnFromFiles(const QStringList& paths) {
    if (!learning_) return {};
    readPhrases(*direct_);  // the phrase list splits the texts into words
    // This asks for a word store but not for settings_.learning, so files can be learned from
    // while learning is switched off.
    learning_->load();
    return learning_->learnFiles(paths, direct_->model.tables);
}

bool KeyboardApp::forgetLearned() {
    if (!learning_) return false;
    for (KeyboardSide* side : {direct_.get(), board_.get()})
        if (side) side->model.learner().breakRun();
    return learning_->forget();
}

void KeyboardApp::keepOnScreen(KeyboardWindow& window) {
    keepOnMonitor(window, monitorsOf(*desktop_));
}

void KeyboardApp::followMonitors() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    // A change comes as several signals (a screen goes, the others' areas change); the windows
    // move once, after the last.
    monitorsSettled_.setSingleShot(true);
    // Each signal starts the 100 ms again. With signals at 0, 40 and 90 ms the windows are moved
    // once, at about 190 ms.
    monitorsSettled_.setInterval(100);
    QObject::connect(&monitorsSettled_, &QTimer::timeout, [this] { monitorsChanged(); });
    auto watch = [this](QScreen* screen) {
        QObject::connect(screen, &QScreen::availableGeometryChanged, &monitorsSettled_,
                         qOverload<>(&QTimer::start));
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    QObject::connect(app, &QGuiApplication::screenAdded, &monitorsSettled_,
                     [this, watch](QScreen* s) {
                         // A screen added later has to be watched like the first ones, or changes
                         // to its usable area would go unnoticed.
                         watch(s);
                         monitorsSettled_.start();
                     });
    QObject::connect(app, &QGuiApplication::screenRemoved, &monitorsSettled_,
                     qOverload<>(&QTimer::start));
}

void KeyboardApp::monitorsChanged() {
    if (closing_) return;
    // Where the user put the keyboard stays remembered: it is there again when the monitor is.
    for (KeyboardSide* side : {direct_.get(), boardStarted_ ? board_.get() : nullptr})
        if (side) keepOnScreen(side->window);
}

void KeyboardApp::returnToStart() {
    if (closing_) return;
    KeyboardSide* shown = shownSide();
    for (KeyboardSide* side : {direct_.get(), boardStarted_ ? board_.get() : nullptr})
        if (side) placeAtStart(side->window, *desktop_);
    // A keyboard minimised out of sight comes back too.
    if (!shown) {
        // minimised_ names the window last minimised through minimise(). If there was none, the
        // direct window is the one to bring back.
        KeyboardSide* hidden = minimised_ ? minimised_ : direct_.get();
        // A window minimised to the task bar needs showNormal(); one that was hidden altogether is
        // not in the minimised state and needs show().
        if (hidden->window.isMinimized())
            hidden->window.showNormal();
        else
            hidden->window.show();
    }
    // It starts there again, as before the user first placed it.
    store([](Settings& s) {
        s.directPosition.reset();
        s.boardPosition.reset();
    });
}

void KeyboardApp::store(const std::function<void(Settings&)>& change) {
    // settings_ is what holds in this run and stored_ is what goes to the file. The same change is
    // made to both, so a value that differs for this run alone is not written out by an unrelated
    // change. If saving fails, the change still holds until the program ends.
    change(settings_);
    change(stored_);
    if (settingsFile_ && !settingsFile_->save(stored_))
        std::fprintf(stderr, "qelvan: %s\n", qPrintable(settingsFile_->problem()));
}

void KeyboardApp::rememberPositions() {
    const QPoint direct = direct_->window.cornerOnScreen();
    // While the board has not started, its saved position is left as it was instead of being
    // replaced by that of a window that was never placed.
    const std::optional<QPoint> board =
        boardStarted_ ? std::optional<QPoint>(board_->window.cornerOnScreen()) : std::nullopt;
    store([&](Settings& s) {
        s.directPosition = direct;
        if (board) s.boardPosition = board;
    });
}

void KeyboardApp::setZoom(double zoom) {
    zoom = std::clamp(zoom, Settings::kMinZoom, Settings::kMaxZoom);
    // A board that is prepared but not started is included, since it was built with the old zoom.
    // The window is kept on screen last, when it has its new size.
    for (KeyboardSide* side : {direct_.get(), board_.get()}) {
        if (!side) continue;
        side->window.setZoom(zoom);
        side->window.showKeyCaptions(side->model);
        side->window.showModel(side->model);
        side->switchOffsetTwips.reset();  // the panels are further apart now
        keepOnScreen(side->window);
    }
    scanner_.redraw();
    store([zoom](Settings& s) { s.zoom = zoom; });
}

void KeyboardApp::setTheme(Theme theme) {
    for (KeyboardSide* side : {direct_.get(), board_.get()}) {
        if (!side) continue;
        side->model.setTheme(theme);
        side->window.setTheme(theme);
        side->window.showModel(side->model);
    }
    scanner_.redraw();
    store([theme](Settings& s) { s.theme = theme; });
}

bool KeyboardApp::switchTables(const QString& folder) {
    const QDir dir(folder);
    // Everything is read before anything changes, so that a broken set leaves the old one.
    std::vector<std::pair<KeyboardSide*, TableData>> read;
    // Each running side needs tables of its own; the cache spares the second one the work for
    // files already read. An unstarted board is left out because it will read from tables_ when it
    // starts.
    for (KeyboardSide* side : {direct_.get(), boardStarted_ ? board_.get() : nullptr}) {
        if (!side) continue;
        TableData data;
        std::optional<TableFileError> error = loadTables(dir, data, &tableCache_);
        if (!error) error = buildPhraseIndex(dir, data, &tableCache_);
        if (!error) error = loadHints(dir, data, &tableCache_);
        if (error) {
            onTableError_(*error);
            return false;
        }
        read.emplace_back(side, std::move(data));
    }
    // From here on nothing can fail. tables_ changes together with the models, so a side that
    // reads its lists later reads them from the new folder.
    tables_ = dir;
    for (auto& [side, data] : read) {
        side->model.replaceTables(std::move(data));
        side->model.tables.startLine.clear();  // needed by the start alone
        side->window.showKeyCaptions(side->model);
        side->window.showModel(side->model);
        keepOnScreen(side->window);
    }
    // The absolute path is stored, so the folder is found again whatever the working directory of
    // the next start.
    store([&](Settings& s) { s.tables = dir.absolutePath(); });
    applySpeech();  // the voice of the new set's language
    // The entry starts the set last chosen.
    if (loginStart_ && loginStart_->isOn()) setStartAtLogin(true);
    return true;
}

bool KeyboardApp::setStartAtLogin(bool on) {
    if (!loginStart_) return false;
    const bool done = on ? loginStart_->turnOn(loginProgram(), loginArguments(tables_.path()))
                         : loginStart_->turnOff();
    if (!done) {
        tell(QStringLiteral("開機時啟動: %1").arg(loginStart_->problem()));
    }
    // Done after a failure too, so that the tray menu does not keep a tick for something that did
    // not happen.
    refreshTrayChecks();
    return done;
}

void KeyboardApp::tellQuietly(const QString& notice) {
    std::fprintf(stderr, "qelvan: %s\n", qPrintable(notice));
    if (!direct_ || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    QSystemTrayIcon& icon = direct_->window.tray();
    // Qt shows no message for a tray icon that is not visible, so the icon is made visible first.
    icon.setVisible(true);
    icon.showMessage(QStringLiteral("Qelvan"), notice, QSystemTrayIcon::Information);
}

void KeyboardApp::tell(const QString& notice, bool logged) {
    // A notice window is placed by the keyboard's frame, so before there is a direct window the
    // notice takes the quiet way.
    if (quietNotices_ || !direct_) return tellQuietly(notice);
    if (!logged) std::fprintf(stderr, "qelvan: %s\n", qPrintable(notice));
    showNotice(notice);
}

void KeyboardApp::showNotice(const QString& text) {
    if (!notices_) notices_ = std::make_unique<NoticeWindow>(*desktop_);
    KeyboardSide* side = shownSide();
    const QWidget& keyboard = side ? static_cast<QWidget&>(side->window) : direct_->window;
    notices_->tell(text, keyboard.frameGeometry());
}

void KeyboardApp::setDwell(bool on, int ms) {
    ms = std::clamp(ms, Settings::kMinDwellMs, Settings::kMaxDwellMs);
    dwell_.setDelay(on ? std::optional<int>(ms) : std::nullopt);
    // Worked out before store(), which changes the very value it tests. Dwelling and scanning
    // exclude each other: whichever is turned on turns the other off, here and in setScan().
    const bool scanOff = on && settings_.scanMode != ScanMode::Off;
    store([on, ms, scanOff](Settings& s) {
        s.dwellOn = on;
        // The delay is kept even when dwelling is turned off, so the chosen time is not lost.
        s.dwellMs = ms;
        if (scanOff) s.scanMode = ScanMode::Off;
    });
    if (scanOff) applyScan();
    refreshTrayChecks();
}

void KeyboardApp::setScan(ScanMode mode, int intervalMs) {
    intervalMs = std::clamp(intervalMs, Scanner::kMinIntervalMs, Scanner::kMaxIntervalMs);
    const bool dwellOff = mode != ScanMode::Off && dwell_.delay();
    if (dwellOff) dwell_.setDelay(std::nullopt);
    store([mode, intervalMs, dwellOff](Settings& s) {
        s.scanMode = mode;
        s.scanIntervalMs = intervalMs;
        if (dwellOff) s.dwellOn = false;
    });
    applyScan();
    refreshTrayChecks();
}

void KeyboardApp::applyScan() {
    // Brings everything that depends on scanning into line with settings_, so callers store the
    // new mode before calling. The scanner comes last because setting its mode may highlight and
    // say a first stop, for which the switches and the voice have to be ready.
    const bool on = settings_.scanMode != ScanMode::Off;
    switches_.setActive(on);
    for (KeyboardSide* side : {direct_.get(), board_.get()})
        if (side) side->pointerStays = on;
    takeSwitchKey();
    applySpeech();  // before the scan's first stop, which is said
    scanner_.setMode(settings_.scanMode, settings_.scanIntervalMs);
}

void KeyboardApp::setSpeech(ScanSpeech::Opener opener, std::function<bool()> screenReaderRunning) {
    // The opener is copied before it is moved on: speech_ uses it for scanning, and sayToggled()
    // opens a separate voice with the copy.
    speechOpener_ = opener;
    speech_.setOpener(std::move(opener));
    screenReaderRunning_ = std::move(screenReaderRunning);
}

void KeyboardApp::screenReaderTurned(bool on) {
    // The state is unknown until the first report. An empty optional equals neither true nor
    // false, so the first report always gets past this test.
    if (screenReaderOn_ == on) return;
    screenReaderOn_ = on;
    if (!on) toggleSpeech_.reset();
    if (settings_.speak.has_value()) return;  // the user's choice holds
    applySpeech();
    refreshTrayChecks();
}

bool KeyboardApp::screenReaderOn() {
    // A state that was reported is preferred to asking; the function is called only while no
    // report has come.
    if (screenReaderOn_) return *screenReaderOn_;
    return screenReaderRunning_ && screenReaderRunning_();
}

SpeechLanguage KeyboardApp::speechLanguage() const {
    // A Cantonese set is read with a Cantonese voice.
    const bool cantonese =
        direct_ && direct_->model.phoneticAlphabet() == PhoneticAlphabet::Jyutping;
    return cantonese ? SpeechLanguage::Cantonese : SpeechLanguage::Mandarin;
}

void KeyboardApp::sayToggled(KeyboardSide& side, DwellTarget::Kind toggle) {
    if (closing_ || speech_.speaking()) return;  // auditory scanning says it with its next stop
    const QString words =
        spokenName(side.window, DwellTarget{toggle, 0, side.window.isComposition()});
    // An announcement that the screen reader takes is enough. Otherwise the keyboard speaks with a
    // voice of its own, but only while a screen reader is on, so that other users hear nothing.
    if (readerSaysAnnouncements_ && announce(&side.window, words)) return;
    if (!screenReaderOn()) return;
    const SpeechLanguage language = speechLanguage();
    // The voice is kept between toggles and dropped when the language changes. If it was opened
    // for Mandarin and a Jyutping set is chosen since, the next toggle opens a Cantonese one. A
    // failed opening leaves it empty, so the next toggle tries again.
    if (toggleSpeech_ && toggleSpeechLanguage_ != language) toggleSpeech_.reset();
    if (!toggleSpeech_ && speechOpener_) {
        OpenedSpeech opened = speechOpener_(language);
        if (!opened.speech)
            std::fprintf(stderr, "qelvan: a toggle's state is not said: %s\n",
                         qPrintable(opened.problem));
        toggleSpeech_ = std::move(opened.speech);
        toggleSpeechLanguage_ = language;
    }
    if (toggleSpeech_) toggleSpeech_->say(words);
}

void KeyboardApp::setSpeak(bool on) {
    store([on](Settings& s) { s.speak = on; });
    applySpeech();
    refreshTrayChecks();
}

void KeyboardApp::applySpeech() {
    const bool scanning = settings_.scanMode != ScanMode::Off;
    // The user's own choice comes first: with speak set to false nothing is said even if a screen
    // reader runs. With no choice made, the screen reader decides. Without scanning the speech is
    // off in either case.
    const bool on = scanning && settings_.speak.value_or(screenReaderOn());
    speech_.setOn(on, speechLanguage());
}

QString KeyboardApp::stopWords(const ScanItem& item) {
    const ScanWords words = scanWords(item);
    // An item either brings its own words or lists targets to be named. Of these the first with a
    // name that is not empty is said.
    if (!words.words.isEmpty()) return words.words;
    KeyboardSide* side = shownSide();
    if (!side) return {};
    for (const DwellTarget& target : words.nameOf)
        if (QString name = spokenName(side->window, target); !name.isEmpty()) return name;
    return {};
}

void KeyboardApp::takeSwitchKey() {
    const bool wanted = settings_.scanMode != ScanMode::Off && !settings_.scanKey.isEmpty();
    // Nothing is done when the key is already as wanted, so applyScan() can call this freely. A
    // key that could not be taken leaves switchKeyTaken_ false, and the next call tries again.
    if (wanted == switchKeyTaken_) return;
    if (!wanted) {
        desktop_->releaseSwitchKey();
        switchKeyTaken_ = false;
        return;
    }
    const QString& key = settings_.scanKey;
    // The key acts as the left button, so in step mode it selects and does not move on.
    switch (desktop_->takeSwitchKey(key, [this] { switchPressed(Button::Left); })) {
        case Desktop::SwitchKey::Taken:
            switchKeyTaken_ = true;
            return;
        case Desktop::SwitchKey::NotOffered:
            std::fprintf(stderr,
                         "qelvan: a switch key is not offered on this desktop (a Wayland "
                         "compositor gives no client a key of its own); the mouse buttons "
                         "over the keyboard are the switches\n");
            return;
        case Desktop::SwitchKey::UnknownKey:
            std::fprintf(stderr, "qelvan: there is no key '%s' to scan with (e.g. F9)\n",
                         qPrintable(key));
            return;
        case Desktop::SwitchKey::InUse:
            std::fprintf(stderr, "qelvan: the key '%s' is taken by another program\n",
                         qPrintable(key));
            return;
    }
}

KeyboardSide* KeyboardApp::shownSide() {
    // Null means that both windows are minimised or hidden. Callers use that to bring one back, or
    // to do without a window.
    for (KeyboardSide* side : {direct_.get(), boardStarted_ ? board_.get() : nullptr})
        if (side && side->window.isVisible() && !side->window.isMinimized()) return side;
    return nullptr;
}

bool KeyboardApp::belongsToKeyboard(QObject* object) {
    for (KeyboardSide* side : {direct_.get(), board_.get()}) {
        if (!side) continue;
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            // Comparing top-level windows takes in every child widget but leaves out menus and
            // dialogs, which are windows of their own. The native QWindow receives events as well
            // and is compared in the branch below.
            if (widget->window() == &side->window) return true;
        } else if (auto* window = qobject_cast<QWindow*>(object)) {
            if (window == side->window.windowHandle()) return true;
        }
    }
    return false;
}

void KeyboardApp::switchPressed(Button button) {
    if (scanner_.mode() == ScanMode::Off || closing_) return;
    KeyboardSide* side = shownSide();
    if (!side) {
        // Minimised: a press brings the keyboard back (only the switch key reaches here).
        KeyboardSide* hidden = minimised_ ? minimised_ : direct_.get();
        if (hidden->window.isMinimized())
            hidden->window.showNormal();
        else
            hidden->window.show();
        scanner_.restart();
        return;
    }
    side->target.applyCaptureRule();
    // In step mode the two buttons differ: right goes to the next stop, left selects, and any
    // other button is ignored. In the other modes the scan moves by itself, so every button
    // selects.
    if (scanner_.mode() == ScanMode::Step) {
        if (button == Button::Right)
            scanner_.press(ScanSwitch::Next);
        else if (button == Button::Left)
            scanner_.press(ScanSwitch::Select);
        return;
    }
    scanner_.press(ScanSwitch::Select);
}

void KeyboardApp::readPhrases(KeyboardSide& side) {
    if (side.phrasesRead) return;
    // Set before reading, so that a second call during the read returns at once. The error handler
    // can show a box that runs an event loop, and a hover or a queued drawing could then call this
    // again.
    side.phrasesRead = true;
    if (auto error = readPhrasesAndHints(side, tables_, &tableCache_)) {
        onTableError_(*error);
        std::exit(EXIT_FAILURE);
    }
}

KeyboardSide* KeyboardApp::sideOf(const DwellTarget& target) {
    if (!target.composition) return direct_.get();
    return boardStarted_ ? board_.get() : nullptr;
}

// A click without the pointer acts as the button would: down, then up.
void KeyboardApp::clickControl(DwellTarget target, Button button, bool down) {
    KeyboardSide* side = sideOf(target);
    if (!side || closing_) return;
    WindowInput& in = *side->input;
    // Keys and edit keys use both halves of a click. The other controls act on the press alone,
    // and the call for the release does nothing for them.
    switch (target.kind) {
        case DwellTarget::Kind::Cell:
            readPhrases(*side);
            if (down) in.pressCell(target.index, button);
            break;
        case DwellTarget::Kind::Key:
            if (down)
                in.pressKey(target.index, button);
            else
                in.releaseKey(target.index, button);
            break;
        case DwellTarget::Kind::EditKey: {
            const EditKey key = EditKey(target.index);
            if (down) {
                in.editKeyDown(key, button);
            } else {
                in.editKeyUp(key, button);
                // The window sends editKeyClicked apart from the release, so the click is added
                // here, after the release and for the left button only.
                if (button == Button::Left) in.editKeyClick(key);
            }
            break;
        }
        case DwellTarget::Kind::Send:
            if (down && side->send) side->send->buttonDown(button);
            break;
        case DwellTarget::Kind::LevelToggle:
        case DwellTarget::Kind::SchemeToggle:
            if (!down) break;
            if (target.kind == DwellTarget::Kind::LevelToggle)
                in.toggleLevel();
            else
                in.toggleScheme();
            sayToggled(*side, target.kind);
            break;
        case DwellTarget::Kind::Minimise:
            if (down) minimise(*side);
            break;
        case DwellTarget::Kind::Close:
            if (down) quit();
            break;
        case DwellTarget::Kind::Title:
            break;
    }
}

void KeyboardApp::prepareCompositionBoard() {
    // Builds the window without reading its tables, so it can be done ahead of need; board() still
    // has to start it before it is used.
    if (!board_) board_ = makeSide(true);
}

KeyboardSide& KeyboardApp::board() {
    if (!boardStarted_) {
        prepareCompositionBoard();
        // Set before the start-up below. That may ask for ownWindows(), which calls board() again;
        // with the flag still false, the start would begin a second time inside the first.
        boardStarted_ = true;
        // Every table is read again now; what has not changed is shared with the direct window.
        if (auto error =
                startUpWindow(*board_, tables_, false, &tableCache_, settings_.boardPosition)) {
            onTableError_(*error);
            std::exit(EXIT_FAILURE);  // the tables went away under a running keyboard
        }
        // A board made after a right click was armed has missed that notice, so it is given the
        // present state.
        board_->window.showRightClickArmed(dwell_.rightClickArmed());
        restoreBoardText();
    }
    return *board_;
}

void KeyboardApp::switchFrom(KeyboardSide& from) {
    // Read before anything moves: it tells whether the user has ever placed the keyboard, and
    // decides at the end whether the new position is saved.
    const bool remembered = stored_.directPosition || stored_.boardPosition;
    KeyboardWindow& direct = direct_->window;
    KeyboardWindow& board = this->board().window;
    if (!from.switchOffsetTwips) {
        // Measured from the two layouts once per window; the windows may move, the panels don't.
        const double directTop = direct.key(kCentreKey).y() * kTwipsPerPixel;
        const double boardTop = board.key(kCentreKey).y() * kTwipsPerPixel;
        // Keeps the centre key at the same height on the screen. If it lies at y 100 in the direct
        // window and 220 in the board, the offset is 120 pixels, held in twips. Leaving the board
        // at 300 puts the direct window at 420, and the key stays at 520; going the other way
        // subtracts the same 120.
        from.switchOffsetTwips = int(std::lrint(boardTop - directTop));
    }
    // Where the desktop has the window being left: the toolkit's idea of it can lag behind
    // the window manager's, and the other window would then appear somewhere else.
    const QPoint left = from.window.cornerOnScreen() * kTwipsPerPixel;
    from.window.hide();
    if (from.window.isComposition()) {
        direct.moveToTwips(left.x(), left.y() + *from.switchOffsetTwips);
        keepOnScreen(direct);
        direct.show();
    } else {
        board.moveToTwips(left.x(), left.y() - *from.switchOffsetTwips);
        keepOnScreen(board);
        board.show();
    }
    // Once the user has placed the keyboard, the window shown now is where it will start.
    if (remembered) rememberPositions();
}

void KeyboardApp::quitWhenNothingComposed() {
    // As long as the board holds text this looks again every second, so the program ends up to a
    // second after the text is sent or cleared.
    if (boardStarted_ && board_->textBox && !board_->textBox->text().isEmpty()) {
        QTimer::singleShot(1000, [this] { quitWhenNothingComposed(); });
        return;
    }
    quit();
}

void KeyboardApp::minimise(KeyboardSide& side) {
    // In its turn: a pick still waiting places the pointer on the window before it hides.
    sends_.post([this, &side, asked = SendQueue::Asked()] {
        pauseFrom(asked, Paced::Minimise, side.window.isComposition());
        // Closed, or switched to the other window, during the pause: nothing left to minimise.
        if (closing_ || !side.window.isVisible()) return;
        // Remembered so that returnToStart() and switchPressed() bring back this window and not
        // the other one.
        minimised_ = &side;
        side.window.minimise(QSystemTrayIcon::isSystemTrayAvailable());
    });
}

void KeyboardApp::quit() {
    // quit() can be called more than once; the closing_ test keeps a later call from saving again.
    // The board's text is written here only if a save was still pending.
    if (learning_ && !closing_) learning_->saveNow();
    if (!closing_ && draftTimer_.isActive()) saveBoardText();
    // Set before the queue is stopped and the windows are hidden, so that anything these steps set
    // off already finds the program closing.
    closing_ = true;
    sends_.stop();
    for (KeyboardSide* side : {direct_.get(), board_.get()}) {
        if (!side) continue;
        side->input->stop();
        side->window.hide();
    }
    QCoreApplication::exit(0);
}

void reportTableError(const TableFileError& error) {
    const QString message = error.message();
    // Printed before the box opens, since exec() does not return until the user closes it.
    std::fprintf(stderr, "qelvan: %s\n", qPrintable(message));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Qelvan"), message, QMessageBox::Ok);
    box.exec();
}

}  // namespace qelvan
