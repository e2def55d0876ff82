/*
 * Runs two table-driven checks: registrableDomain() on bare host names, then judgePasteTarget() on
 * what was learned about a page, set against the selected forum's address. The second check passes
 * the verdict on to pasteQuestion() with the same target, so decision and wording are tested
 * together. Qt Test calls each slot once per row of the _data function named after it, and no
 * state is carried between rows.
 */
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
        QTest::newRow("two-label suffix") << u"boards.forum.co.uk"_s << u"forum.co.uk"_s;
        // blogspot.com is treated as a suffix, as co.uk is, so the label before it must stay: two
        // blogs there are two sites.
        QTest::newRow("hosting suffix") << u"myforum.blogspot.com"_s << u"myforum.blogspot.com"_s;
        QTest::newRow("upper case and final dot") << u"WWW.Forum.COM."_s << u"forum.com"_s;
        QTest::newRow("international name") << u"www.bücher.de"_s << u"xn--bcher-kva.de"_s;
        // With no listed suffix, the last label serves as one and a single label before it is
        // kept.
        QTest::newRow("unlisted top-level name") << u"a.forum.localhost"_s << u"forum.localhost"_s;
        // Nothing stands before the suffix, so the host is expected back whole, not empty.
        QTest::newRow("public suffix itself") << u"co.uk"_s << u"co.uk"_s;
        QTest::newRow("single label") << u"intranet"_s << u"intranet"_s;
        // Addresses must stay whole: cutting to the last two parts would give 1.20 and join
        // unrelated machines.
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
        // Values are streamed in the order of the addColumn calls; swapping the two bools or the
        // two addresses would still compile and match the column types.
        auto row = [&](const char *name, bool read, bool field, const QString &page, const QString &forumAddress,
                       PasteVerdict verdict) {
            QTest::newRow(name) << read << field << page << forumAddress << verdict;
        };
        row("the forum's page", true, true, u"http://www.forum.co.uk/login"_s, forum, PasteVerdict::Type);
        row("other scheme and port, same host", true, true, u"https://www.forum.co.uk:8443/"_s, forum,
            PasteVerdict::Type);
        row("subdomain of the site", true, true, u"https://login.forum.co.uk/"_s, forum, PasteVerdict::Type);
        row("the bare site", true, true, u"https://forum.co.uk/"_s, forum, PasteVerdict::Type);
        row("another site under the same suffix", true, true, u"http://evil.co.uk/"_s, forum,
            PasteVerdict::OtherSite);
        row("forum's name inside another site", true, true, u"http://www.forum.co.uk.evil.com/"_s, forum,
            PasteVerdict::OtherSite);
        // As plain text this host ends in forum.co.uk, so the comparison has to respect label
        // boundaries.
        row("name ending like the forum's", true, true, u"http://notforum.co.uk/"_s, forum, PasteVerdict::OtherSite);
        row("IP address beside a name", true, true, u"http://127.0.0.1/"_s, u"http://localhost/"_s,
            PasteVerdict::OtherSite);
        row("same IP address", true, true, u"http://127.0.0.1:8080/a"_s, u"http://127.0.0.1/b"_s,
            PasteVerdict::Type);
        row("local file", true, true, u"file:///home/me/login.html"_s, forum, PasteVerdict::OtherSite);
        row("focus in a frame", true, false, u"http://www.forum.co.uk/"_s, forum, PasteVerdict::NotInPage);
        row("no forum selected", true, true, u"http://www.forum.co.uk/"_s, QString(), PasteVerdict::NoForum);
        // Both flags are false here, which pins the precedence: an unread page gives Unchecked,
        // not NotInPage.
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
        if (verdict == PasteVerdict::Type) {
            QVERIFY(question.isEmpty());
            return;
        }
        // Every question names the page and ends in one to answer.
        const QString host = QUrl(page).host();
        QVERIFY2(question.contains(u"page at "_s + (host.isEmpty() ? page : host)), qPrintable(question));
        QVERIFY2(question.endsWith(u"anyway?"_s), qPrintable(question));
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestPasteTarget)
#include "test_paste_target.moc"
