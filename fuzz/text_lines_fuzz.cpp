// The line splitter every data file is read with (splitTextLines and
// readTextFileLines) and the record-list layout the list files are written
// in. The input is the bytes of a data file: any bytes, invalid UTF-8, CR, LF
// and CR LF mixed, with or without a final line end.
//
// Checks:
// - the lines are what a plain rewrite gives: every CR LF and lone CR made an
//   LF, split at LF, the empty piece after a final line end dropped;
// - reading the file from disk gives the same lines when it is well-formed
//   UTF-8, and is refused otherwise;
// - a record list written with encodeRecordList reads back as the same
//   records (empty and single-space lines skipped, as the readers do), but
//   for a U+FEFF at the very start of the file, which reads as a byte-order
//   mark;
// - the size limits check finds the same lines: the text fits limits of
//   exactly its size, longest line and line count, and none a step below.

#include "FuzzSupport.h"

#include "app/FileIo.h"

#include <QFile>

#include <algorithm>

namespace {

QStringList linesByRewriting(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

QStringList records(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines) {
        if (!isSkippedListLine(line))
            kept.append(line);
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = FuzzSupport::useScratchDataFolder();
    static const QString path = folder + QStringLiteral("/lines.txt");

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    const QStringList lines = splitTextLines(text);

    const QStringList expected = linesByRewriting(text);
    if (lines != expected) {
        std::fprintf(stderr, "text: \"%s\"\n%lld lines, expected %lld\n", FuzzSupport::escaped(text).constData(),
                     qlonglong(lines.size()), qlonglong(expected.size()));
        FUZZ_CHECK(lines == expected);
    }

    QByteArray rewritten = bytes;
    rewritten.replace("\r\n", "\n").replace('\r', '\n');
    QList<QByteArray> byteLines = rewritten.isEmpty() ? QList<QByteArray>() : rewritten.split('\n');
    if (rewritten.endsWith('\n'))
        byteLines.removeLast();
    qsizetype longest = 0;
    for (const QByteArray &line : std::as_const(byteLines))
        longest = std::max(longest, line.size());
    const TextFileLimits exact{qint64(bytes.size()), longest, byteLines.size()};
    FUZZ_CHECK(textLimitProblem(bytes, exact).isEmpty());
    if (longest > 0)
        FUZZ_CHECK(!textLimitProblem(bytes, {exact.maxBytes, longest - 1, exact.maxLines}).isEmpty());
    if (!byteLines.isEmpty())
        FUZZ_CHECK(!textLimitProblem(bytes, {exact.maxBytes, longest, exact.maxLines - 1}).isEmpty());
    if (!bytes.isEmpty())
        FUZZ_CHECK(!textLimitProblem(bytes, {exact.maxBytes - 1, longest, exact.maxLines}).isEmpty());

    FUZZ_CHECK(writeFileAtomically(path, bytes).ok);
    const DataFileRead<QStringList> read = readTextFileLines(path);
    if (!FuzzSupport::isWellFormedUtf8(bytes)) {
        // Refused, never read with replacement characters.
        FUZZ_CHECK(!read.ok && !read.missing() && !read.failure.reason.isEmpty() && read.contents.isEmpty());
        return 0;
    }
    FUZZ_CHECK(read.ok);
    FUZZ_CHECK(read.contents == lines);

    const QStringList kept = records(lines);
    FUZZ_CHECK(writeFileAtomically(path, encodeRecordList(kept)).ok);
    const DataFileRead<QStringList> reread = readTextFileLines(path);
    FUZZ_CHECK(reread.ok);
    QStringList expectedRecords = kept;
    if (!kept.isEmpty())
        expectedRecords.first() = FuzzSupport::withoutByteOrderMark(kept.first());
    expectedRecords = records(expectedRecords);
    FUZZ_CHECK(records(reread.contents) == expectedRecords);
    // Each record is followed by exactly one empty line.
    FUZZ_CHECK(reread.contents.size() == 2 * kept.size());
    return 0;
}
