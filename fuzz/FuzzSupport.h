#pragma once

// Small helpers shared by the fuzz targets: turning fuzzer bytes into UTF-16
// text that reaches the awkward corners (lone surrogates, NUL, characters
// whose low byte is an ASCII delimiter), a scratch data folder, and a check
// that prints what went wrong before aborting, so libFuzzer keeps the input.

#include "app/DataFolder.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

// A byte below 0x80 is that ASCII character; 0x80-0xBF pick one of 64
// awkward UTF-16 units; 0xC0-0xFF and the next byte form a raw UTF-16 unit.
inline QString textFromBytes(const uint8_t *data, size_t size)
{
    static constexpr char16_t awkwardUnits[64] = {
        0x0000, 0x0001, 0x0009, 0x000B, 0x000C, 0x001B, 0x001F, 0x007F, // controls
        0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00, 0xFFFE, 0xFFFF, // surrogates, non-characters
        0x0168, 0x0174, 0x0170, 0x013A, 0x012F, 0x0140, 0x010D, 0x010A, // low byte h t p : / @ CR LF
        0x0120, 0x012E, 0x013F, 0x012C, 0x0121, 0x0148, 0x0154, 0x0150, // low byte space . ? , ! H T P
        0x0130, 0x00DF, 0x212A, 0x017F, 0xFF48, 0xFF54, 0xFF50, 0xFF20, // case-mapping oddities, full-width
        0x00E9, 0x4E2D, 0x0085, 0x2028, 0x2029, 0x00A0, 0x3000, 0xFEFF, // other line and space characters
        u'h',   u't',   u'p',   u':',   u'/',   u'@',   u'.',   u'\r',
        u'\n',  u' ',   u'?',   u',',   u'!',   u'H',   u'T',   u'P',
    };
    QString text;
    text.reserve(qsizetype(size));
    for (size_t k = 0; k < size; ++k) {
        const uint8_t byte = data[k];
        if (byte < 0x80) {
            text.append(QChar(char16_t(byte)));
        } else if (byte < 0xC0) {
            text.append(QChar(awkwardUnits[byte - 0x80]));
        } else if (k + 1 < size) {
            text.append(QChar(char16_t(((byte & 0x3F) << 8) | data[k + 1])));
            ++k;
        }
    }
    return text;
}

inline QString textFromBytes(const QByteArray &bytes)
{
    return textFromBytes(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

// Printable ASCII as it is, everything else as \uXXXX; long texts cut.
inline QByteArray escaped(const QString &text)
{
    QString out;
    const qsizetype shown = qMin<qsizetype>(text.size(), 400);
    for (qsizetype i = 0; i < shown; ++i) {
        const QChar c = text.at(i);
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\')
            out.append(c);
        else
            out.append(QStringLiteral("\\u%1").arg(unsigned(c.unicode()), 4, 16, QLatin1Char('0')));
    }
    if (shown < text.size())
        out.append(QStringLiteral("... (%1 units)").arg(text.size()));
    return out.toUtf8();
}

// A data folder of its own for the process (under $TMPDIR), removed at exit.
inline QString useScratchDataFolder()
{
    static QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no scratch folder: %s\n", qPrintable(folder.errorString()));
        std::abort();
    }
    setDataFolderForTesting(folder.path());
    return folder.path();
}

// Qt's UTF-8 decoding takes a byte-order mark at the start of a file for a
// mark, not a character (right for files saved by editors that add one). So
// when the first record written starts with U+FEFF, it reads back without it:
// the one difference a write and a read may make.
inline QString withoutByteOrderMark(const QString &firstRecord)
{
    return firstRecord.startsWith(QChar(0xFEFF)) ? firstRecord.mid(1) : firstRecord;
}

// Whether the bytes are well-formed UTF-8 (the Unicode standard's table:
// no overlong forms, no surrogates, nothing beyond U+10FFFF, nothing cut
// short), checked byte by byte apart from the program's own decoding: the
// data files' readers refuse anything else.
inline bool isWellFormedUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned c = p[i];
        int length = 0;
        unsigned low = 0x80, high = 0xBF; // the range of the second byte
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (i + length > n || p[i + 1] < low || p[i + 1] > high)
            return false;
        for (int k = 2; k < length; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

[[noreturn]] inline void fail(const char *file, int line, const char *condition)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

} // namespace FuzzSupport

// Aborts (keeping the input) when the condition is false; print any detail
// before.
#define FUZZ_CHECK(condition) \
    ((condition) ? (void)0 : FuzzSupport::fail(__FILE__, __LINE__, #condition))
