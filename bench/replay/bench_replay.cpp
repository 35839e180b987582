// Types texts through the keyboard's model as a pointer user would (see ReplayUser) and prints,
// per hanzi, the trips to the key panel, the clicks and the switch-scan steps, four ways:
//   off       learning off: the grid of the tables alone;
//   typing    learning from nothing as the text is typed;
//   learned   after learning from another text by the same writer (qelvan --learn);
//   again     the second pass over the same text, learning on.
//
//   qelvan_bench_replay [--tables DIR] [--learn-from FILE] [TEXT...]
// Each text is split at its middle paragraph: the second half is typed, after learning from the
// first and from the other texts given (by the same writer). Without texts, those of
// bench/replay/texts. Texts are UTF-8.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "data/learned_words.h"
#include "data/table_files.h"
#include "model/text_lessons.h"
#include "replay_user.h"

using namespace qelvan;

namespace {

QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    return QString::fromUtf8(f.readAll());
}

// The text's two halves, split at the paragraph nearest its middle.
std::pair<QString, QString> halves(const QString& text) {
    qsizetype split = text.indexOf(u'\n', text.size() / 2);
    if (split < 0) split = text.size() / 2;
    return {text.left(split), text.mid(split + 1)};
}

ReplayCount typeWith(const TableData& tables, LearnedWords* words, const QString& text) {
    KeyboardModel model(false, QString());
    model.tables = tables;
    model.setLearning(words);
    return ReplayUser(model).type(text);
}

void print(const char* way, const ReplayCount& c, int entries) {
    std::printf("  %-8s %6d %8.3f %8.3f %8.3f %9.2f %8d\n", way, c.hanzi, c.per(c.keyVisits),
                c.per(c.clicks), c.per(c.clicks + c.keyVisits), c.per(c.scanSteps), entries);
}

void measure(const QString& name, const TableData& tables, const QString& train,
             const QString& test) {
    std::printf("%s\n  %-8s %6s %8s %8s %8s %9s %8s\n", qPrintable(name), "way", "hanzi", "visits",
                "clicks", "+presses", "scan", "learned");
    const ReplayCount off = typeWith(tables, nullptr, test);
    if (off.typed != typeWith(tables, nullptr, test).typed) std::printf("  (not repeatable)\n");
    print("off", off, 0);

    LearnedWords typing;
    const ReplayCount typed = typeWith(tables, &typing, test);
    print("typing", typed, typing.entryCount());

    LearnedWords learned;
    Learner learner;
    learner.setWords(&learned);
    learnFromText(learner, tables, train);
    const int fromText = learned.entryCount();
    print("learned", typeWith(tables, &learned, test), fromText);

    LearnedWords twice;
    typeWith(tables, &twice, test);
    const ReplayCount again = typeWith(tables, &twice, test);
    print("again", again, twice.entryCount());
    if (again.typed != off.typed) std::printf("  typed text differs with learning on!\n");
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString tablesDir = QStringLiteral(QELVAN_TABLES_DIR);
    std::optional<QString> learnFrom;
    for (qsizetype i = 0; i + 1 < args.size();) {
        if (args[i] == QStringLiteral("--tables")) {
            tablesDir = args[i + 1];
            args.remove(i, 2);
        } else if (args[i] == QStringLiteral("--learn-from")) {
            learnFrom = readText(args[i + 1]);
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    TableData tables;
    const QDir dir(tablesDir);
    std::optional<TableFileError> error = loadTables(dir, tables);
    if (!error) error = buildPhraseIndex(dir, tables);
    if (error) {
        std::fprintf(stderr, "%s\n", qPrintable(error->message()));
        return 2;
    }
    if (args.isEmpty()) {
        const QDir texts(QStringLiteral(QELVAN_REPLAY_TEXTS));
        for (const QString& name : texts.entryList({QStringLiteral("*.txt")}, QDir::Files))
            args << texts.filePath(name);
    }
    std::printf(
        "per hanzi: visits to the key panel, clicks (cells and toggles), clicks with "
        "the key presses, switch-scan steps; entries learned\n");
    QStringList texts;
    for (const QString& path : args) texts << readText(path);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString name = QFileInfo(args[i]).fileName();
        if (learnFrom) {
            measure(name, tables, *learnFrom, texts[i]);
            continue;
        }
        // Held out: the second half, learned from the first and from the other texts.
        auto [train, test] = halves(texts[i]);
        for (qsizetype j = 0; j < texts.size(); ++j)
            if (j != i) train += u'\n' + texts[j];
        measure(name + QStringLiteral(" (second half; learned from the first and the other texts)"),
                tables, train, test);
    }
    return 0;
}
