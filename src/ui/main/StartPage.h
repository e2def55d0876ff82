#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The page the embedded browser shows at start-up: the product's name, a few
// lines on how to post, and the user's forums as links. It is the program's
// own, so a start without a network shows something useful instead of an
// error page.
namespace StartPage {

// Whether a forum address may become a link: only http and https addresses
// with a host, so an entry such as "javascript:..." or "data:..." from the
// forum file is shown as text, never something to click.
bool isLinkable(const QString &address);

// The page lists at most this many forums (fewer when their addresses are
// very long), then says how many more there are: a page of every forum grew
// past what the browser shows and stayed blank.
inline constexpr qsizetype maxListedForums = 300;

// The line after the list: "… and N more".
QString moreForumsText(qsizetype count);

// The page's HTML, built from the template in the program's resources. Every
// address is escaped; linkable ones become links, the others plain text; an
// address of more than a few hundred characters is shown shortened.
QString html(const QString &productName, const QStringList &forumAddresses);

// The address the page is shown under (also its base for relative links).
QUrl address();

} // namespace StartPage
