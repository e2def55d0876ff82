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

QString forumList(const QStringList &addresses)
{
    if (addresses.isEmpty())
        return QStringLiteral("<p class=\"none\">No forums yet. Open a forum's page here and press Add Current URL "
                              "on the Your Forums tab.</p>");
    QString list = QStringLiteral("<ul>\n");
    for (const QString &address : addresses) {
        const QString text = address.toHtmlEscaped();
        if (StartPage::isLinkable(address)) {
            const QString target = QUrl(address, QUrl::StrictMode).toString(QUrl::FullyEncoded).toHtmlEscaped();
            list += QStringLiteral("<li><a class=\"forum\" href=\"") + target + QStringLiteral("\">") + text
                + QStringLiteral("</a></li>\n");
        } else {
            list += QStringLiteral("<li class=\"forum\">") + text + QStringLiteral("</li>\n");
        }
    }
    return list + QStringLiteral("</ul>");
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
