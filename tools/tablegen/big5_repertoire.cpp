#include "big5_repertoire.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace tablegen {
namespace {

bool isTrailByte(int b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
}

bool isStandardCode(int code) {
    return (code >= 0xA140 && code <= 0xA3BF) || (code >= 0xA440 && code <= 0xC67E) ||
           (code >= 0xC940 && code <= 0xF9D5);
}

bool isHanziCode(int code) {
    return code >= 0xA440 && isStandardCode(code);
}

bool isCompatibilityIdeograph(char32_t c) {
    return c >= 0xF900 && c <= 0xFAFF;
}

// A unified ideograph of the basic block or of an extension (the Hong Kong supplement's hanzi
// lie in extensions A and B as well); radicals and compatibility forms are not hanzi.
bool isUnifiedIdeograph(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// The supplement's codes: the rows that standard Big5 leaves free.
bool isSupplementCode(int code) {
    const int lead = code >> 8;
    return lead >= 0x87 && !isStandardCode(code) && !(code >= 0xA140 && code <= 0xA3FE);
}

}  // namespace

Big5Repertoire::Big5Repertoire(Extent extent) : extent_(extent) {
    // Hanzi first: the symbol rows repeat 十 and 卅, whose code is the one of the hanzi rows.
    std::vector<int> order;
    for (int code = 0xA440; code <= 0xF9D5; ++code) {
        if (isStandardCode(code)) order.push_back(code);
    }
    for (int code = 0xA140; code < 0xA440; ++code) {
        if (isStandardCode(code)) order.push_back(code);
    }
    if (extent == Extent::HongKong) {
        for (int code = 0x8740; code <= 0xFEFE; ++code) {
            if (isSupplementCode(code)) order.push_back(code);
        }
    }
    for (int code : order) {
        const bool extra = !isStandardCode(code);
        if (!isTrailByte(code & 0xFF)) continue;
        const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
        // The standard rows as code page 950 maps them; the supplement as Big5-HKSCS does.
        const char* table = extra ? "Big5-HKSCS" : "Big5";
        QStringDecoder decoder(table);
        const QString s = decoder.decode(QByteArrayView(bytes, 2));
        const QList<uint> points = s.toUcs4();
        if (decoder.hasError() || points.size() != 1 || points[0] == 0xFFFD) continue;
        const char32_t c = points[0];
        if (extra && !isUnifiedIdeograph(c)) continue;  // of the supplement, only its hanzi
        if (codes_.contains(c)) continue;               // a repeated character keeps its first code
        // A few box-drawing symbols decode from the standard rows but encode to the extension
        // rows (═ A2A4 -> F9F9); leave out whatever does not come back to its own code.
        QStringEncoder encoder(table);
        const QByteArray back = encoder.encode(s);
        if (encoder.hasError() || back != QByteArrayView(bytes, 2)) continue;
        codes_[c] = code;
        if ((extra || isHanziCode(code)) && !isCompatibilityIdeograph(c)) hanzi_.push_back(c);
    }
}

int Big5Repertoire::keepOnly(const std::set<char32_t>& drawable) {
    const auto before = hanzi_.size();
    std::erase_if(hanzi_, [&](char32_t c) {
        if (drawable.contains(c)) return false;
        codes_.erase(c);
        return true;
    });
    return int(before - hanzi_.size());
}

int Big5Repertoire::level(char32_t c) const {
    const auto it = codes_.find(c);
    if (it == codes_.end() || isCompatibilityIdeograph(c)) return 0;
    if (!isStandardCode(it->second)) return 3;
    if (!isHanziCode(it->second)) return 0;
    return it->second < 0xC940 ? 1 : 2;
}

int Big5Repertoire::code(char32_t c) const {
    const auto it = codes_.find(c);
    return it == codes_.end() ? 0 : it->second;
}

bool Big5Repertoire::isAllowed(char32_t c) const {
    return (c >= 0x20 && c < 0x7F) || codes_.contains(c);
}

bool Big5Repertoire::isAllowed(const Text& text) const {
    for (char32_t c : text) {
        if (!isAllowed(c)) return false;
    }
    return true;
}

QByteArray Big5Repertoire::encode(const Text& text, bool* ok) const {
    QByteArray out;
    out.reserve(qsizetype(text.size()) * 2);
    *ok = true;
    for (char32_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out.append(char(c));
            continue;
        }
        const int code = this->code(c);
        if (code == 0) {
            *ok = false;
            continue;
        }
        out.append(char(code >> 8));
        out.append(char(code & 0xFF));
    }
    return out;
}

}  // namespace tablegen
