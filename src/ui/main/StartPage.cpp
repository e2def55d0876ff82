#include "ui/main/StartPage.h"

#include <QFile>

// Resources of a static library register only when asked to (outside any
// namespace, as the registration function is global).
static void initStartPageResources()
{
    Q_INIT_RESOURCE(start);
}

namespace {

QString pageTemplate()
{
    static const QString text = [] {
        initStartPageResources();
        QFile file(QStringLiteral(":/start/startpage.html"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}

// The browser shows a page set as HTML only up to 2 MB of its encoded
// form, in which one character can take nine: the list stays far below it
// whatever the addresses hold.
constexpr qsizetype listBudget = 200'000;
// An address longer than this is shown shortened and not linked.
constexpr qsizetype shownAddressLength = 300;
constexpr qsizetype linkedAddressLength = 4000;

QString forumEntry(const QString &address)
{
    const bool shortened = address.size() > shownAddressLength;
    const QString text = shortened ? address.left(shownAddressLength).toHtmlEscaped() + QChar(0x2026)
                                   : address.toHtmlEscaped();
    if (address.size() <= linkedAddressLength && StartPage::isLinkable(address)) {
        const QString target = QUrl(address, QUrl::StrictMode).toString(QUrl::FullyEncoded).toHtmlEscaped();
        return QStringLiteral("<li><a class=\"forum\" href=\"") + target + QStringLiteral("\">") + text
            + QStringLiteral("</a></li>\n");
    }
    return QStringLiteral("<li class=\"forum\">") + text + QStringLiteral("</li>\n");
}

QString forumList(const QStringList &addresses)
{
    if (addresses.isEmpty())
        return QStringLiteral("<p class=\"none\">No forums yet. Open a forum's page here and press Add Current URL "
                              "on the Your Forums tab.</p>");
    QString list = QStringLiteral("<ul>\n");
    qsizetype listed = 0;
    for (const QString &address : addresses) {
        if (listed == StartPage::maxListedForums)
            break;
        const QString entry = forumEntry(address);
        if (listed > 0 && list.size() + entry.size() > listBudget)
            break;
        list += entry;
        ++listed;
    }
    list += QStringLiteral("</ul>");
    if (listed < addresses.size())
        list += QStringLiteral("<p class=\"more\">") + StartPage::moreForumsText(addresses.size() - listed)
            + QStringLiteral("</p>");
    return list;
}

} // namespace

namespace StartPage {

bool isLinkable(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString moreForumsText(qsizetype count)
{
    return QChar(0x2026) + QStringLiteral(" and %1 more").arg(count);
}

QString html(const QString &productName, const QStringList &forumAddresses)
{
    QString page = pageTemplate();
    // The forums go in last, so an address that happens to hold the product
    // placeholder is never touched.
    page.replace(QLatin1String("@PRODUCT@"), productName.toHtmlEscaped());
    page.replace(QLatin1String("@FORUMS@"), forumList(forumAddresses));
    return page;
}

QUrl address()
{
    return QUrl(QStringLiteral("qrc:/start/"));
}

} // namespace StartPage
