#include "big5_repertoire.h"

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

}  // namespace

Big5Repertoire::Big5Repertoire() {
    // Hanzi first: the symbol rows repeat 十 and 卅, whose code is the one of the hanzi rows.
    std::vector<int> order;
    for (int code = 0xA440; code <= 0xF9D5; ++code) order.push_back(code);
    for (int code = 0xA140; code < 0xA440; ++code) order.push_back(code);
    for (int code : order) {
        if (!isStandardCode(code) || !isTrailByte(code & 0xFF)) continue;
        const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
        QStringDecoder decoder("Big5");
        const QString s = decoder.decode(QByteArrayView(bytes, 2));
        if (decoder.hasError() || s.size() != 1 || s[0] == QChar::ReplacementCharacter ||
            s[0].isSurrogate()) {
            continue;
        }
        const char32_t c = s[0].unicode();
        if (codes_.contains(c)) continue;  // a repeated character keeps its first code
        // A few box-drawing symbols decode from the standard rows but encode to the extension
        // rows (═ A2A4 -> F9F9); leave out whatever does not come back to its own code.
        QStringEncoder encoder("Big5");
        const QByteArray back = encoder.encode(s);
        if (encoder.hasError() || back != QByteArrayView(bytes, 2)) continue;
        codes_[c] = code;
        if (isHanziCode(code) && !isCompatibilityIdeograph(c)) hanzi_.push_back(c);
    }
}

int Big5Repertoire::level(char32_t c) const {
    const auto it = codes_.find(c);
    if (it == codes_.end() || !isHanziCode(it->second) || isCompatibilityIdeograph(c)) return 0;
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
