// The tray icon's menu: size, dwell clicking, the table set, about, quit.
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>

#include "app/keyboard_app.h"
#include "app/table_sets.h"

namespace qelvan {
namespace {

constexpr double kZooms[] = {1, 1.25, 1.5, 2, 2.5, 3};
constexpr int kDwellTimes[] = {500, 800, 1000, 1500, 2000, 3000};

void showAbout() {
    const QString text =
        QStringLiteral(
            "<p><b>Qelvan %1</b><br>滑鼠中文鍵盤: a floating on-screen keyboard for typing "
            "Traditional Chinese with the mouse alone.</p>"
            "<p>Free software under the GNU General Public License, version 3 or later: you may "
            "share and change it under its terms. There is no warranty.</p>"
            "<p>The bundled tables are made from the Unicode Character Database (Unihan) and the "
            "Rime data (essay, luna and terra pinyin, LGPL-3; the Cantonese set also from "
            "rime-cantonese, CC BY 4.0); see the NOTICE file beside them. The keyboard reads its "
            "tables from the set chosen in this menu (字盤) or given with --tables, else from "
            "the folder it was started in.</p>")
            .arg(QCoreApplication::applicationVersion());
    QMessageBox box(QMessageBox::Information, QStringLiteral("關於 Qelvan"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::RichText);
    box.exec();
}

}  // namespace

void KeyboardApp::showTrayIcon() {
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !direct_) return;
    trayMenu_ = std::make_unique<QMenu>();
    QMenu* size = trayMenu_->addMenu(QStringLiteral("大小"));
    auto* sizes = new QActionGroup(size);
    for (double zoom : kZooms) {
        QAction* a = size->addAction(QStringLiteral("%1 %").arg(int(zoom * 100)));
        a->setCheckable(true);
        a->setChecked(zoom == settings_.zoom);
        sizes->addAction(a);
        QObject::connect(a, &QAction::triggered, [this, zoom] { setZoom(zoom); });
    }

    QAction* dwellOn = trayMenu_->addAction(QStringLiteral("停留點擊 (不按鍵)"));
    dwellOn->setCheckable(true);
    dwellOn->setChecked(dwell_.delay().has_value());
    QObject::connect(dwellOn, &QAction::toggled,
                     [this](bool on) { setDwell(on, settings_.dwellMs); });
    QMenu* times = trayMenu_->addMenu(QStringLiteral("停留時間"));
    auto* timeGroup = new QActionGroup(times);
    for (int ms : kDwellTimes) {
        QAction* a = times->addAction(QStringLiteral("%1 秒").arg(ms / 1000.0));
        a->setCheckable(true);
        a->setChecked(ms == settings_.dwellMs);
        timeGroup->addAction(a);
        QObject::connect(a, &QAction::triggered, [this, ms, dwellOn] {
            setDwell(true, ms);
            dwellOn->setChecked(true);
        });
    }

    // The installed sets; choosing one switches both windows to it and keeps the choice.
    const std::vector<InstalledTableSet> sets = installedTableSets(tables_.absolutePath());
    if (!sets.empty()) {
        // Access keys let the menu be worked from the keyboard too: T, then the set's number.
        QMenu* setMenu = trayMenu_->addMenu(QStringLiteral("字盤 (&T)"));
        auto* setGroup = new QActionGroup(setMenu);
        for (const InstalledTableSet& set : sets) {
            const auto number = &set - sets.data() + 1;
            QAction* a = setMenu->addAction(QStringLiteral("&%1 %2").arg(number).arg(set.label));
            a->setCheckable(true);
            a->setChecked(sameFolder(set.folder, tables_.absolutePath()));
            setGroup->addAction(a);
            QObject::connect(a, &QAction::triggered, [this, folder = set.folder, setGroup] {
                if (switchTables(folder)) return;
                // The set could not be read: the mark goes back to the set in use.
                for (QAction* other : setGroup->actions())
                    other->setChecked(sameFolder(other->data().toString(), tables_.path()));
            });
            a->setData(set.folder);
        }
    }

    trayMenu_->addSeparator();
    QObject::connect(trayMenu_->addAction(QStringLiteral("關於")), &QAction::triggered,
                     [] { showAbout(); });
    QObject::connect(trayMenu_->addAction(QStringLiteral("結束")), &QAction::triggered,
                     [this] { quit(); });

    QSystemTrayIcon& icon = direct_->window.tray();
    icon.setContextMenu(trayMenu_.get());
    icon.setVisible(true);
}

}  // namespace qelvan
