// The tray icon's menu: size, colours, dwell clicking, scanning and its speech, the table set,
// back to the start place, learning, about, quit.
#include <QActionGroup>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <vector>

#include "app/keyboard_app.h"
#include "app/table_sets.h"

namespace qelvan {
namespace {

// The choices lie within the ranges that SettingsFile::load() accepts, so a pick survives a
// restart. These factors are exact in binary, which lets the menu compare them with the stored
// zoom by ==.
constexpr double kZooms[] = {1, 1.25, 1.5, 2, 2.5, 3};
constexpr int kDwellTimes[] = {500, 800, 1000, 1500, 2000, 3000};
constexpr int kScanIntervals[] = {500, 800, 1000, 1500, 2000, 3000, 5000};

// What the program is, as plain text for the keyboard's notice window.
QString aboutText() {
    return QStringLiteral(
               "Qelvan %1\n滑鼠中文鍵盤: a floating on-screen keyboard for typing Traditional "
               "Chinese with the mouse alone.\n\n"
               "Free software under the GNU General Public License, version 3 or later: you may "
               "share and change it under its terms. There is no warranty.\n\n"
               "The bundled tables are made from the Unicode Character Database (Unihan) and the "
               "Rime data (essay, luna and terra pinyin, LGPL-3; the Cantonese set also from "
               "rime-cantonese, CC BY 4.0); see the NOTICE file beside them. The keyboard reads "
               "its "
               "tables from the set chosen in this menu (字盤) or given with --tables, else from "
               "the folder it was started in.")
        .arg(QCoreApplication::applicationVersion());
}

}  // namespace

void KeyboardApp::refreshTrayChecks() {
    // Empty until showTrayIcon() has built the menu, so a refresh before that, or without a tray,
    // does nothing.
    if (trayChecks_) trayChecks_();
}

void KeyboardApp::showTrayIcon() {
    // Without a system tray or a direct window no menu is built, and trayMenu_ and trayChecks_
    // stay as they were.
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !direct_) return;
    trayMenu_ = std::make_unique<QMenu>();
    QMenu* size = trayMenu_->addMenu(QStringLiteral("大小"));
    // An action group is exclusive by default, so checking one entry clears the others. A stored
    // zoom that is not in the list, such as 1.1, leaves them all unmarked.
    auto* sizes = new QActionGroup(size);
    for (double zoom : kZooms) {
        QAction* a = size->addAction(QStringLiteral("%1 %").arg(int(zoom * 100)));
        a->setCheckable(true);
        a->setChecked(zoom == settings_.zoom);
        sizes->addAction(a);
        // triggered comes from the user's choice and not from setChecked(), so marking an entry in
        // code does not set the zoom again.
        QObject::connect(a, &QAction::triggered, [this, zoom] { setZoom(zoom); });
    }

    // The colours: the usual ones, or high contrast.
    QMenu* look = trayMenu_->addMenu(QStringLiteral("配色"));
    auto* looks = new QActionGroup(look);
    for (auto [theme, name] :
         {std::pair{Theme::Normal, "標準"}, std::pair{Theme::Contrast, "高對比"}}) {
        QAction* a = look->addAction(QString::fromUtf8(name));
        a->setCheckable(true);
        a->setChecked(theme == settings_.theme);
        looks->addAction(a);
        // The lambda keeps its own copy of the theme, because the loop variable is gone by the
        // time the entry is chosen.
        QObject::connect(a, &QAction::triggered, [this, theme = theme] { setTheme(theme); });
    }

    QAction* dwellOn = trayMenu_->addAction(QStringLiteral("停留點擊 (不按鍵)"));
    dwellOn->setCheckable(true);
    // The mark comes from the running dwell clicker, not from settings_.dwellOn, so it shows what
    // is in effect.
    dwellOn->setChecked(dwell_.delay().has_value());
    // toggled, unlike triggered, also fires when code changes the mark. The times below make use
    // of that, and trayChecks_ has to block it.
    QObject::connect(dwellOn, &QAction::toggled,
                     [this](bool on) { setDwell(on, settings_.dwellMs); });
    QMenu* times = trayMenu_->addMenu(QStringLiteral("停留時間"));
    auto* timeGroup = new QActionGroup(times);
    for (int ms : kDwellTimes) {
        // Dividing by 1000.0 keeps the fraction: 800 gives "0.8 秒" and 1000 gives "1 秒".
        QAction* a = times->addAction(QStringLiteral("%1 秒").arg(ms / 1000.0));
        a->setCheckable(true);
        a->setChecked(ms == settings_.dwellMs);
        timeGroup->addAction(a);
        QObject::connect(a, &QAction::triggered, [this, ms, dwellOn] {
            // Choosing a time also turns dwell clicking on. The new time goes in first, because
            // checking a box that is still clear fires toggled, which calls setDwell() again with
            // settings_.dwellMs.
            setDwell(true, ms);
            dwellOn->setChecked(true);
        });
    }

