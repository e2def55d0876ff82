/*
 * Table-driven checks of registrableDomain, judgePasteTarget, pasteQuestion and originText. Qt
 * Test pairs each slot with the _data slot of the same name and runs it once for each row. The
 * verdict test goes furthest: it judges a page against the forum's address, passes that verdict on
 * to pasteQuestion and checks the wording the user would see. Rows share no state, so they can be
 * added or reordered freely.
 */
#include "RegistrableDomain.h"
#include "TestMain.h"

#include "webforms/PasteTarget.h"

using namespace Qt::StringLiterals;

// Whether a login may be typed into a page without asking.
class TestPasteTarget : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void registrable_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("site");
        QTest::newRow("plain") << u"www.forum.com"_s << u"forum.com"_s;
        QTest::newRow("already the site") << u"forum.com"_s << u"forum.com"_s;
        // The result is the public suffix plus one label: co.uk is the suffix here, so forum.co.uk
        // remains and boards is cut.
        QTest::newRow("two-label suffix") << u"boards.forum.co.uk"_s << u"forum.co.uk"_s;
        // blogspot.com is itself a public suffix, so the label before it belongs to the site.
        // Cutting down to the last two labels would make all blogs there one site.
        QTest::newRow("hosting suffix") << u"myforum.blogspot.com"_s << u"myforum.blogspot.com"_s;
        QTest::newRow("upper case and final dot") << u"WWW.Forum.COM."_s << u"forum.com"_s;
        QTest::newRow("international name") << u"www.bücher.de"_s << u"xn--bcher-kva.de"_s;
        // An ending that is not on the suffix list counts as a suffix of one label, which leaves
        // forum.localhost.
        QTest::newRow("unlisted top-level name") << u"a.forum.localhost"_s << u"forum.localhost"_s;
        QTest::newRow("public suffix itself") << u"co.uk"_s << u"co.uk"_s;
        QTest::newRow("single label") << u"intranet"_s << u"intranet"_s;
        // An address must not be cut at its dots: the last two parts, 1.20, would name no host.
        QTest::newRow("IPv4 address") << u"192.168.1.20"_s << u"192.168.1.20"_s;
        QTest::newRow("IPv6 address") << u"::1"_s << u"::1"_s;
    }
    void registrable()
    {
        QFETCH(QString, host);
        QFETCH(QString, site);
        QCOMPARE(registrableDomain(host), site);
    }

    void verdict_data()
    {
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("topLevelField");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("forum");
        QTest::addColumn<PasteVerdict>("verdict");
        const QString forum = u"http://www.forum.co.uk/posting.php?f=2"_s;
        // The values are streamed in the order of the columns above. Page and forum are both
        // strings, so swapping them would still pass Qt Test's type check.
        auto row = [&](const char *name, bool read, bool field, const QString &page, const QString &forumAddress,
                       PasteVerdict verdict) {
            QTest::newRow(name) << read << field << page << forumAddress << verdict;
        };
        row("the forum's page", true, true, u"http://www.forum.co.uk/login"_s, forum, PasteVerdict::Type);
        // An absent port means the scheme's default, so :80 and no port are the same origin under
        // http.
        row("default port written out", true, true, u"http://www.forum.co.uk:80/login"_s, forum, PasteVerdict::Type);
        row("host in capitals, final dot", true, true, u"HTTP://WWW.Forum.CO.UK./x"_s, forum, PasteVerdict::Type);
        // The one accepted difference in origin: same host, http in the forum's address and https
        // on the page, both on default ports. The next row shows that port 8443 ends the
        // exception.
        row("the forum's host, now over https", true, true, u"https://www.forum.co.uk/login"_s, forum,
            PasteVerdict::Type);
        row("https on another port", true, true, u"https://www.forum.co.uk:8443/"_s, forum,
            PasteVerdict::OtherOrigin);
        row("another port", true, true, u"http://www.forum.co.uk:8080/"_s, forum, PasteVerdict::OtherOrigin);
        // Both hosts have the registrable domain forum.co.uk, yet this is another origin: the
        // whole host must match, not just the site.
        row("subdomain of the site", true, true, u"https://login.forum.co.uk/"_s, forum, PasteVerdict::OtherOrigin);
        row("the bare site", true, true, u"http://forum.co.uk/"_s, forum, PasteVerdict::OtherOrigin);
        row("another site under the same suffix", true, true, u"http://evil.co.uk/"_s, forum,
            PasteVerdict::OtherOrigin);
        row("forum's name inside another site", true, true, u"http://www.forum.co.uk.evil.com/"_s, forum,
            PasteVerdict::OtherOrigin);
        row("name ending like the forum's", true, true, u"http://notforum.co.uk/"_s, forum,
            PasteVerdict::OtherOrigin);
        // Hosts are compared as written, without resolving localhost to 127.0.0.1.
        row("IP address beside a name", true, true, u"http://127.0.0.1/"_s, u"http://localhost/"_s,
            PasteVerdict::OtherOrigin);
        row("same IP address and port", true, true, u"http://127.0.0.1:8080/a"_s, u"http://127.0.0.1:8080/b"_s,
            PasteVerdict::Type);
        // The forum's address has no port and so means 80, which differs from 8080.
        row("same IP address, another port", true, true, u"http://127.0.0.1:8080/a"_s, u"http://127.0.0.1/b"_s,
            PasteVerdict::OtherOrigin);
        row("local file", true, true, u"file:///home/me/login.html"_s, forum, PasteVerdict::OtherOrigin);
        // For an https forum, a page over http is refused outright. This comes before the
        // comparison of origins, as the next row shows with a different host.
        row("https forum, its host over http", true, true, u"http://www.forum.co.uk/login"_s,
            u"https://www.forum.co.uk/login"_s, PasteVerdict::Unencrypted);
        row("https forum, another http site", true, true, u"http://evil.example/"_s, u"https://www.forum.co.uk/"_s,
            PasteVerdict::Unencrypted);
        row("https forum, a local file", true, true, u"file:///home/me/login.html"_s, u"https://www.forum.co.uk/"_s,
            PasteVerdict::Unencrypted);
        row("https forum, its page", true, true, u"https://www.forum.co.uk:443/x"_s, u"https://www.forum.co.uk/"_s,
            PasteVerdict::Type);
        // The scheme decides, not the port: 443 equals the forum's port, but the page is still
        // http.
        row("https forum, http on port 443", true, true, u"http://www.forum.co.uk:443/"_s,
            u"https://www.forum.co.uk/"_s, PasteVerdict::Unencrypted);
        // The page's address matches the forum, so only the field's place in a frame can cause
        // this verdict.
        row("focus in a frame", true, false, u"http://www.forum.co.uk/"_s, forum, PasteVerdict::NotInPage);
        row("no forum selected", true, true, u"http://www.forum.co.uk/"_s, QString(), PasteVerdict::NoForum);
        // Both flags are false here, so a page that was not read must be reported before the
        // missing top-level field.
        row("page did not answer", false, false, u"http://www.forum.co.uk/"_s, forum, PasteVerdict::Unchecked);
    }
    void verdict()
    {
        QFETCH(bool, read);
        QFETCH(bool, topLevelField);
        QFETCH(QString, page);
        QFETCH(QString, forum);
        QFETCH(PasteVerdict, verdict);
        const PasteTarget target{read, topLevelField, page};
        QCOMPARE(judgePasteTarget(target, forum), verdict);
        const QString question = pasteQuestion(verdict, u"password"_s, target, forum);
        // A login that may be typed needs no question, so the text must be empty and the wording
        // checks below do not apply.
        if (verdict == PasteVerdict::Type) {
            QVERIFY(question.isEmpty());
            return;
        }
        // Every question names the page and ends in one to answer; the
        // refusal over http says so.
        const QString host = QUrl(page).host().toLower();
        QVERIFY2(question.contains(u"page at "_s + (host.isEmpty() ? page : host)), qPrintable(question));
        if (verdict == PasteVerdict::Unencrypted)
            QVERIFY2(question.endsWith(u"was not typed."_s), qPrintable(question));
        else
            QVERIFY2(question.endsWith(u"anyway?"_s), qPrintable(question));
        // Another origin: both origins named, ports included.
        if (verdict == PasteVerdict::OtherOrigin && !host.isEmpty()) {
            QVERIFY2(question.contains(originText(page)) && question.contains(originText(forum)), qPrintable(question));
        }
    }

    void originTexts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("origin");
        // The host is lowered, the default port dropped, and path and query cut off.
        QTest::newRow("default port") << u"http://Forum.Example:80/x?y"_s << u"http://forum.example"_s;
        QTest::newRow("other port") << u"https://forum.example:8443/"_s << u"https://forum.example:8443"_s;
        // Without a host there is no origin to build, so the address comes back unchanged.
        QTest::newRow("no host") << u"file:///home/me/a.html"_s << u"file:///home/me/a.html"_s;
    }
    void originTexts()
    {
        QFETCH(QString, address);
        QFETCH(QString, origin);
        QCOMPARE(originText(address), origin);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below it; otherwise its meta-object code would not see the class.
QUORVANT_TEST_GUILESS_MAIN(TestPasteTarget)
#include "test_paste_target.moc"
