#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QStringList>

// The login each watched thread's size was measured with: the names of the
// cookies sent with its first page. When one of them is no longer sent (the
// user logged out, or it expired), the page is measured as a guest sees it,
// which is kilobytes smaller, and its replies would go unseen; the check
// says so instead.
//
// Cookies without an expiry date count only until the program ends: the
// browser drops them at every restart (a forum's login without "remember me"
// ends there, and the page then measures smaller), so only the names of
// lasting cookies are kept for the next start.
//
// Kept in watchlogins.txt in the data folder, by address (not by position, so
// it never has to match posts.txt line for line): the address, then the
// names (percent-encoded, separated by spaces), each followed by an empty
// line. Only names are kept, never a cookie's value.
class WatchedLogins
{
public:
    static constexpr char fileName[] = "watchlogins.txt";

    // The cookies sent when the thread's size was stored replace its record.
    void record(const QString &address, const QList<QNetworkCookie> &sent);
    // The names of the lasting cookies, then of those without an expiry date
    // (this run only).
    QStringList cookieNames(const QString &address) const
    {
        return m_names.value(address) + m_sessionNames.value(address);
    }
    // A cookie the size was stored with is not among those the browser would
    // send now.
    bool loginGone(const QString &address, const QList<QNetworkCookie> &sentNow) const;
    // Records of threads no longer watched go.
    void keepOnly(const QStringList &addresses);
    // The same records in the file.
    bool operator==(const WatchedLogins &other) const { return m_names == other.m_names; }

    QByteArray toFileText() const;
    static WatchedLogins fromFileLines(const QStringList &lines);

    // The file in the data folder; a missing or unreadable file is no record.
    static WatchedLogins load();
    // Empty on success, otherwise why the file could not be written.
    QString save() const;

private:
    QHash<QString, QStringList> m_names;
    QHash<QString, QStringList> m_sessionNames;
};
