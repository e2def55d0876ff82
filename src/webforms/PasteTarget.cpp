/*
 * Decides whether a login may be typed into a page, and words the question or refusal shown when
 * it may not be typed straight away. Both addresses are reduced to a normalized scheme, host and
 * port, so that different spellings of one origin compare equal. The verdict comes from ordered
 * checks on the page's answer, and the caller passes it back with the same target and forum to get
 * the text. Nothing here keeps state between calls.
 */
#include "webforms/PasteTarget.h"

#include <QStringList>
#include <QUrl>

namespace {

QString asciiHost(const QString &host)
{
    // toAce returns an empty array for a name it cannot encode; keeping the lower-case host then
    // stops such a host from counting as missing.
    const QByteArray ace = QUrl::toAce(host.toLower());
    QString result = ace.isEmpty() ? host.toLower() : QString::fromLatin1(ace);
    if (result.endsWith(QLatin1Char('.')))
        result.chop(1);
    return result;
}

QString hostOf(const QString &address)
{
    return asciiHost(QUrl(address).host(QUrl::FullyEncoded));
}

struct Origin {
    QString scheme;
    QString host;
    int port = -1;
    bool operator==(const Origin &) const = default;
};

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1StringView("http"))
        return 80;
    if (scheme == QLatin1StringView("https"))
        return 443;
    return -1;
}

Origin originOf(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return {scheme, hostOf(address), url.port(defaultPort(scheme))};
}

bool isHttps(const QString &address)
{
    return originOf(address).scheme == QLatin1StringView("https");
}

} // namespace

bool isForumOrigin(const QString &pageAddress, const QString &forumAddress)
{
    const Origin page = originOf(pageAddress);
    const Origin forum = originOf(forumAddress);
    // Without this, two addresses lacking a host, such as two empty strings, would compare equal
    // and pass as the same origin.
    if (page.host.isEmpty() || forum.host.isEmpty())
        return false;
    if (page == forum)
        return true;
    return forum.scheme == QLatin1StringView("http") && forum.port == 80 && page.scheme == QLatin1StringView("https")
        && page.port == 443 && page.host == forum.host;
}

QString originText(const QString &address)
{
    const Origin origin = originOf(address);
    if (origin.host.isEmpty())
        return address;
    QString text = origin.scheme + QStringLiteral("://") + origin.host;
    if (origin.port != -1 && origin.port != defaultPort(origin.scheme))
        text += QLatin1Char(':') + QString::number(origin.port);
    return text;
}

PasteVerdict judgePasteTarget(const PasteTarget &target, const QString &forumAddress)
{
    if (!target.read)
        return PasteVerdict::Unchecked;
    if (!target.topLevelField)
        return PasteVerdict::NotInPage;
    if (hostOf(forumAddress).isEmpty())
        return PasteVerdict::NoForum;
    // Must come before the origin check, which an http page would fail too: OtherOrigin lets the
    // user agree to typing, Unencrypted does not.
    if (isHttps(forumAddress) && !isHttps(target.pageUrl))
        return PasteVerdict::Unencrypted;
    if (!isForumOrigin(target.pageUrl, forumAddress))
        return PasteVerdict::OtherOrigin;
    return PasteVerdict::Type;
}

QString pasteQuestion(PasteVerdict verdict, const QString &what, const PasteTarget &target,
                      const QString &forumAddress)
{
    QString pageHost = hostOf(target.pageUrl);
    if (pageHost.isEmpty())
        pageHost = target.pageUrl.isEmpty() ? QStringLiteral("(no address)") : target.pageUrl;
    QString reason;
    switch (verdict) {
    case PasteVerdict::Type:
        return {};
    case PasteVerdict::OtherOrigin:
        reason = QStringLiteral("This page is at %1, but the %2 belongs to the forum at %3.")
                     .arg(originText(target.pageUrl), what, originText(forumAddress));
        break;
    case PasteVerdict::Unencrypted:
        // Returns directly, so the closing "anyway?" question is not appended to a refusal.
        return QStringLiteral("The %1 belongs to the forum at %2, but the page at %3 is not encrypted (%4). The %1 "
                              "was not typed.")
            .arg(what, originText(forumAddress), pageHost, originText(target.pageUrl));
    case PasteVerdict::NotInPage:
        reason = QStringLiteral("The keyboard focus is not in a field of the page at %1 itself; it may be in a "
                                "frame of another site.")
                     .arg(pageHost);
        break;
    case PasteVerdict::NoForum:
        reason = QStringLiteral("No forum is selected on the \"Your Forums\" tab, so the page at %1 cannot be "
                                "checked against the forum the %2 belongs to.")
                     .arg(pageHost, what);
        break;
    case PasteVerdict::Unchecked:
        reason = QStringLiteral("The page at %1 could not be checked.").arg(pageHost);
        break;
    }
    // arg() applies to this literal only, before the joining, so a percent sequence from an
    // address in reason is not taken for a placeholder.
    return reason + QStringLiteral("\r\n\r\nType the %1 into the page at %2 anyway?").arg(what, pageHost);
}
