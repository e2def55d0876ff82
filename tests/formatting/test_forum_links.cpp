// The converted message on a real BBCode forum (the forum kit's MyBB on
// loopback): posted through its reply form as a plain text area sends it,
// the forum stores it as sent and shows every link working, with every word
// of the message where it was typed.
#include "ForumKit.h"
#include "TestMain.h"

#include "formatting/LinkConversion.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Turns the entities of a page back into the characters a reader sees, so a shown address can be
// compared with the typed one: "t=123&amp;p=5" becomes "t=123&p=5".
QString decodedEntities(QString html)
{
    html.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&quot;"_s, u"\""_s);
    html.replace(u"&#039;"_s, u"'"_s).replace(u"&#39;"_s, u"'"_s).replace(u"&nbsp;"_s, u" "_s);
    // The ampersand comes last: "&amp;lt;" then becomes the text "&lt;", where an earlier
    // replacement would go on to make it "<".
    return html.replace(u"&amp;"_s, u"&"_s);
}

// Waits in a local event loop for the reply. A request not finished after 30 seconds gives an
// empty result. The HTTP status is not looked at, so an error page comes back like any other and
// shows up when the post is not found in it.
QByteArray fetched(const QString &address)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(address)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(30000))
        return {};
    reply->deleteLater();
    return reply->readAll();
}

} // namespace

class TestForumLinks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void bbCodeForumShowsWorkingLinks();

private:
    ForumKit::Forums m_forums;
};

void TestForumLinks::initTestCase()
{
    m_forums = ForumKit::readForums();
    // Skipping in initTestCase skips the test functions after it too, so they can rely on the
    // "mybb" address being there.
    if (!m_forums.bases.contains(u"mybb"_s))
        QSKIP("The forum kit's forums are not running (no forums.jsonl in QUORVANT_FORUMS_WORK)");
}

void TestForumLinks::bbCodeForumShowsWorkingLinks()
{
    // Each line ends an address differently: a space, a comma after a fragment, a bracket pair
    // inside a bracket, a full stop. In "Foo_(bar))" only the last ")" belongs to the sentence.
    const QString message = u"see http://example.com/forum/page.html for details\r\n"
                            u"thread http://forum.example/viewtopic.php?t=123&p=5#p5, ok\r\n"
                            u"(wiki http://en.wikipedia.org/wiki/Foo_(bar)) and https://secure.example/a?b=1.\r\n"
                            u"mail poster@example.org"_s;
    // outgoingText adds two line breaks, four characters, which the comparison with the stored
    // message chops off again.
    const QString converted =
        convertMessage(outgoingText(message), u"ubb"_s, defaultTemplateTable(), LinkSchemes::HttpAndHttps);

    const std::optional<QString> tid =
        ForumKit::forumctl(m_forums, {u"newtopic"_s, u"mybb"_s, u"Links that work %1"_s.arg(QDateTime::currentMSecsSinceEpoch())});
    QVERIFY(tid);
    const std::optional<QString> stored = ForumKit::forumctl(m_forums, {u"reply"_s, u"mybb"_s, converted, u"--tid"_s, *tid});
    QVERIFY(stored);
    const QJsonObject post = QJsonDocument::fromJson(stored->toUtf8()).object();
    // The forum keeps the message as sent, less the line breaks it ends with.
    QCOMPARE(post.value(u"message"_s).toString(), converted.chopped(4));

    // The base address is joined to the script name as it is, so it has to end with a slash.
    const QString page = QString::fromUtf8(
        fetched(m_forums.bases.value(u"mybb"_s) + u"showthread.php?tid="_s + *tid));
    const QString bodyStart = u"id=\"pid_%1\">"_s.arg(post.value(u"pid"_s).toInt());
    const qsizetype start = page.indexOf(bodyStart);
    QVERIFY2(start >= 0, "the post is on the thread's page");
    // The body ends at the first "</div>" after the marker, so the post must be shown without a
    // div of its own.
    const QString body = page.sliced(start + bodyStart.size(), page.indexOf(u"</div>"_s, start) - start - bodyStart.size());

    QStringList links;
    static const QRegularExpression link(u"<a href=\"([^\"]*)\"[^>]*>(.*?)</a>"_s);
    for (auto match = link.globalMatch(body); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        links.append(decodedEntities(found.captured(1)) + u" | " + decodedEntities(found.captured(2)));
    }
    QCOMPARE(links, (QStringList{
                        u"http://example.com/forum/page.html | http://example.com/forum/page.html"_s,
                        u"http://forum.example/viewtopic.php?t=123&p=5#p5 | http://forum.example/viewtopic.php?t=123&p=5#p5"_s,
                        u"http://en.wikipedia.org/wiki/Foo_(bar) | http://en.wikipedia.org/wiki/Foo_(bar)"_s,
                        u"https://secure.example/a?b=1 | https://secure.example/a?b=1"_s,
                        u"mailto:poster@example.org | poster@example.org"_s,
                    }));

    // What the reader sees: the message, word for word, space for space.
    QString seen = body;
    // Line breaks are turned first, since removing the tags would otherwise join the lines. White
    // space after the tag goes with it, so one break gives one "\n".
    seen.replace(QRegularExpression(u"<br\\s*/?>\\s*"_s), u"\n"_s);
    seen.remove(QRegularExpression(u"<[^>]*>"_s));
    QCOMPARE(decodedEntities(seen).trimmed(), QString(message).replace(u"\r\n"_s, u"\n"_s));
}

QUORVANT_TEST_GUILESS_MAIN(TestForumLinks)
#include "test_forum_links.moc"
