#include "formatting/Composer.h"

namespace {

QString withLineBreaks(QStringView text, QStringView lineBreak)
{
    QString result;
    result.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar ch = text[i];
        if (ch == u'\r') {
            // The pair must be tested before a lone CR, or CR LF would count twice. Skipping its
            // LF makes "a\r\nb" one break, and text already in the target form comes out
            // unchanged.
            if (i + 1 < size && text[i + 1] == u'\n')
                ++i;
            result += lineBreak;
        } else if (ch == u'\n') {
            result += lineBreak;
        } else {
            result += ch;
        }
    }
    return result;
}

} // namespace

QString editorLineBreaks(QStringView text)
{
    return withLineBreaks(text, u"\n");
}

QString crLfLineBreaks(QStringView text)
{
    return withLineBreaks(text, u"\r\n");
}

QString firstUseMessageText()
{
    return QStringLiteral("Type your first message here.  \r\n"
                          "\r\n"
                          "Use plain-text, and be sure to put \r\n"
                          "http:// before your URLs.  Then go\r\n"
                          "to a message forum's posting page \r\n"
                          "and hit the \"Insert Message\" button \r\n"
                          "to insert your message \r\n"
                          "automatically!  \r\n"
                          "\r\n"
                          "You can switch between different \r\n"
                          "formatting types by changing the \r\n"
                          "value in the drop down box above.\r\n");
}

QString firstUseSubject()
{
    return QString();
}

// A hint, not text: typed into, it would become part of the subject.
QString subjectPlaceholder()
{
    return QStringLiteral("Type Subject Here");
}

QString restoredMessageBody(const QString &storedMessage)
{
    if (storedMessage.isEmpty() || storedMessage == QLatin1String(" "))
        return firstUseMessageText();
    return storedMessage;
}

int restoredSelectorIndex(const QString &storedConvert, int entryCount)
{
    bool isNumber = false;
    const int position = storedConvert.toInt(&isNumber);
    // toInt() also returns 0 on failure, so the flag is tested too. With 4 entries "3" and "-1"
    // stay, while "4", "-2" and "" give 0.
    return isNumber && position >= -1 && position < entryCount ? position : 0;
}

int selectorListIndex(int currentIndex, const QString &currentEntryText, const QString &shownText)
{
    return currentIndex >= 0 && currentEntryText == shownText ? currentIndex : -1;
}

qsizetype characterCount(QStringView text)
{
    qsizetype count = text.size();
    for (const QChar ch : text) {
        if (ch.isLowSurrogate())
            --count;
    }
    return count;
}

QString lengthInViewText(qsizetype messageCharacters, qsizetype subjectCharacters)
{
    const auto characters = [](qsizetype count) {
        return count == 1 ? QStringLiteral("1 character") : QStringLiteral("%1 characters").arg(count);
    };
    return QStringLiteral("Length as sent: ") + characters(messageCharacters) + QStringLiteral("\nSubject: ")
        + characters(subjectCharacters);
}
