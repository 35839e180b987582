#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

namespace qelvan {

// Lines of text kept as one block and where each line ends. Copies share the block (a table
// is never changed once read, so both windows can hold the same lines); appending to a shared
// copy first makes it its own. Positions past the last line read as empty text, which the
// readers take as the end of the stored lines.
class TextLines {
  public:
    TextLines() = default;
    explicit TextLines(const QStringList& lines);
    // The lines of a text: LF and CR LF end a line, the last may lack its end. The text
    // becomes the block, without a copy.
    static TextLines fromText(QString text);

    qsizetype size() const { return block_ ? qsizetype(block_->ends.size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    QStringView operator[](qsizetype i) const;

    // Nothing is stored once the block holds as much text as its positions can address
    // (4 G units: more than any table file could hold).
    void append(QStringView line);
    // Gives back the room reserved while appending.
    void squeeze();
    // True when both hold the very same block (not merely equal text).
    bool sharesWith(const TextLines& other) const { return block_ && block_ == other.block_; }

  private:
    struct Block {
        QString text;
        std::vector<std::uint32_t> ends;  // end of line i in text; line i starts at ends[i-1]
    };
    Block& ownBlock();

    std::shared_ptr<Block> block_;
};

}  // namespace qelvan
