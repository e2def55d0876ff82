/*
 * Tests spell checking of composer text at two levels. Table-driven tests feed lines and locale
 * names to the free functions that pick out checkable words and choose a dictionary language. The
 * remaining tests drive a ComposerSpelling built around a checker it is handed: usually a small
 * word list, once an Enchant checker whose library cannot be found. Its settings live in a store
 * that outlasts the object, so they are cleared before each test, and loadSettings is called
 * before anything is asked of the object.
 */
#include "TestMain.h"
#include "WordListSpellChecker.h"

#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "formatting/ComposerSpelling.h"
#include "formatting/EnchantSpellChecker.h"
#include "formatting/SpellingWords.h"

#include <QSignalSpy>

namespace {

QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result << QString::fromUtf8(item);
    return result;
}

// Spans hold a start and a length within the line, so cutting them out again lets a test compare
// readable words and still notice a wrong offset.
QStringList wordsOf(const QString &line, const QList<WordSpan> &spans)
{
    QStringList words;
    for (const WordSpan &span : spans)
        words << line.mid(span.start, span.length);
    return words;
}

std::unique_ptr<WordListSpellChecker> englishAndGerman()
{
    // The misspellings used below, such as "mesage" and "recieve", are in neither list, while
    // "receive" is there to be suggested. Every call builds a new checker, so a test starts with
    // just these words.
    return std::make_unique<WordListSpellChecker>(QMap<QString, QStringList>{
        {QStringLiteral("en_US"), list({"receive", "the", "message"})},
        {QStringLiteral("de_DE"), list({"die", "Nachricht"})},
    });
}

void forgetSpellingSettings()
{
    removeSetting(SettingsKeys::settingsSection, SettingsKeys::checkSpelling);
    removeSetting(SettingsKeys::settingsSection, SettingsKeys::spellingLanguage);
}

} // namespace

