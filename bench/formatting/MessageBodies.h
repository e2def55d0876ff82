#pragma once

// Generated message bodies for the link conversion benchmarks: prose with web
// and e-mail addresses in the proportion 10,000 : 2,000 per MiB, spread evenly,
// with every kind of ending. Sizes count characters; the bodies are ASCII.

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <iterator>

namespace MessageBodies {

inline constexpr qsizetype mebi = 1024 * 1024;
inline constexpr int webPerMebi = 10000;
inline constexpr int mailPerMebi = 2000;

inline const char *const words[] = {"the", "forum", "thread", "reply", "about", "program", "release",
                             "notes", "download", "version", "page", "question", "answer", "thanks",
                             "everyone", "here", "link", "details", "more", "see"};

// Appends exactly length characters of prose: words, commas, periods and line
// breaks, ending on a space so that an address can follow.
inline void appendProse(QString &out, qsizetype length, QRandomGenerator &random)
{
    const qsizetype end = out.size() + length - 1;
    qsizetype sinceBreak = 0;
    while (out.size() < end) {
        QString word = QString::fromLatin1(words[random.bounded(int(std::size(words)))]);
        const int mark = random.bounded(20);
        if (mark == 0)
            word += QLatin1Char(',');
        else if (mark == 1)
            word += QLatin1Char('.');
        const qsizetype room = end - out.size();
        if (word.size() + 1 > room) {
            out += QString(room, QLatin1Char('x'));
            break;
        }
        out += word;
        sinceBreak += word.size() + 1;
        if (sinceBreak > 70 && out.size() + 2 <= end) {
            out += QStringLiteral("\r\n");
            sinceBreak = 0;
        } else {
            out += QLatin1Char(' ');
        }
    }
    out += QLatin1Char(' ');
}

struct Body {
    QString text;
    int web = 0;
    int mail = 0;
};

// A body of exactly size characters holding web and e-mail addresses in the
// proportion 10,000 : 2,000 per MiB, spread evenly, with every kind of ending.
inline Body makeBody(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    Body body;
    body.web = int(qint64(webPerMebi) * size / mebi);
    body.mail = int(qint64(mailPerMebi) * size / mebi);
    const int total = body.web + body.mail;

    static const char *const endings[] = {" ", ", ", "\r\n", "? ", "! ", ".\r\n"};
    QStringList addresses;
    qsizetype addressChars = 0;
    for (int k = 0; k < total; ++k) {
        QString address;
        // Every sixth address is an e-mail address.
        if (k % 6 == 5) {
            address = QStringLiteral("user.%1@mail%2.example.org").arg(k).arg(k % 97);
        } else {
            address = (k % 10 == 0 ? QStringLiteral("HTTP://") : QStringLiteral("http://"))
                + QStringLiteral("www.site%1.example.com/path/%2/page.html").arg(k % 503).arg(k);
            if (k % 7 == 0)
                address += QStringLiteral("?id=%1&view=full").arg(k);
        }
        address += QString::fromLatin1(endings[k % int(std::size(endings))]);
        addressChars += address.size();
        addresses.append(address);
    }

    const qsizetype prose = size - addressChars;
    body.text.reserve(size);
    for (int k = 0; k < total; ++k) {
        appendProse(body.text, prose * (k + 1) / (total + 1) - prose * k / (total + 1), random);
        body.text += addresses.at(k);
    }
    appendProse(body.text, size - body.text.size(), random);
    return body;
}

} // namespace MessageBodies
