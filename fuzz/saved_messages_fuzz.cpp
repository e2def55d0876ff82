// messages.txt: the saved-message list and its records.
//
// Input: a body and a subject for a new record (each a stretch of the input,
// decoded by FuzzSupport::textFromBytes so lone surrogates and lone CR/LF
// occur), a byte picking the entry to delete, then the file's bytes.
//
// Checks:
// - the list read from the file is one entry per line, empty ones included;
// - every entry decodes without fault, an empty one to no body;
// - a record re-encoded from a decoded entry decodes to the same body and
//   subject;
// - an entry in the plain form of older files decodes as it always did: the
//   body up to the first "|" with "[br]" made CR LF, the next piece the
//   subject;
// - saving appends the record after the non-blank entries, and the new last
//   entry decodes to exactly the body (line breaks made CR LF) and the
//   subject, whatever they hold, with the time it was saved;
// - deleting an entry removes exactly the entries equal to it and ends the
//   file with an empty line.

#include "FuzzSupport.h"

#include "app/FileIo.h"
#include "messages/MessageRecord.h"
#include "messages/SavedMessages.h"

#include <QFile>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QString crLfLineBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

QStringList withoutBlankLines(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines) {
        if (!isSkippedListLine(line))
            kept.append(line);
    }
    return kept;
}

QStringList readList()
{
    const DataFileRead<QStringList> list = readSavedMessages();
    FUZZ_CHECK(!list.missing());
    FUZZ_CHECK(list.failure.reason.isEmpty());
    return list.contents;
}

QString textOf(FuzzedDataProvider &provider)
{
    const std::string bytes = provider.ConsumeRandomLengthString(256);
    return FuzzSupport::textFromBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = FuzzSupport::useScratchDataFolder();
    FuzzedDataProvider provider(data, size);
    QString body = textOf(provider);
    QString subject = textOf(provider);
    const uint8_t deletePick = provider.ConsumeIntegral<uint8_t>();
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    const QByteArray fileBytes(rest.data(), qsizetype(rest.size()));

    // The subject box holds one line, and a lone surrogate cannot be written
    // as UTF-8: what the composer can hand over.
    subject = QString::fromUtf8(subject.toUtf8());
    subject.remove(QLatin1Char('\r'));
    subject.remove(QLatin1Char('\n'));
    body = QString::fromUtf8(body.toUtf8());

    FUZZ_CHECK(writeFileAtomically(savedMessagesPath(), fileBytes).ok);
    if (!FuzzSupport::isWellFormedUtf8(fileBytes)) {
        // Not UTF-8: refused, and neither a save nor a delete writes over it.
        FUZZ_CHECK(!readSavedMessages().ok);
        FUZZ_CHECK(!saveMessage(body, subject).ok);
        FUZZ_CHECK(!deleteSavedMessage(subject).ok);
        QFile file(savedMessagesPath());
        FUZZ_CHECK(file.open(QIODevice::ReadOnly) && file.readAll() == fileBytes);
        return 0;
    }
    const QStringList entries = readList();
    FUZZ_CHECK(entries == splitTextLines(QString::fromUtf8(fileBytes)));

    for (const QString &entry : entries) {
        const DecodedMessageRecord record = decodeMessageRecord(entry);
        FUZZ_CHECK(record.hasBody == !entry.isEmpty());
        if (!record.hasBody)
            continue;
        FUZZ_CHECK(record.hasSubject == entry.contains(QLatin1Char('|')));
        if (!entry.startsWith(QChar(0x0001))) {
            const QStringList pieces = entry.split(QLatin1Char('|'));
            QString plainBody = pieces.at(0);
            plainBody.replace(QLatin1String("[br]"), QLatin1String("\r\n"), Qt::CaseInsensitive);
            FUZZ_CHECK(record.bodyCrLf == plainBody);
            FUZZ_CHECK(record.subject == (pieces.size() > 1 ? pieces.at(1) : QString()));
            FUZZ_CHECK(!record.savedAt.isValid());
        }
        // The body's own breaks come from "[br]" only, so they are CR LF.
        FUZZ_CHECK(crLfLineBreaks(record.bodyCrLf) == record.bodyCrLf);
        const DecodedMessageRecord again = decodeMessageRecord(encodeMessageRecord(record.bodyCrLf, record.subject));
        if (again.bodyCrLf != record.bodyCrLf || again.subject != record.subject) {
            std::fprintf(stderr, "entry: \"%s\"\nbody again: \"%s\"\n", FuzzSupport::escaped(entry).constData(),
                         FuzzSupport::escaped(again.bodyCrLf).constData());
            FUZZ_CHECK(again.bodyCrLf == record.bodyCrLf && again.subject == record.subject);
        }
    }

    // Save: the old non-blank entries, then the new record.
    FUZZ_CHECK(saveMessage(body, subject).ok);
    const QStringList saved = readList();
    QStringList expectedSaved = withoutBlankLines(entries);
    const QString savedLine = saved.constLast();
    expectedSaved.append(savedLine);
    expectedSaved.first() = FuzzSupport::withoutByteOrderMark(expectedSaved.first());
    FUZZ_CHECK(saved == expectedSaved);
    FUZZ_CHECK(savedLine.startsWith(encodeMessageRecord(body, subject)));
    const DecodedMessageRecord record = decodeMessageRecord(savedLine);
    FUZZ_CHECK(record.hasBody);
    if (record.bodyCrLf != crLfLineBreaks(body) || record.subject != subject) {
        std::fprintf(stderr, "saved: \"%s\"\n", FuzzSupport::escaped(savedLine).constData());
        FUZZ_CHECK(record.bodyCrLf == crLfLineBreaks(body));
    }
    FUZZ_CHECK(record.hasSubject);
    FUZZ_CHECK(record.subject == subject);
    FUZZ_CHECK(record.savedAt.isValid());

    // Delete one entry (or one that is not there): every equal line goes,
    // and an empty line ends the file.
    const QString entry = deletePick == 0xFF ? QStringLiteral("not an entry") : saved.at(deletePick % saved.size());
    FUZZ_CHECK(deleteSavedMessage(entry).ok);
    QStringList expected;
    for (const QString &line : saved) {
        if (line != entry)
            expected.append(line);
    }
    expected.append(QString());
    expected.first() = FuzzSupport::withoutByteOrderMark(expected.first());
    FUZZ_CHECK(readList() == expected);
    return 0;
}