class TestSpelling : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before every test function and every data row. Without it, the switch
    // turned off and the language stored by one test would be loaded by the next.
    void init() { forgetSpellingSettings(); }

    void wordsToCheck_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("words");
        const auto row = [](const char *name, const char *line, std::initializer_list<const char *> words) {
            // Decoding as UTF-8 matters for the accented rows and the curly apostrophe, whose
            // literals hold several bytes per character.
            QTest::newRow(name) << QString::fromUtf8(line) << list(words);
        };
        row("prose", "recieve the mesage, then reply.", {"recieve", "the", "mesage", "then", "reply"});
        row("web address with a misspelled path", "see http://example.org/recieve/definately now", {"see", "now"});
        row("address in brackets", "(http://example.org/pth).", {});
        row("www address", "www.exmaple.org/pth ok", {"ok"});
        row("e-mail address", "write to me@exmaple.org today", {"write", "to", "today"});
        row("mailto", "mailto:bob@exmaple.org", {});
        row("ubb tags", "[b]bold[/b] and [url=http://x.org/pth]lnk[/url]", {"bold", "and", "lnk"});
        // The blank inside the value must not end the tag early: "Jon" and "Smiht" both stay out,
        // and only "hi" is left. The next row is the counterpart, where brackets around ordinary
        // prose hide nothing.
        row("ubb tag with a spaced value", "[quote=Jon Smiht]hi[/quote]", {"hi"});
        row("bracketed prose is no tag", "[this is an aside]", {"this", "is", "an", "aside"});
        row("html tags", "<i>itlaic</i> <a href='http://x.org/y'>tetx</a><br/>", {"itlaic", "tetx"});
        row("html comment", "<!-- cmment --> ok", {"ok"});
        row("comparisons are no tags", "a < b and c > d", {"a", "b", "and", "c", "d"});
        // A word touching a digit or an underscore is dropped whole, not trimmed: "2nd" must not
        // yield "nd", nor "foo_bar" yield "foo".
        row("numbers", "2nd 10am 3.14 x86 1,000 foo_bar", {});
        // An apostrophe counts only between letters. It stays in "don't", straight or curly, but
        // is cut from both ends of 'quoted' and from the end of users'.
        row("apostrophes", "don't 'quoted' users' it\u2019s", {"don't", "quoted", "users", "it\u2019s"});
        row("accents", "naïve café", {"naïve", "café"});
        row("no blank after a stop", "end.Next", {"end", "Next"});
        row("empty", "", {});
    }
    void wordsToCheck()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, words);
        QCOMPARE(wordsOf(line, checkableWords(line)), words);
    }

    void startLanguage_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("expected");
        const QStringList some = list({"de_AT", "de_DE", "en_GB", "en_US", "fr_FR"});
        const auto row = [](const char *name, const char *remembered, const char *desktop,
                            const QStringList &installed, const char *expected) {
            QTest::newRow(name) << QString::fromUtf8(remembered) << QString::fromUtf8(desktop) << installed
                                << QString::fromUtf8(expected);
        };
        row("remembered wins", "fr_FR", "de_DE.UTF-8", some, "fr_FR");
        // it_IT is not in the installed list, so the choice falls through to the desktop locale,
        // which matches de_DE once ".UTF-8" is ignored.
        row("remembered but removed", "it_IT", "de_DE.UTF-8", some, "de_DE");
        row("desktop locale", "", "en_GB", some, "en_GB");
        // With no de_CH installed, another dictionary of the same language serves; de_AT comes
        // before de_DE in the list. English is the exception in the next row: en_IE gives en_US
        // although en_GB is listed first.
        row("desktop language", "", "de_CH", some, "de_AT");
        row("english prefers en_US", "", "en_IE", some, "en_US");
        row("C desktop", "", "C", some, "en_US");
        row("no dictionary of the desktop's language", "", "ja_JP", list({"pl_PL"}), "pl_PL");
        row("none installed", "en_US", "en_US", {}, "");
    }
    void startLanguage()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, desktop);
        QFETCH(QStringList, installed);
        QFETCH(QString, expected);
        // The leading :: is needed because this slot has the same name as the free function and
        // would hide it.
        QCOMPARE(::startLanguage(remembered, desktop, installed), expected);
    }

    // What Enchant listed on Debian 13 with Hunspell's and Aspell's English.
    void languageChoices()
    {
        // en_US is listed twice and must come out once, and the result is sorted. A hyphen alone
        // does not disqualify a name: ca_ES-valencia stays while en_GB-ise goes.
        const QStringList listed = list({"en_US", "en", "en-variant_0", "en-w_accents", "en_GB-ise", "en_GB-ise-w_accents",
                                         "en_GB", "en_US-wo_accents", "en_US", "ca_ES-valencia", "de_DE_frami"});
        QCOMPARE(::languageChoices(listed), list({"ca_ES-valencia", "de_DE_frami", "en", "en_GB", "en_US"}));
    }

    // Only the words the dictionary does not know are marked; added and
    // ignored words no longer are, and switching off marks nothing.
    void marksUnknownWords()
    {
        ComposerSpelling spelling(englishAndGerman());
        spelling.loadSettings(QStringLiteral("en_US"));
        QVERIFY(spelling.active());
        const QString line = QStringLiteral("the mesage recieve http://x.org/mesage");
        // The second "mesage" sits inside the web address, so it is not reported.
        QCOMPARE(wordsOf(line, spelling.misspelledWords(line)), list({"mesage", "recieve"}));
        QCOMPARE(spelling.suggestions(QStringLiteral("recieve")), list({"receive"}));

        // The spy is attached after loadSettings, so the count of 2 covers just the added word and
        // the ignored word, one signal each.
        QSignalSpy changed(&spelling, &ComposerSpelling::changed);
        spelling.addToDictionary(QStringLiteral("mesage"));
        spelling.ignore(QStringLiteral("recieve"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(spelling.misspelledWords(line), QList<WordSpan>{});

        spelling.setSwitchedOn(false);
        QVERIFY(!spelling.active());
        QVERIFY(!spelling.isMisspelled(QStringLiteral("zzzq")));
    }

    // A keystroke must not ask the dictionary again about the words of the
    // line it already knows.
    void asksTheDictionaryOncePerWord()
    {
        auto checker = englishAndGerman();
        // The raw pointer is taken before the move empties the unique_ptr, so the counter can
        // still be read while spelling is alive.
        WordListSpellChecker *counted = checker.get();
        ComposerSpelling spelling(std::move(checker));
        spelling.loadSettings(QStringLiteral("en_US"));
        const QString line = QStringLiteral("the mesage the mesage the");
        spelling.misspelledWords(line);
        spelling.misspelledWords(QString(line + QStringLiteral(" recieve")));
        // The two lines hold eleven words but three distinct ones: the first line costs two
        // checks, for "the" and "mesage", and the second adds one for "recieve". Known and unknown
        // words alike must therefore be remembered between calls.
        QCOMPARE(counted->checks, 3);
    }

    // The switch and the chosen language are remembered; a language chosen by
    // the desktop is not written.
    void remembersSwitchAndLanguage()
    {
        {
            // The inner scope destroys this object before the second one is created, so anything
            // the second knows must have come through the settings store.
            ComposerSpelling spelling(englishAndGerman());
            spelling.loadSettings(QStringLiteral("de_DE.UTF-8"));
            QCOMPARE(spelling.language(), QStringLiteral("de_DE"));
            // The fallback "none" comes back only if no language was stored, which shows that
            // following the desktop wrote nothing.
            QCOMPARE(readSetting(SettingsKeys::settingsSection, SettingsKeys::spellingLanguage, QStringLiteral("none")),
                     QStringLiteral("none"));
            QVERIFY(spelling.chooseLanguage(QStringLiteral("en_US")));
            // A language without a dictionary is refused, and the later check for en_US shows that
            // the refusal left the earlier choice in place.
            QVERIFY(!spelling.chooseLanguage(QStringLiteral("xx_XX")));
            spelling.setSwitchedOn(false);
        }
        ComposerSpelling again(englishAndGerman());
        // The desktop is still German, so en_US can only be the remembered choice.
        again.loadSettings(QStringLiteral("de_DE.UTF-8"));
        QCOMPARE(again.language(), QStringLiteral("en_US"));
        QVERIFY(!again.switchedOn());
        QVERIFY(again.misspelledWords(QStringLiteral("recieve")).isEmpty());
    }

    // Without the library or without a dictionary nothing is marked and the
    // reason says which is missing.
    void unavailable()
    {
        ComposerSpelling noLibrary(std::make_unique<EnchantSpellChecker>(QStringLiteral("quorvant-no-such-library")));
        noLibrary.loadSettings(QStringLiteral("en_US"));
        QVERIFY(!noLibrary.active());
        QVERIFY(noLibrary.unavailableReason().contains(u"libenchant-2-2"));
        QVERIFY(noLibrary.languages().isEmpty());
        QVERIFY(noLibrary.misspelledWords(QStringLiteral("recieve")).isEmpty());
        // Nothing is compared here: the call just has to return without a library behind it.
        noLibrary.addToDictionary(QStringLiteral("recieve"));

        ComposerSpelling noDictionary(std::make_unique<WordListSpellChecker>(QMap<QString, QStringList>{}));
        noDictionary.loadSettings(QStringLiteral("en_US"));
        QVERIFY(!noDictionary.active());
        QVERIFY(noDictionary.unavailableReason().contains(u"no dictionary"));
        // The user's switch is kept for when a dictionary comes.
        QVERIFY(noDictionary.switchedOn());
    }
};

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included after
// it.
QUORVANT_TEST_GUILESS_MAIN(TestSpelling)
#include "test_spelling.moc"
