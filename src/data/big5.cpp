#include "data/big5.h"

#include <QStringDecoder>

#ifdef _WIN32
#include <windows.h>
#endif

namespace qelvan {
namespace {

bool isLeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
bool isTrailByte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
}

// Decodes bytes already known to be well-formed pairs and ASCII.
QString decodeWellFormed(QByteArrayView bytes) {
    if (bytes.isEmpty()) return {};
#ifdef _WIN32
    auto convert = [](QByteArrayView in, QString* out) {
        const int n =
            MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, in.data(), int(in.size()), nullptr, 0);
        if (n <= 0) return false;
        out->resize(n);
        MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, in.data(), int(in.size()),
                            reinterpret_cast<wchar_t*>(out->data()), n);
        return true;
    };
    QString out;
    if (convert(bytes, &out)) return out;
    // A pair the code page does not assign. Line by line, and pair by pair in a line that
    // fails, so that only that pair becomes U+FFFD, as ICU does (MultiByteToWideChar would put
    // "?" there). A whole file is decoded at once, so this keeps the slow path to one line.
    out.clear();
    QString piece;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype lf = bytes.sliced(start).indexOf('\n');
        const qsizetype end = lf < 0 ? bytes.size() : start + lf + 1;
        const QByteArrayView line = bytes.sliced(start, end - start);
        start = end;
        if (convert(line, &piece)) {
            out += piece;
            continue;
        }
        for (qsizetype i = 0; i < line.size();) {
            const qsizetype len = static_cast<unsigned char>(line[i]) < 0x80 ? 1 : 2;
            out += convert(line.sliced(i, len), &piece)
                       ? piece
                       : QString(QChar(QChar::ReplacementCharacter));
            i += len;
        }
    }
    return out;
#else
    // "Big5" is ICU's windows-950 table; "CP950" would be IBM's, which differs. Opening the
    // converter costs more than decoding a line, so each thread keeps one.
    thread_local QStringDecoder decoder("Big5");
    decoder.resetState();
    return decoder.decode(bytes);
#endif
}

}  // namespace

QString decodeBig5(QByteArrayView bytes) {
    // Split into runs of well-formed bytes, decoded in one go, and single bad bytes. A text
    // without bad bytes, as nearly every table line is, is one run.
    QString out;
    qsizetype runStart = 0;
    qsizetype i = 0;
    const auto n = bytes.size();
    auto flushRun = [&](qsizetype end) {
        if (end > runStart) out += decodeWellFormed(bytes.sliced(runStart, end - runStart));
    };
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
        } else if (isLeadByte(b) && i + 1 < n &&
                   isTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            i += 2;
        } else {
            if (runStart == 0) out.reserve(bytes.size());
            flushRun(i);
            out += QChar(QChar::ReplacementCharacter);
            ++i;
            runStart = i;
        }
    }
    if (runStart == 0) return decodeWellFormed(bytes);
    flushRun(n);
    return out;
}

QString decodeTableText(QByteArrayView bytes, TableEncoding encoding) {
    if (encoding == TableEncoding::Utf8) {
        // The caller has taken the file's byte order mark off; any U+FEFF left is text, and a
        // sequence cut short by the end of the file becomes U+FFFD.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                        QStringConverter::Flag::Stateless);
        return utf8.decode(bytes);
    }
    return decodeBig5(bytes);
}

}  // namespace qelvan
