/*
 * Sorts the names of the cookies sent for a thread into lasting and session ones, and later tests
 * whether each recorded name is still sent. Both sides of that test and the file use the form
 * storedName() gives, so names compare as plain strings. Only m_names passes through toFileText()
 * and fromFileLines().
 */
#include "watch/WatchedLogins.h"

#include "app/DataFolder.h"
#include "app/FileIo.h"

#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

QString storedName(const QNetworkCookie &cookie)
{
    // Encoding turns "a b" into "a%20b", so the space that joins names in the file never falls
    // inside one.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(cookie.name())));
}

bool anyMissing(const QStringList &names, const QSet<QString> &now)
{
    return std::any_of(names.cbegin(), names.cend(), [&now](const QString &name) { return !now.contains(name); });
}

} // namespace

void WatchedLogins::record(const QString &address, const QList<QNetworkCookie> &sent)
{
    QStringList lasting;
    QStringList session;
    for (const QNetworkCookie &cookie : sent) {
        const QString name = storedName(cookie);
        QStringList &names = cookie.isSessionCookie() ? session : lasting;
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    // Both old lists go first: a request without cookies leaves the address with no record, and
    // neither hash holds an empty list.
    m_names.remove(address);
    m_sessionNames.remove(address);
    if (!lasting.isEmpty())
        m_names.insert(address, lasting);
    if (!session.isEmpty())
        m_sessionNames.insert(address, session);
}

bool WatchedLogins::loginGone(const QString &address, const QList<QNetworkCookie> &sentNow) const
{
    QSet<QString> now;
    for (const QNetworkCookie &cookie : sentNow)
        now.insert(storedName(cookie));
    // An address without a record gives two empty lists, so nothing is missing; cookies added
    // since are ignored.
    return anyMissing(m_names.value(address), now) || anyMissing(m_sessionNames.value(address), now);
}

void WatchedLogins::keepOnly(const QStringList &addresses)
{
    const QSet<QString> kept(addresses.cbegin(), addresses.cend());
    m_names.removeIf([&kept](const auto &entry) { return !kept.contains(entry.key()); });
    m_sessionNames.removeIf([&kept](const auto &entry) { return !kept.contains(entry.key()); });
}

QByteArray WatchedLogins::toFileText() const
{
    QStringList addresses = m_names.keys();
    // A QHash has no fixed order; sorting keeps the addresses in the same order from one save to
    // the next.
    addresses.sort();
    QStringList records;
    for (const QString &address : std::as_const(addresses)) {
        records.append(address);
        records.append(m_names.value(address).join(QLatin1Char(' ')));
    }
    return encodeRecordList(records);
}

WatchedLogins WatchedLogins::fromFileLines(const QStringList &lines)
{
    QStringList records;
    for (const QString &line : lines) {
        if (!isSkippedListLine(line))
            records.append(line);
    }
    WatchedLogins logins;
    // With three records only the first two pair up: at i = 2 the test 3 < 3 fails, and the lone
    // address is dropped.
    for (qsizetype i = 0; i + 1 < records.size(); i += 2) {
        const QStringList names = records.at(i + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!names.isEmpty())
            logins.m_names.insert(records.at(i), names);
    }
    return logins;
}

WatchedLogins WatchedLogins::load()
{
    const DataFileRead<QStringList> file = readTextFileLines(dataFilePath(QString::fromLatin1(fileName)));
    return file.ok ? fromFileLines(file.contents) : WatchedLogins();
}

QString WatchedLogins::save() const
{
    return writeFileAtomically(dataFilePath(QString::fromLatin1(fileName)), toFileText()).failure.text();
}
