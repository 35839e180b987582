/*
 * Builds and reads a compact list of lines: one block of text plus the end of each line, packed in
 * groups of kGroup. fromText and append both record a line through Block::pushEnd, which chooses
 * between a single byte and a full 32-bit end; operator[] reverses that choice to cut the line's
 * view out of the text. Copies share a block until one of them appends.
 */
#include "data/text_lines.h"

#include <algorithm>
#include <limits>

namespace qelvan {

TextLines::TextLines(const QStringList& lines) {
    for (const QString& line : lines) append(line);
    squeeze();
}

TextLines TextLines::fromText(QString text) {
    TextLines result;
    if (text.isEmpty()) return result;
    auto block = std::make_shared<Block>();
    block->reserve(std::size_t(text.count(u'\n') + (text.endsWith(u'\n') ? 0 : 1)));
    // Lines are moved down over the line ends in place: the text is the block's text.
    QChar* const units = text.data();
    const qsizetype size = text.size();
    qsizetype read = 0, write = 0;
    // For ab CR LF cd, the first line ends at write 2, reading resumes at 4, and cd is moved down,
    // giving the text abcd with ends 2 and 4. A final LF adds no empty line after it.
    while (read < size) {
        qsizetype end = QStringView(text).sliced(read).indexOf(u'\n');
        end = end < 0 ? size : read + end;
        qsizetype lineEnd = end;
        if (lineEnd > read && units[lineEnd - 1] == u'\r') --lineEnd;
        if (write != read) std::copy(units + read, units + lineEnd, units + write);
        write += lineEnd - read;
        if (write > qsizetype(std::numeric_limits<std::uint32_t>::max())) break;
        block->pushEnd(std::uint32_t(write));
        read = end + 1;
    }
    text.truncate(write);
    text.squeeze();
    block->text = std::move(text);
    block->squeeze();
    result.block_ = std::move(block);
    return result;
}

QStringView TextLines::operator[](qsizetype i) const {
    if (i < 0 || i >= size()) return {};
    const Block& block = *block_;
    const auto line = std::size_t(i);
    const std::size_t group = line / kGroup, place = line % kGroup;
    const std::uint8_t end = block.ends[line];
    std::uint32_t start, stop;
    if (end != kWide) {  // the common case, kept to two bytes and a start
        const std::uint32_t groupStart = block.groupStarts[group];
        start = groupStart + (place == 0 ? 0 : block.ends[line - 1]);
        stop = groupStart + end;
    } else {
        const std::uint32_t* ends = block.wideEndsOf(group);
        start = place == 0 ? block.groupStarts[group] : ends[place - 1];
        stop = ends[place];
    }
    return QStringView(block.text).sliced(start, stop - start);
}

void TextLines::append(QStringView line) {
    Block& block = ownBlock();
    if (line.size() > qsizetype(std::numeric_limits<std::uint32_t>::max()) - block.text.size())
        return;
    block.text.append(line);
    block.pushEnd(std::uint32_t(block.text.size()));
}

// This works on a shared block without copying it, since only spare room goes. The text may move,
// so views taken earlier must not be used afterwards.
void TextLines::squeeze() {
    if (!block_) return;
    block_->text.squeeze();
    block_->squeeze();
}

TextLines::Block& TextLines::ownBlock() {
    if (!block_)
        block_ = std::make_shared<Block>();
    else if (block_.use_count() > 1)
        block_ = std::make_shared<Block>(*block_);
    return *block_;
}

void TextLines::Block::reserve(std::size_t lines) {
    ends.reserve(lines);
    groupStarts.reserve((lines + kGroup - 1) / kGroup);
}

// Ends must never decrease. A byte holds distances up to 254, as 255 is kWide: with a group start
// of 1000, an end of 1254 is stored as 254, while 1255 turns the whole group wide.
void TextLines::Block::pushEnd(std::uint32_t end) {
    const std::size_t line = ends.size();
    const std::size_t group = line / kGroup, place = line % kGroup;
    if (place == 0) groupStarts.push_back(line == 0 ? 0 : endOf(line - 1));
    const std::uint32_t groupStart = groupStarts[group];
    const bool wide = !wideGroups.empty() && wideGroups.back() == group;
    if (!wide && end - groupStart < std::uint32_t(kWide)) {
        ends.push_back(std::uint8_t(end - groupStart));
        return;
    }
    if (!wide) {  // the group outgrows its bytes: the ends so far move to the side table
        wideGroups.push_back(std::uint32_t(group));
        wideEnds.resize(wideEnds.size() + kGroup);
        std::uint32_t* full = &wideEnds[wideEnds.size() - kGroup];
        for (std::size_t j = 0; j < place; ++j) {
            full[j] = groupStart + ends[line - place + j];
            ends[line - place + j] = kWide;
        }
    }
    // Lines are only added at the end, so the open group's row is the last kGroup entries of the
    // side table.
    wideEnds[wideEnds.size() - kGroup + place] = end;
    ends.push_back(kWide);
}

// The group must be wide, since the search stops at the first entry not below it. With wideGroups
// 2 and 5, group 5 is found at 1 and its ends start at 16.
const std::uint32_t* TextLines::Block::wideEndsOf(std::size_t group) const {
    const auto found = std::lower_bound(wideGroups.begin(), wideGroups.end(), group);
    return wideEnds.data() + std::size_t(found - wideGroups.begin()) * kGroup;
}

void TextLines::Block::squeeze() {
    ends.shrink_to_fit();
    groupStarts.shrink_to_fit();
    wideGroups.shrink_to_fit();
    wideEnds.shrink_to_fit();
}

}  // namespace qelvan
