#include "data/big5.h"

#include <QStringDecoder>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#elif defined(__GLIBC__)
#include <iconv.h>

#include <QSysInfo>
#endif

namespace qelvan {
namespace {

bool isLeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
bool isTrailByte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
}

#ifndef _WIN32
// "Big5" is ICU's windows-950 table; "CP950" would be IBM's, which differs. One converter a
// thread, as below.
QString decodeWithQt(QByteArrayView bytes) {
    thread_local QStringDecoder decoder("Big5");
    decoder.resetState();
    return decoder.decode(bytes);
}
#endif

#ifdef __GLIBC__
// The user-defined areas of code page 950 and the private use characters Windows (and ICU)
// decode them to. glibc rejects the first three, and a table file a user wrote may hold them;
// the last it maps itself. Each area runs from its first pair to the last trail of its last
// lead, counting a lead's trails 0x40-0x7E then 0xA1-0xFE.
struct UserDefinedArea {
    unsigned char firstLead;
    unsigned char firstTrail;
    unsigned char lastLead;
    char16_t firstCharacter;
};
constexpr UserDefinedArea kUserDefinedAreas[] = {
    {0xFA, 0x40, 0xFE, 0xE000},
    {0x8E, 0x40, 0xA0, 0xE311},
    {0x81, 0x40, 0x8D, 0xEEB8},
    {0xC6, 0xA1, 0xC8, 0xF6B1},
};

constexpr int kTrailsPerLead = 157;
int trailIndex(unsigned char trail) {
    return trail <= 0x7E ? trail - 0x40 : trail - 0xA1 + 0x7F - 0x40;
}

// The character of a pair glibc's table has none for: its private use character in a
// user-defined area, U+FFFD elsewhere (as for the pairs Windows leaves unassigned too).
char16_t decodeUnassignedPair(unsigned char lead, unsigned char trail) {
    for (const auto& area : kUserDefinedAreas) {
        const int offset = (lead - area.firstLead) * kTrailsPerLead + trailIndex(trail) -
                           trailIndex(area.firstTrail);
        if (lead >= area.firstLead && lead <= area.lastLead && offset >= 0)
            return char16_t(area.firstCharacter + offset);
    }
    return QChar::ReplacementCharacter;
}
#endif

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
#elif defined(__GLIBC__)
    // glibc's converter rather than Qt's "Big5", which is ICU's: they agree on every pair the
    // code page assigns, and ICU's tables cost about 1 MB of resident memory once touched.
    // Opening a converter costs more than decoding a line, so each thread keeps one.
    struct Converter {
        iconv_t handle = iconv_open(
            QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE", "CP950");
        ~Converter() {
            if (handle != iconv_t(-1)) iconv_close(handle);
        }
    };
    thread_local Converter converter;
    if (converter.handle == iconv_t(-1)) return decodeWithQt(bytes);
    iconv(converter.handle, nullptr, nullptr, nullptr, nullptr);

    // Every byte gives at most one UTF-16 unit: a pair decodes to one character of the BMP.
    QString out(bytes.size(), Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char16_t* const outStart = reinterpret_cast<char16_t*>(out.data());
    char* outPtr = reinterpret_cast<char*>(outStart);
    size_t outLeft = size_t(out.size()) * sizeof(char16_t);
    while (iconv(converter.handle, &in, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
        if ((errno != EILSEQ && errno != EINVAL) || outLeft < sizeof(char16_t))
            return decodeWithQt(bytes);  // cannot happen on well-formed input; stay exact
        // A pair glibc does not assign: the run holds only ASCII and whole pairs, so it starts
        // at `in`. Decode it as Windows does and go on after it.
        const auto lead = static_cast<unsigned char>(in[0]);
        const char16_t c = inLeft >= 2
                               ? decodeUnassignedPair(lead, static_cast<unsigned char>(in[1]))
                               : char16_t(QChar::ReplacementCharacter);
        const size_t used = inLeft >= 2 ? 2 : 1;
        std::memcpy(outPtr, &c, sizeof c);
        outPtr += sizeof c;
        outLeft -= sizeof c;
        in += used;
        inLeft -= used;
    }
    out.truncate(reinterpret_cast<char16_t*>(outPtr) - outStart);
    return out;
#else
    return decodeWithQt(bytes);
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
