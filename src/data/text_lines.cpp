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
    // Lines are moved down over the line ends in place: the text is the block's text.
    QChar* const units = text.data();
    const qsizetype size = text.size();
    qsizetype read = 0, write = 0;
    while (read < size) {
        qsizetype end = QStringView(text).sliced(read).indexOf(u'\n');
        end = end < 0 ? size : read + end;
        qsizetype lineEnd = end;
        if (lineEnd > read && units[lineEnd - 1] == u'\r') --lineEnd;
        if (write != read) std::copy(units + read, units + lineEnd, units + write);
        write += lineEnd - read;
        if (write > qsizetype(std::numeric_limits<std::uint32_t>::max())) break;
        block->ends.push_back(std::uint32_t(write));
        read = end + 1;
    }
    text.truncate(write);
    text.squeeze();
    block->text = std::move(text);
    block->ends.shrink_to_fit();
    result.block_ = std::move(block);
    return result;
}

QStringView TextLines::operator[](qsizetype i) const {
    if (i < 0 || i >= size()) return {};
    const std::uint32_t start = i == 0 ? 0 : block_->ends[size_t(i) - 1];
    return QStringView(block_->text).sliced(start, block_->ends[size_t(i)] - start);
}

void TextLines::append(QStringView line) {
    Block& block = ownBlock();
    if (line.size() > qsizetype(std::numeric_limits<std::uint32_t>::max()) - block.text.size())
        return;
    block.text.append(line);
    block.ends.push_back(std::uint32_t(block.text.size()));
}

void TextLines::squeeze() {
    if (!block_) return;
    block_->text.squeeze();
    block_->ends.shrink_to_fit();
}

TextLines::Block& TextLines::ownBlock() {
    if (!block_)
        block_ = std::make_shared<Block>();
    else if (block_.use_count() > 1)
        block_ = std::make_shared<Block>(*block_);
    return *block_;
}

}  // namespace qelvan