    // Scanning: off, step (two switches), auto (one switch); it and dwell clicking exclude each
    // other, so each menu follows what the other did.
    QMenu* scan = trayMenu_->addMenu(QStringLiteral("掃描 (開關)"));
    auto* modes = new QActionGroup(scan);
    std::vector<std::pair<QAction*, ScanMode>> modeActions;
    for (auto [mode, name] :
         {std::pair{ScanMode::Off, "關閉"}, std::pair{ScanMode::Step, "逐步 (右鍵下一個，左鍵選)"},
          std::pair{ScanMode::Auto, "自動 (任一鍵選)"}}) {
        QAction* a = scan->addAction(QString::fromUtf8(name));
        a->setCheckable(true);
        modes->addAction(a);
        // Kept with its mode so that trayChecks_ can mark it; the entries get no mark here, only
        // from the trayChecks_() call below.
        modeActions.emplace_back(a, mode);
        // The interval is read when the entry is chosen, not when the menu is built, so a mode
        // change keeps the interval then in force. The interval entries read the mode in the same
        // way.
        QObject::connect(a, &QAction::triggered,
                         [this, mode = mode] { setScan(mode, settings_.scanIntervalMs); });
    }
    // Auditory scanning: each stop said as the highlight comes to it.
    scan->addSeparator();
    QAction* speak = scan->addAction(QStringLiteral("朗讀 (&R)"));
    speak->setCheckable(true);
    QObject::connect(speak, &QAction::toggled, [this](bool on) { setSpeak(on); });
    QMenu* intervals = trayMenu_->addMenu(QStringLiteral("掃描間隔"));
    auto* intervalGroup = new QActionGroup(intervals);
    std::vector<std::pair<QAction*, int>> intervalActions;
    for (int ms : kScanIntervals) {
        QAction* a = intervals->addAction(QStringLiteral("%1 秒").arg(ms / 1000.0));
        a->setCheckable(true);
        intervalGroup->addAction(a);
        intervalActions.emplace_back(a, ms);
        QObject::connect(a, &QAction::triggered, [this, ms] { setScan(settings_.scanMode, ms); });
    }
    // Holds copies of the action pointers, which are good for as long as trayMenu_ owns the
    // actions. A new entry whose mark can change from elsewhere belongs in here too.
    trayChecks_ = [this, dwellOn, speak, modeActions, intervalActions] {
        // Without the blocker, correcting the mark would fire toggled and call setDwell() as
        // though the user had clicked. The mode and interval entries need none, since they listen
        // to triggered.
        const QSignalBlocker quiet(dwellOn);
        dwellOn->setChecked(dwell_.delay().has_value());
        const QSignalBlocker quietSpeak(speak);
        // While the setting is unset, the mark shows whether scanning is speaking now. The blocker
        // matters doubly here: without it, showing that state would reach setSpeak() as a choice.
        speak->setChecked(settings_.speak.value_or(speaking()));
        for (auto [a, mode] : modeActions) a->setChecked(settings_.scanMode == mode);
        for (auto [a, ms] : intervalActions) a->setChecked(settings_.scanIntervalMs == ms);
    };
    trayChecks_();

    // The installed sets; choosing one switches both windows to it and keeps the choice.
    const std::vector<InstalledTableSet> sets = installedTableSets(tables_.absolutePath());
    if (!sets.empty()) {
        // Access keys let the menu be worked from the keyboard too: T, then the set's number.
        QMenu* setMenu = trayMenu_->addMenu(QStringLiteral("字盤 (&T)"));
        auto* setGroup = new QActionGroup(setMenu);
        for (const InstalledTableSet& set : sets) {
            // Counts from the element's address: the first set is 1, the second 2. This needs the
            // loop variable to be a reference into the vector; a copy would have an unrelated
            // address.
            const auto number = &set - sets.data() + 1;
            QAction* a = setMenu->addAction(QStringLiteral("&%1 %2").arg(number).arg(set.label));
            a->setCheckable(true);
            a->setChecked(sameFolder(set.folder, tables_.absolutePath()));
            setGroup->addAction(a);
            // The folder is copied into the lambda because sets is local and ends with this
            // function, while the menu lives on.
            QObject::connect(a, &QAction::triggered, [this, folder = set.folder, setGroup] {
                // By now the exclusive group has already moved the mark to the chosen entry, so a
                // failed switch has to set every mark again.
                if (switchTables(folder)) return;
                // The set could not be read: the mark goes back to the set in use.
                for (QAction* other : setGroup->actions())
                    other->setChecked(sameFolder(other->data().toString(), tables_.path()));
            });
            // Read by the lambda above only when an entry is chosen, so setting it after
            // connecting is early enough.
            a->setData(set.folder);
        }
    }

