#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "input/scan_order.h"
#include "model/keyboard_model.h"

namespace qelvan {

// What typing a text cost.
struct ReplayCount {
    int hanzi = 0;      // characters of the groups typed (the measure's unit)
    int keyVisits = 0;  // trips to the key panel: a key pointed at and pressed
    int clicks = 0;     // clicks on cells and board toggles
    int scanSteps = 0;  // switch presses of step scanning (each stop passed, each select)
    int skipped = 0;    // characters the tables cannot type
    QString typed;      // what reached the application

    double per(int n) const { return hanzi ? double(n) / hanzi : 0; }
};

// A user who reads the grid before each click: the longest cell that the text goes on with is
// clicked; else the key that holds the next character is visited (on the board that needs the
// fewest toggles) and its cell clicked.
class ReplayUser {
  public:
    explicit ReplayUser(KeyboardModel& model);
    ReplayCount type(QStringView text);

  private:
    struct Place {
        int board;
        int key;
    };
    // The cell whose text is the longest the text goes on with at `at`; -1 for none.
    int bestCell(const QStringList& text, qsizetype at) const;
    bool click(int cell, qsizetype& at, ReplayCount& count);
    void switchTo(int board, ReplayCount& count);
    int scanStepsTo(DwellTarget target);

    KeyboardModel& model_;
    QHash<QString, std::vector<Place>> places_;
    QSet<QString> symbols_;
    ScanPlace scan_;
};

}  // namespace qelvan
