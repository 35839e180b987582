#include "data/text_lines.h"

#include <limits>

namespace qelvan {

TextLines::TextLines(const QStringList& lines) {
    for (const QString& line : lines) append(line);
    squeeze();
}

QStringView TextLines::operator[](qsizetype i) const {
    if (i < 0 || i >= size()) return {};
    const std::uint32_t start = i == 0 ? 0 : block_->ends[size_t(i) - 1];
    return QStringView(block_->text).sliced(start, block_->ends[size_t(i)] - start);
}

bool TextLines::append(QStringView line) {
    Block& block = ownBlock();
    if (line.size() > qsizetype(std::numeric_limits<std::uint32_t>::max()) - block.text.size())
        return false;
    block.text.append(line);
    block.ends.push_back(std::uint32_t(block.text.size()));
    return true;
}

void TextLines::reserve(qsizetype units) {
    ownBlock().text.reserve(units);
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