    // Starting at login: the mark follows the entry itself, which the desktop's own settings
    // can also remove or turn off.
    if (loginStart_) {
        QAction* login = trayMenu_->addAction(QStringLiteral("開機時啟動 (&L)"));
        login->setCheckable(true);
        login->setChecked(loginStart_->isOn());
        QObject::connect(login, &QAction::triggered, [this, login](bool on) {
            setStartAtLogin(on);
            // Asks the entry again instead of trusting the click: if the change did not take, the
            // mark goes back to the real state.
            login->setChecked(loginStart_->isOn());
        });
        QObject::connect(trayMenu_.get(), &QMenu::aboutToShow,
                         [this, login] { login->setChecked(loginStart_->isOn()); });
    }

    // For a keyboard the user cannot find or reach: back where it starts, in sight.
    trayMenu_->addSeparator();
    QObject::connect(trayMenu_->addAction(QStringLiteral("回到原位 (&H)")), &QAction::triggered,
                     [this] { returnToStart(); });

    addLearningToTray();

    trayMenu_->addSeparator();
    QObject::connect(trayMenu_->addAction(QStringLiteral("關於")), &QAction::triggered,
                     [this] { showNotice(aboutText()); });
    QObject::connect(trayMenu_->addAction(QStringLiteral("結束")), &QAction::triggered,
                     [this] { quit(); });

    // The icon belongs to the direct window, and setContextMenu() does not take ownership of the
    // menu, so trayMenu_ must keep it alive while the icon uses it. The icon is shown last, when
    // the menu is complete.
    QSystemTrayIcon& icon = direct_->window.tray();
    icon.setContextMenu(trayMenu_.get());
    icon.setVisible(true);
}

// What was learned, to read: each word with how often it was typed, and what followed it.
void KeyboardApp::showLearned() {
    // Has no parent and is not held anywhere; WA_DeleteOnClose frees it. show() returns at once,
    // so the keyboard works on beside the dialog, whose text is a snapshot that later learning
    // does not change. learning_ must be set, as it is wherever the menu entry leading here
    // exists.
    auto* dialog = new QDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("所學詞語"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(learning_->store().path(), dialog));
    auto* text = new QPlainTextEdit(learning_->words()->listing(), dialog);
    text->setReadOnly(true);
    layout->addWidget(text);
    dialog->resize(420, 520);
    dialog->show();
}

void KeyboardApp::addLearningToTray() {
    // Without a learning object the whole section is left out, its separator included.
    if (!learning_) return;
    trayMenu_->addSeparator();
    QAction* on = trayMenu_->addAction(QStringLiteral("學習"));
    on->setCheckable(true);
    on->setChecked(settings_.learning);
    QObject::connect(on, &QAction::triggered, [this](bool checked) { setLearning(checked); });
    // This mark is not part of trayChecks_, so it is read again from the settings each time the
    // menu opens.
    QObject::connect(trayMenu_.get(), &QMenu::aboutToShow,
                     [this, on] { on->setChecked(settings_.learning); });
    QObject::connect(trayMenu_->addAction(QStringLiteral("從檔案學習…")), &QAction::triggered,
                     [this] {
                         const QStringList files = QFileDialog::getOpenFileNames(
                             nullptr, QStringLiteral("從檔案學習"), QDir::homePath(),
                             QStringLiteral("文字檔 (*.txt);;所有檔案 (*)"));
                         // An empty list means the file dialog was cancelled, so nothing is
                         // learned and no notice appears.
                         if (files.isEmpty()) return;
                         tellQuietly(learnFromFiles(files).join(u'\n'));
                     });
    QObject::connect(trayMenu_->addAction(QStringLiteral("忘記所學")), &QAction::triggered, [this] {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("忘記所學"),
                        QStringLiteral("忘記鍵盤從你的輸入學到的所有詞語？"),
                        QMessageBox::Yes | QMessageBox::No);
        // Enter alone keeps the words, and any answer other than Yes, closing the box included,
        // returns before forgetLearned().
        ask.setDefaultButton(QMessageBox::No);
        if (ask.exec() != QMessageBox::Yes) return;
        // The confirmation appears only when forgetLearned() reports success.
        if (forgetLearned()) tellQuietly(QStringLiteral("所學已忘記。"));
    });
    QObject::connect(trayMenu_->addAction(QStringLiteral("所學詞語…")), &QAction::triggered,
                     [this] { showLearned(); });
}

}  // namespace qelvan
