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

    // The lines in order, each read from where the one before ended: the lookups scan a whole
    // list at every pointer movement over a cell, and this costs less than a position each.
    class const_iterator;
    const_iterator begin() const;
    const_iterator end() const;

    // Nothing is stored once the block holds as much text as its positions can address
    // (4 G units: more than any table file could hold).
    void append(QStringView line);
    // Gives back the room reserved while appending.
    void squeeze();
    // True when both hold the very same block (not merely equal text).
    bool sharesWith(const TextLines& other) const { return block_ && block_ == other.block_; }

  private:
    // Where lines end, in about a byte a line (a table holds some 100,000 short lines): lines
    // come in groups of kGroup, each group has its start in text, and a line's end is kept as
    // its distance from that start. A group whose text is longer than a byte can tell is wide:
    // its lines' bytes all read kWide and their ends are kept in full in a side table. Sixteen
    // lines of the bundled phrase and hint lists keep under 255 units (thirty-two may not).
    static constexpr std::size_t kGroup = 16;
    static constexpr std::uint8_t kWide = 0xFF;
    struct Block {
        QString text;
        std::vector<std::uint8_t> ends;          // one a line: the end past its group's start
        std::vector<std::uint32_t> groupStarts;  // one a group of kGroup lines
        std::vector<std::uint32_t> wideGroups;   // the wide groups, in order
        std::vector<std::uint32_t> wideEnds;     // kGroup a wide group: its lines' ends
        void reserve(std::size_t lines);
        void pushEnd(std::uint32_t end);  // the next line ends there in text
        std::uint32_t endOf(std::size_t line) const {
            const std::uint8_t end = ends[line];
            return end != kWide ? groupStarts[line / kGroup] + end
                                : wideEndsOf(line / kGroup)[line % kGroup];
        }
        const std::uint32_t* wideEndsOf(std::size_t group) const;
        void squeeze();
    };
    Block& ownBlock();

    std::shared_ptr<Block> block_;
};

class TextLines::const_iterator {
  public:
    QStringView operator*() const {
        return QStringView(block_->text.constData() + start_, qsizetype(end_ - start_));
    }
    const_iterator& operator++() {
        start_ = end_;
        if (++line_ < block_->ends.size()) end_ = block_->endOf(line_);
        return *this;
    }
    bool operator==(const const_iterator& other) const { return line_ == other.line_; }

  private:
    friend class TextLines;
    const Block* block_ = nullptr;
    std::size_t line_ = 0;
    std::uint32_t start_ = 0, end_ = 0;
};

inline TextLines::const_iterator TextLines::begin() const {
    const_iterator it;
    if (!block_ || block_->ends.empty()) return it;
    it.block_ = block_.get();
    it.end_ = block_->endOf(0);
    return it;
}

inline TextLines::const_iterator TextLines::end() const {
    const_iterator it;
    it.line_ = std::size_t(size());
    return it;
}

}  // namespace qelvan
