// Learning from the picks: what a pick teaches, what is offered for it, what a take-back
// undoes, and the store that keeps it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "data/learned_store.h"
#include "data/learned_words.h"
#include "data/table_files.h"
#include "model/keyboard_model.h"
#include "model/text_lessons.h"
#include "support/test_keyboard.h"

using namespace qelvan;

namespace {

constexpr int kKey = 10;  // a key of pinyin I that opens phrases
const QString kGroup = QStringLiteral("中國人民文字大小好的天");
const QStringList kPhrases = {"人口", "人民", "大小", "中心", "中國", "中文", "文字"};
const QString kSymbols = QStringLiteral("，。、");

TableData fixtureTables() {
    TableData t;
    t.boards[0].cells[kKey] = kGroup;
    t.symbolLine = kSymbols;
    buildPhraseIndexFromLines(TextLines(kPhrases), t);
    return t;
}

struct Typist {
    KeyboardModel model{false, QString()};
    LearnedWords words;
    QString typed;

    explicit Typist(bool learning = true) {
        model.tables = fixtureTables();
        model.setLearning(learning ? &words : nullptr);
    }
    int cellOf(const QString& text) const {
        for (int c = 0; c < kCellCount; ++c)
            if (model.cell(c).text == text && !(model.view() == GridView::SymbolPage && c == 20))
                return c;
        return -1;
    }
    // Picks the cell that shows the text, from the grid as it stands.
    void pick(const QString& text) {
        const int c = cellOf(text);
        ASSERT_GE(c, 0) << text.toStdString()
                        << " is not on the grid: " << model.cellTexts().join(u' ').toStdString();
        for (const QString& k : model.pick(c).keys) typed += k;
    }
    // Points at the key and picks a character of its group.
    void pickFromKey(const QString& character) {
        model.hoverKey(kKey);
        pick(character);
    }
    void undo() {
        for (const QString& k : model.undo().keys)
            if (k == "\b") typed.chop(1);
    }
    QStringList cells(int from, int to) const {
        QStringList out;
        for (int c = from; c <= to; ++c) out << model.cell(c).text;
        return out;
    }
};

TEST(Learning, APhraseTypedIsOfferedFirstAndForgottenWhenTakenBack) {
    Typist t;
    t.pickFromKey("中");
    // The tables' own order: 心 國 文 after the picked character in cell 0.
    EXPECT_EQ(t.cells(1, 3), (QStringList{"心", "國", "文"}));
    t.pick("文");
    EXPECT_EQ(t.typed, "中文");
    t.pickFromKey("中");
    EXPECT_EQ(t.cells(1, 3), (QStringList{"文", "心", "國"})) << "the learned word comes first";
    t.undo();  // takes 中 back; what it taught goes with it
    t.pickFromKey("中");
    t.pick("文");
    t.undo();  // takes 文 back
    t.undo();  // and 中
    t.pickFromKey("中");
    EXPECT_EQ(t.cells(1, 3), (QStringList{"文", "心", "國"})) << "the first 中文 is still learned";
    EXPECT_EQ(t.typed, "中文中");
    int uses = 0;
    for (const LearnedChange& r : t.words.records())
        if (r.kind == LearnedChange::Kind::Word && r.word == "中文") uses = r.uses;
    EXPECT_EQ(uses, 1) << "the second 中文 was taken back";

    // A word typed once and taken back is not offered at all.
    Typist once;
    once.pickFromKey("中");
    once.pick("文");
    once.undo();
    once.undo();
    once.pickFromKey("中");
    EXPECT_EQ(once.cells(1, 3), (QStringList{"心", "國", "文"}));
    EXPECT_TRUE(once.words.wordsAfter(u"中", 5).isEmpty());
}

TEST(Learning, WordsTypedAfterAWordComeBeforeTheSymbols) {
    Typist t;
    t.pickFromKey("中");
    t.pick("國");
    t.pickFromKey("人");
    t.pick("民");
    t.pickFromKey("中");
    t.pick("國");
    // The symbol page: what followed 中國 (and the words typed most) in the rows before the
    // symbols, which start on a row of their own; the back cell stays.
    ASSERT_EQ(t.model.view(), GridView::SymbolPage);
    EXPECT_EQ(t.model.cell(0).text, "人民");
    EXPECT_TRUE(t.model.isOffered(0));
    EXPECT_EQ(t.model.cell(20).text, "返回");
    int offers = 0;
    while (t.model.isOffered(offers)) ++offers;
    const int symbols = (offers + 5) / 6 * 6;
    EXPECT_EQ(t.cells(symbols, symbols + 2), (QStringList{"，", "。", "、"}));
    EXPECT_EQ(t.model.cell(symbols - 1).text, offers % 6 ? "" : t.model.cell(symbols - 1).text);
    t.pick("人民");
    EXPECT_EQ(t.typed, "中國人民中國人民");
    // Taking the offered word back brings the page it was picked from back.
    t.undo();
    EXPECT_EQ(t.typed, "中國人民中國");
    EXPECT_EQ(t.model.cell(0).text, "人民");
    EXPECT_EQ(t.model.view(), GridView::SymbolPage);
}

TEST(Learning, AFullPageOfOffersGoesAroundTheBackCell) {
    // More words followed 中國 than the offer rows hold: they fill the rows around cell 20,
    // none is lost behind it, and the symbols start on the row after the last.
    Typist t;
    QStringList next;
    for (int i = 0; next.size() < 40; ++i) next << kGroup.mid(i % 11, 1) + kGroup.mid(i / 11, 1);
    std::vector<LearnedChange> links;
    for (int i = 0; i < next.size(); ++i) {
        LearnedChange c;
        c.kind = LearnedChange::Kind::Next;
        c.word = QStringLiteral("中國");
        c.next = next[i];
        c.count = 100 - i;  // in this order
        links.push_back(c);
    }
    t.words.learn(links);
    t.pickFromKey("中");
    t.pick("國");
    int offers = 0;
    for (int c = 0; c < kCellCount; ++c) {
        if (c == 20) {
            EXPECT_EQ(t.model.cell(c).text, "返回");
            continue;
        }
        if (!t.model.isOffered(c)) break;
        EXPECT_EQ(t.model.cell(c).text, next[offers]) << "cell " << c;
        ++offers;
    }
    EXPECT_EQ(offers, 29) << "five rows but the back cell";
    EXPECT_EQ(t.cells(30, 32), (QStringList{"，", "。", "、"}));
}

TEST(Learning, SinglePicksThatRecurTogetherBecomeAWord) {
    Typist t;
    for (int i = 0; i < LearnedWords::kSeenToOffer; ++i) {
        EXPECT_EQ(t.words.wordsStartingWith(u"好", 5), QStringList{}) << "after " << i;
        t.pickFromKey("好");
        t.pickFromKey("天");
        t.model.forgetSends();  // an edit key between the runs
    }
    EXPECT_EQ(t.words.wordsStartingWith(u"好", 5), QStringList{"好天"});
    t.pickFromKey("好");
    EXPECT_EQ(t.model.view(), GridView::PhraseList) << "好 has no phrase but a learned word";
    EXPECT_EQ(t.model.cell(0).text, "天");
}

TEST(Learning, OffTheGridIsTheTablesAlone) {
    // The same picks with learning on, then with the learned words still there but learning
    // off: the grid is what it would be had nothing been learned.
    Typist learned;
    Typist never(false);
    for (Typist* t : {&learned, &never}) {
        t->pickFromKey("中");
        t->pick("文");
    }
    learned.model.setLearning(nullptr);
    for (Typist* t : {&learned, &never}) {
        t->pickFromKey("中");
        t->pick("文");
    }
    EXPECT_EQ(learned.model.cellTexts(), never.model.cellTexts());
    EXPECT_EQ(learned.typed, never.typed);
}

TEST(Learning, AWordTheTablesCannotShowIsNeverOffered) {
    Typist t;
    LearnedChange foreign;
    foreign.word = QStringLiteral("中𠀋");  // not a character of these tables
    foreign.uses = 9;
    t.words.apply(foreign);
    t.pickFromKey("中");
    EXPECT_EQ(t.cells(1, 3), (QStringList{"心", "國", "文"}));
}

TEST(Learning, LearningFromATextSplitsItIntoTheKnownWords) {
    LearnedWords words;
    Learner learner;
    learner.setWords(&words);
    const TextLearned got = learnFromText(learner, fixtureTables(), u"中國人民，中文 好天好天");
    EXPECT_EQ(got.words, 3);       // 中國 人民 中文
    EXPECT_EQ(got.characters, 4);  // 好 天 好 天
    EXPECT_EQ(words.wordsAfter(u"中國", 5), QStringList{"人民"});
    EXPECT_EQ(words.wordsAfter(u"人民", 5), QStringList{"，"});
    EXPECT_EQ(words.wordsStartingWith(u"好", 5), QStringList{"好天"});
    EXPECT_EQ(words.wordsAfter(u"中文", 5), QStringList{}) << "a space ends the run";
}

TEST(LearningKeyboard, LearnsIntoItsFileButNothingFromAPasswordField) {
    qelvan::testing::TestKeyboard kb;
    kb.write("a2.txt", qelvan::testing::boardLines({{10, "中天文國人"}}));
    kb.write("wtt.txt", {"中國", "中文"});
    kb.write("e.txt", {"，。"});
    const QString path = kb.dir.filePath("data/learned-words.txt");
    kb.beforeStart = [&](KeyboardApp& app) { app.useLearnedWords(path); };
    ASSERT_TRUE(kb.start());
    KeyboardWindow& w = kb.direct();
    kb.desktop->foreground = 4242;
    auto pickPhrase = [&] {
        qelvan::testing::hover(w.key(10));
        qelvan::testing::click(w.cell(0));  // 中
        qelvan::testing::click(w.cell(2));  // 文, after 中 and 國
    };
    kb.sender->secretField = true;
    pickPhrase();
    EXPECT_EQ(kb.sender->typedText(), "中文");
    EXPECT_TRUE(kb.app->learning()->words()->wordsStartingWith(u"中", 5).isEmpty());
    kb.sender->secretField = false;
    pickPhrase();
    EXPECT_EQ(kb.app->learning()->words()->wordsStartingWith(u"中", 5), QStringList{"中文"});
    kb.app->quit();  // writes what was learned
    LearnedWords read;
    ASSERT_TRUE(LearnedStore(path).load(read));
    EXPECT_EQ(read.wordsStartingWith(u"中", 5), QStringList{"中文"});
}

// The store -------------------------------------------------------------------------------

LearnedChange word(const QString& w, int uses, std::int64_t at = 1) {
    LearnedChange c;
    c.word = w;
    c.uses = uses;
    c.at = at;
    return c;
}

TEST(LearnedStore, KeepsWhatWasLearnedForTheUserAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("data/qelvan/learned-words.txt");
    LearnedStore store(path);
    LearnedWords words;
    ASSERT_TRUE(store.load(words)) << "a missing file reads as empty";
    words.learn({word("中國", 2), word("人民", 1)});
    ASSERT_TRUE(store.save(words)) << store.problem().toStdString();
#ifndef Q_OS_WIN  // there the user's local data folder is private by its access list
    // Neither group nor others may read or write the file or the folder.
    constexpr int kGroupAndOthers = 0x00FF;
    EXPECT_EQ(int(QFileInfo(path).permissions()) & kGroupAndOthers, 0);
    EXPECT_TRUE(QFileInfo(path).permissions().testFlag(QFile::ReadOwner));
    EXPECT_EQ(int(QFileInfo(QFileInfo(path).absolutePath()).permissions()) & kGroupAndOthers, 0);
#endif
    LearnedWords again;
    ASSERT_TRUE(LearnedStore(path).load(again));
    EXPECT_EQ(again.wordsStartingWith(u"中", 5), QStringList{"中國"});
    EXPECT_EQ(again.records().size(), words.records().size());
}

struct DamageCase {
    const char* name;
    QByteArray bytes;
    bool readsWell;
    QStringList words;  // of 中, as read
};

class LearnedStoreDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(LearnedStoreDamage, ReadsWhatItCanAndWritesItAnewClean) {
    const DamageCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("learned-words.txt");
    qelvan::testing::writeBytes(dir.path(), "learned-words.txt", c.bytes);
    LearnedStore store(path);
    LearnedWords words;
    EXPECT_EQ(store.load(words), c.readsWell) << store.problem().toStdString();
    EXPECT_EQ(store.problem().isEmpty(), c.readsWell);
    EXPECT_EQ(words.wordsStartingWith(u"中", 5), c.words);
    words.learn({word("中心", 1, 5)});
    ASSERT_TRUE(store.save(words)) << store.problem().toStdString();
    LearnedWords again;
    LearnedStore other(path);
    EXPECT_TRUE(other.load(again)) << other.problem().toStdString();
    QStringList expected = c.words;
    expected << "中心";
    EXPECT_EQ(again.wordsStartingWith(u"中", 5), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LearnedStoreDamage,
    ::testing::Values(DamageCase{"clean", "w\t中國\t3\t0\t9\n", true, {"中國"}},
                      // A save cut short by a crash: its last line is not finished.
                      DamageCase{"cut", "w\t中國\t3\t0\t9\nw\t中文\t", true, {"中國"}},
                      DamageCase{"damaged",
                                 "w\t中國\t3\t0\t9\ngarbage\xff\xfe\nw\t中文\tx\t0\t1\n",
                                 false,
                                 {"中國"}},
                      DamageCase{"binary", QByteArray(4096, '\x01'), false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LearnedStore, AnUnreadableFileLeavesTheKeyboardWithoutIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("learned-words.txt");
    QDir().mkpath(path);  // a folder where the file should be
    LearnedStore store(path);
    LearnedWords words;
    EXPECT_FALSE(store.load(words));
    EXPECT_FALSE(store.problem().isEmpty());
    words.learn({word("中國", 1)});
    EXPECT_FALSE(store.save(words));
    EXPECT_FALSE(store.problem().isEmpty());
}

TEST(LearnedStore, TwoWritersShareTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("learned-words.txt");
    LearnedStore a(path), b(path);
    LearnedWords wa, wb;
    a.load(wa);
    b.load(wb);
    wa.learn({word("中國", 1)});
    ASSERT_TRUE(a.save(wa));
    wb.learn({word("中文", 1, 2)});
    ASSERT_TRUE(b.save(wb));
    EXPECT_EQ(wb.wordsStartingWith(u"中", 5), (QStringList{"中文", "中國"}))
        << "b takes in what a wrote";
    wa.learn({word("中國", 1)});
    ASSERT_TRUE(a.save(wa));
    EXPECT_EQ(wa.wordsStartingWith(u"中", 5), (QStringList{"中國", "中文"}));
    // One forgets: the other's next save starts from the emptied file.
    ASSERT_TRUE(b.forget(wb));
    wa.learn({word("中心", 1)});
    ASSERT_TRUE(a.save(wa));
    EXPECT_EQ(wa.wordsStartingWith(u"中", 5), QStringList{"中心"});
    LearnedWords read;
    ASSERT_TRUE(LearnedStore(path).load(read));
    EXPECT_EQ(read.wordsStartingWith(u"中", 5), QStringList{"中心"});
}

TEST(LearnedWords, TheLeastUsedGoFirstPastTheCapacity) {
    LearnedWords words(4);
    words.learn({word("中國", 5, 1), word("中文", 1, 1), word("中心", 1, 2), word("人民", 3, 1),
                 word("人口", 2, 1)});
    words.bound();
    EXPECT_EQ(words.entryCount(), 4);
    EXPECT_EQ(words.wordsStartingWith(u"中", 5), (QStringList{"中國", "中心"}))
        << "the older of the two used once went";
}

}  // namespace
