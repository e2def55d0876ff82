/*
 * Checks how forum logins survive a trip through a text file whose passwords are sealed with a key
 * kept outside it. A PasswordProtector seals and opens single password fields, and the reader and
 * writer use it to turn lines into ForumLogin entries and back. The tests run from single fields,
 * through missing, damaged or refused keys, to the exact bytes of a saved list, and end with a
 * keyring key and a key file used in turn. Tests that use the default paths share one login file,
 * removed before a test starts, and one key file, which stays.
 */
#include "OtherUserKey.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "app/DataFolder.h"
#include "webforms/LoginFile.h"
#include "webforms/PasswordProtector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The permission bits as the file system holds them.
int modeOf(const QString &path)
{
    // stat follows symbolic links, so the mode reported for a link is that of its target.
    struct stat info {};
    // No real mode is negative, so a missing file fails a comparison with 0600 instead of passing
    // by chance.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Masks off the file type and keeps the permission, set-id and sticky bits: a private regular
    // file has st_mode 0100600, which gives 0600.
    return int(info.st_mode & 07777);
}

// One forum per string, readable in a failure message.
QStringList describe(const QList<ForumLogin> &forums)
{
    // Address, login and sealed form are the only parts compared through these strings. Extra
    // fields and line ends do not show here, so tests that care about those compare the file's
    // bytes.
    QStringList out;
    for (const ForumLogin &forum : forums)
        out.append(forum.address + u" / "_s + forum.login + u" / sealed "_s + forum.protectedPassword);
    return out;
}

// The login holds user name and password in one string, split at its first bar: "alice|s3cret|with
// bar" is user alice with the password "s3cret|with bar". An empty kept means that there is no
// sealed form yet, so the writer has to seal the password.
ForumLogin forum(const QString &address, const QString &login, const QString &kept = {})
{
    ForumLogin f;
    f.address = address;
    f.login = login;
    f.protectedPassword = kept;
    return f;
}

// Writes a list made for the call (the writer fills in protected forms).
LoginSaveResult writeList(const QString &path, QList<ForumLogin> forums, PasswordProtector &protector)
{
    return writeLoginFile(path, forums, protector);
}

// A field of this user's key with one character of the ciphertext changed
// to another base64 character.
QString tampered(const QString &sealed)
{
    QString changed = sealed;
    // Base64 pads only within its last group of four, so the eighth character from the end is
    // always a data character. Changing it leaves a field that still decodes, and the damage shows
    // only when the field is opened. The field must be at least eight characters long.
    const qsizetype at = changed.size() - 8; // inside the ciphertext, before any padding
    // The new character always differs from the old one: 'A' becomes 'B' and everything else
    // becomes 'A'.
    changed[at] = changed.at(at) == u'A' ? u'B' : u'A';
    return changed;
}

} // namespace

// Qt Test runs the private slots one by one, and a slot named with _data fills the table of rows
// for the slot of the same name. QFETCH finds a column by its name and type, so both must match
// addColumn. A failed QVERIFY or QCOMPARE returns from its function, so the lines after it,
// clean-up included, do not run.
class TestLogins : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test and every row, but after the _data slot that made the rows. What a
    // _data slot seals must therefore not depend on the login file.
    void init()
    {
        // The result is ignored because the file is often not there. The default key file is left
        // alone, so fields sealed earlier in the run still open.
        QFile::remove(loginFilePath());
    }

    void protectAndOpen_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << u"hunter2"_s;
        // The outer spaces must come back too, so nothing may trim the password.
        QTest::newRow("bars and spaces") << u" pa|ss||word "_s;
        QTest::newRow("non-ASCII") << u"pässwörd ключ 密码 🙂"_s;
        QTest::newRow("line break and base64 letters") << u"a+b/c=\r\nd"_s;
        // Long enough to show line wrapping, if the base64 encoder did any.
        QTest::newRow("long") << QString(600, u'x');
        // Qt's UTF-8 decoder drops a leading U+FEFF, so this row fails if the password is decoded
        // without care for its first character.
        QTest::newRow("starts with a byte-order mark") << u"\ufeffsecret"_s;
    }
    void protectAndOpen()
    {
        QFETCH(QString, password);
        PasswordProtector protector;
        QString sealed;
        QString error;
        QVERIFY2(protector.protect(password, &sealed, &error), qPrintable(error));
        QVERIFY(sealed.startsWith(QLatin1StringView(PasswordProtector::formPrefix)));
        // A field sits between bars on one line of the login file, so a bar or a line break inside
        // it would cut the record apart.
        QVERIFY(!sealed.contains(u'|'));
        QVERIFY(!sealed.contains(u'\r'));
        QVERIFY(!sealed.contains(u'\n'));
        QVERIFY(!sealed.contains(password));
        QVERIFY(PasswordProtector::hasProtectedForm(sealed));

        const PasswordProtector::OpenedField opened = protector.open(sealed);
        QCOMPARE(opened.kind, PasswordProtector::FieldKind::Opened);
        QCOMPARE(opened.password, password);

        // A fresh nonce each time, yet the same password inside.
        QString again;
        QVERIFY(protector.protect(password, &again, &error));
        QVERIFY(again != sealed);
        QCOMPARE(protector.open(again).password, password);

        // The key lives in a file: another instance opens it too.
        PasswordProtector later;
        QCOMPARE(later.open(sealed).password, password);
    }

    void openTellsClearFromProtected_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<PasswordProtector::FieldKind>("kind");
        QTest::addColumn<QString>("password");
        using Kind = PasswordProtector::FieldKind;
        // Twenty bytes make 28 base64 characters with one '=' of padding. The text is valid base64
        // after the right prefix, so its length alone makes it a clear password.
        const QString shortBlob = u"qv1:"_s + QString::fromLatin1(QByteArray(20, 'z').toBase64());
        QTest::newRow("clear word") << u"secret"_s << Kind::Clear << u"secret"_s;
        QTest::newRow("empty") << QString() << Kind::Clear << QString();
        // Someone's real password may begin with the prefix. Such a field is handed back whole,
        // prefix included, and is not treated as a broken seal.
        QTest::newRow("prefix only") << u"qv1:"_s << Kind::Clear << u"qv1:"_s;
        QTest::newRow("prefix, not base64") << u"qv1:my pass!"_s << Kind::Clear << u"qv1:my pass!"_s;
        QTest::newRow("too short to be sealed") << shortBlob << Kind::Clear << shortBlob;
        // An unopenable field gives an empty password, never the sealed text, so the two kinds
        // cannot be mixed up.
        QTest::newRow("another user's key") << sealedWithOtherKey(u"theirs"_s) << Kind::Unopenable << QString();

        // Uses the default key file, as the test body does, so the key fits and only the changed
        // character keeps the field closed.
        PasswordProtector mine;
        QString sealed;
        QString error;
        QVERIFY(mine.protect(u"mine"_s, &sealed, &error));
        QTest::newRow("tampered ciphertext") << tampered(sealed) << Kind::Unopenable << QString();
        // One character less and the base64 is no longer complete, so the field counts as clear
        // text, whereas the tampered one above still has the sealed form.
        QTest::newRow("missing padding") << sealed.chopped(1) << Kind::Clear << sealed.chopped(1);
    }
    void openTellsClearFromProtected()
    {
        QFETCH(QString, field);
        QFETCH(PasswordProtector::FieldKind, kind);
        QFETCH(QString, password);
        PasswordProtector protector;
        const PasswordProtector::OpenedField opened = protector.open(field);
        QCOMPARE(opened.kind, kind);
        QCOMPARE(opened.password, password);
    }

    void keyFileIsCreatedPrivateOnFirstUse()
    {
        // The user's key sits in the config folder, not beside the data files.
        const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QVERIFY(PasswordProtector::defaultKeyFilePath().startsWith(configFolder + u"/Quorvant/"_s));
        QVERIFY(!PasswordProtector::defaultKeyFilePath().startsWith(dataFolderPath() + u'/'));

        // The folder is not made here: the first protect call has to create it along with the key.
        const QString folder = testRootFolder() + u"/fresh-config"_s;
        const QString keyPath = folder + u"/passwords.key"_s;
        PasswordProtector protector(keyPath);
        QString sealed;
        QString error;

        // Opening and protecting an empty password need no key.
        QCOMPARE(protector.open(sealedWithOtherKey(u"x"_s)).kind, PasswordProtector::FieldKind::Unopenable);
        // An empty password stays an empty field. Protecting it succeeds without a key, so a list
        // of bare user names can be saved even where no key can be had.
        QVERIFY(protector.protect(QString(), &sealed, &error));
        QVERIFY(sealed.isEmpty());
        QVERIFY(!QFileInfo::exists(keyPath));

        QVERIFY2(protector.protect(u"first"_s, &sealed, &error), qPrintable(error));
        // The comparison is exact, so a group, other or set-id bit would fail it. The key is
        // stored as 32 raw bytes, with no header or line end.
        QCOMPARE(modeOf(keyPath), 0600);
        QCOMPARE(QFileInfo(keyPath).size(), qint64(32));
        // Only the key: no temporary file left behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"passwords.key"_s});

        // A second instance must take up the key it finds. A new key here would close the fields
        // sealed by the first instance.
        const QByteArray key = readBytes(keyPath);
        PasswordProtector second(keyPath);
        QVERIFY(second.protect(u"second"_s, &sealed, &error));
        QCOMPARE(readBytes(keyPath), key);
    }

    void damagedKeyIsNeverReplaced()
    {
        const QString keyPath = testRootFolder() + u"/damaged/passwords.key"_s;
        QDir().mkpath(QFileInfo(keyPath).absolutePath());
        // Five bytes where a key has 32. The protector must report this and leave the file alone,
        // since a fresh key would not open what the old one sealed.
        writeBytes(keyPath, "short");
        PasswordProtector protector(keyPath);
        QString sealed;
        QString error;
        QVERIFY(!protector.protect(u"pw"_s, &sealed, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(sealed.isEmpty());
        QCOMPARE(readBytes(keyPath), QByteArray("short"));

        // Nothing can be saved without a key, and nothing is saved in clear.
        const LoginSaveResult saved = writeList(loginFilePath(), {forum(u"http://a/"_s, u"u|pw"_s)}, protector);
        // The save stops at the sealing step, before the login file is created. The same failure
        // appears as number 70 in the text shown to the user.
        QCOMPARE(saved.number(), LoginSaveError::PasswordKey);
        QVERIFY(!QFileInfo::exists(loginFilePath()));
        QVERIFY(loginSaveErrorText(saved).startsWith(
            u"There was an error saving your logins.\r\n\r\nError Number 70\r\n"_s));
    }

    // A key that cannot be had never hangs the start (a named pipe), is never
    // followed (a link), and the reason the passwords stay closed is named.
    void unusableKeyNamesTheReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("lost") << u"missing"_s << u"is missing: it was lost or removed"_s;
        QTest::newRow("damaged") << u"short"_s << u"is damaged"_s;
        QTest::newRow("named pipe") << u"pipe"_s << u"it is a named pipe, not a regular file"_s;
        QTest::newRow("link to a key") << u"link"_s << u"it is a symbolic link, not a regular file"_s;
        QTest::newRow("dangling link") << u"dangling"_s << u"it is a symbolic link, not a regular file"_s;
        QTest::newRow("unreadable") << u"unreadable"_s << u"could not be read: Permission denied"_s;
    }
    void unusableKeyNamesTheReason()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString folder = testRootFolder() + u"/unusable-key"_s;
        // The rows share one folder, so the link, pipe or key of the row before must go first.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QString keyPath = folder + u"/passwords.key"_s;
        QString sealed;
        QString error;
        {
            // A short-lived instance makes a good key and a field sealed with it. The protector
            // under test is built later and has to get its key from the disk.
            PasswordProtector owner(keyPath);
            QVERIFY(owner.protect(u"pw"_s, &sealed, &error));
        }
        // With the good key moved aside, its usual place is empty. That already is the "missing"
        // case, which is why the chain below has no branch for it.
        const QString realKey = folder + u"/real.key"_s;
        QVERIFY(QFile::rename(keyPath, realKey));
        const QByteArray keyBytes = readBytes(realKey);
        const QByteArray path = QFile::encodeName(keyPath);
        // Each branch puts one kind of obstacle at the key's path. Nobody holds the pipe's other
        // end, so a plain blocking open for reading would wait for ever. The first link leads to
        // the right key, so the field would open if the link were followed.
        if (kind == u"short"_s)
            writeBytes(keyPath, "short");
        else if (kind == u"pipe"_s)
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        else if (kind == u"link"_s)
            QCOMPARE(::symlink(QFile::encodeName(realKey).constData(), path.constData()), 0);
        else if (kind == u"dangling"_s)
            QCOMPARE(::symlink("/nonexistent/passwords.key", path.constData()), 0);
        else if (kind == u"unreadable"_s) {
            QVERIFY(QFile::rename(realKey, keyPath));
            // Leaves mode 0200: the owner may write the key but not read it. Root is not bound by
            // the mode, hence the skip below.
            QFile::setPermissions(keyPath, QFileDevice::WriteOwner);
            if (::geteuid() == 0)
                QSKIP("root reads every file whatever its mode");
        }

        PasswordProtector protector(keyPath);
        QCOMPARE(protector.open(sealed).kind, PasswordProtector::FieldKind::Unopenable);
        QVERIFY2(protector.keyProblem().contains(reason), qPrintable(protector.keyProblem()));
        // The two other kinds do not fit this check. With no key file, protect may make a new key,
        // as keyFileIsCreatedPrivateOnFirstUse shows, and in the unreadable row real.key has been
        // moved back to the key's path.
        if (kind != u"missing"_s && kind != u"unreadable"_s) {
            // Nothing is written through the link or in place of the key.
            QVERIFY(!protector.protect(u"new"_s, &sealed, &error));
            QCOMPARE(readBytes(realKey), keyBytes);
        }
    }

    void parseLines_data()
    {
        // The first column is the raw lines, the second the text that describe gives for each
        // expected forum.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("forums");
        // An empty line and a line of one space are skipped. The clear pw1 stays in the login and
        // nothing is listed as sealed, because parsing does not seal.
        QTest::newRow("records and blank lines")
            << QStringList{u"http://a/|ann|pw1"_s, u""_s, u" "_s, u"http://b/|bob|"_s, u""_s}
            << QStringList{u"http://a/ / ann|pw1 / sealed "_s, u"http://b/ / bob| / sealed "_s};
        QTest::newRow("empty login") << QStringList{u"http://a/||"_s} << QStringList{u"http://a/ / | / sealed "_s};
        // Missing fields count as empty, so the login still gets its bar: an address alone gives
        // "|".
        QTest::newRow("one field") << QStringList{u"http://a/"_s, u"http://b/|bob|pw"_s}
                                   << QStringList{u"http://a/ / | / sealed "_s, u"http://b/ / bob|pw / sealed "_s};
        QTest::newRow("two fields") << QStringList{u"http://a/|ann"_s, u"http://b/|bob|pw"_s}
                                    << QStringList{u"http://a/ / ann| / sealed "_s, u"http://b/ / bob|pw / sealed "_s};
        // Only the third field is the password; later ones do not join it. A clear password in the
        // file therefore ends at its next bar, while a sealed one may contain bars.
        QTest::newRow("four or more fields") << QStringList{u"http://a/|ann|pw|x|y"_s}
                                             << QStringList{u"http://a/ / ann|pw / sealed "_s};
        // Only a single space counts as blank. Here the address is two spaces, and the third space
        // before the slash belongs to describe's separator.
        QTest::newRow("two spaces is a record") << QStringList{u"  "_s} << QStringList{u"   / | / sealed "_s};
        // Addresses are neither folded nor merged, so both records stay, in the order of the file.
        QTest::newRow("addresses differing in case")
            << QStringList{u"http://A/|x|"_s, u"http://a/|y|"_s}
            << QStringList{u"http://A/ / x| / sealed "_s, u"http://a/ / y| / sealed "_s};
    }
    void parseLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, forums);
        PasswordProtector protector;
        const ParsedLogins parsed = parseLoginLines(lines, protector);
        QCOMPARE(describe(parsed.forums), forums);
        QCOMPARE(parsed.unopenedPasswords, 0);
    }

    void twoForumsMakeFourLinesAndReadBack()
    {
        PasswordProtector protector;
        QList<ForumLogin> forums{forum(u"http://forum.example/post"_s, u"alice|s3cret|with bar"_s),
                                       forum(u"http://other.example/"_s, u"Bjørn|пароль"_s)};
        // The writer stores the sealed forms in forums. The comparison with the list read back,
        // and the second save with equal bytes, both rely on that.
        const LoginSaveResult saved = writeLoginFile(loginFilePath(), forums, protector);
        QVERIFY2(saved.ok, qPrintable(saved.failure.text()));

        const QByteArray bytes = readBytes(loginFilePath());
        // Four CR LF lines: record, empty line, record, empty line.
        QList<QByteArray> lines = bytes.split('\n');
        // Splitting at four line feeds gives five pieces, the last one empty. Each of the others
        // keeps its '\r'.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.takeLast(), QByteArray());
        for (const QByteArray &line : std::as_const(lines))
            QVERIFY(line.endsWith('\r'));
        QVERIFY(lines.at(0).startsWith("http://forum.example/post|alice|qv1:"));
        QCOMPARE(lines.at(1), QByteArray("\r"));
        QVERIFY(lines.at(2).startsWith(u"http://other.example/|Bjørn|qv1:"_s.toUtf8()));
        QCOMPARE(lines.at(3), QByteArray("\r"));
        QVERIFY(!bytes.contains("s3cret"));
        QVERIFY(!bytes.contains(u"пароль"_s.toUtf8()));

        const LoginFileRead read = readLoginFile(loginFilePath(), protector);
        QVERIFY(read.ok);
        QCOMPARE(read.contents.unopenedPasswords, 0);
        QCOMPARE(describe(read.contents.forums), describe(forums));

        // Unchanged passwords are not sealed anew: saving again writes the same
        // bytes. A changed password (its protected form dropped) is sealed anew.
        QVERIFY(writeLoginFile(loginFilePath(), forums, protector).ok);
        QCOMPARE(readBytes(loginFilePath()), bytes);
        forums[1].login = u"Bjørn|new"_s;
        forums[1].protectedPassword.clear();
        QVERIFY(writeLoginFile(loginFilePath(), forums, protector).ok);
        const QByteArray changed = readBytes(loginFilePath());
        // lines.at(0) still ends in '\r', so adding '\n' gives the full first line. The first
        // record is unchanged to the byte, while the second has lost its old sealed field.
        QVERIFY(changed.startsWith(QByteArray(lines.at(0) + '\n')));
        QVERIFY(!changed.contains(lines.at(2)));
        QCOMPARE(describe(readLoginFile(loginFilePath(), protector).contents.forums), describe(forums));
    }

    void layoutOfSmallLists_data()
    {
        QTest::addColumn<QStringList>("logins");
        QTest::addColumn<QByteArray>("bytes");
        // A list without forums is a valid save, and the empty file must read back as an empty
        // list, not as an error.
        QTest::newRow("empty list is a zero-byte file") << QStringList{} << QByteArray();
        QTest::newRow("empty login is two bars") << QStringList{u"|"_s} << QByteArray("http://f/||\r\n\r\n");
        QTest::newRow("user name only") << QStringList{u"bob|"_s} << QByteArray("http://f/|bob|\r\n\r\n");
    }
    void layoutOfSmallLists()
    {
        QFETCH(QStringList, logins);
        QFETCH(QByteArray, bytes);
        QList<ForumLogin> forums;
        for (const QString &login : logins)
            forums.append(forum(u"http://f/"_s, login));
        // Longer than some of the results, so a save that left part of the old content behind
        // would show: for the empty list the file goes from 15 bytes to none.
        writeBytes(loginFilePath(), "old content\r\n\r\n");
        PasswordProtector protector;
        QVERIFY(writeLoginFile(loginFilePath(), forums, protector).ok);
        QCOMPARE(readBytes(loginFilePath()), bytes);
        const LoginFileRead read = readLoginFile(loginFilePath(), protector);
        QVERIFY(read.ok);
        QCOMPARE(describe(read.contents.forums), describe(forums));
    }

    void clearPasswordsAreProtectedOnTheNextSave()
    {
        // The second password starts with the prefix, but '?' is not a base64 character, so it is
        // read as clear text and sealed on the save like the first.
        writeBytes(loginFilePath(), "http://a/|ann|hunter2\r\n\r\nhttp://b/|bob|qv1:plain?\r\n\r\n");
        PasswordProtector protector;
        LoginFileRead read = readLoginFile(loginFilePath(), protector);
        QCOMPARE(describe(read.contents.forums),
                 describe({forum(u"http://a/"_s, u"ann|hunter2"_s), forum(u"http://b/"_s, u"bob|qv1:plain?"_s)}));
        QCOMPARE(read.contents.unopenedPasswords, 0);

        QVERIFY(writeLoginFile(loginFilePath(), read.contents.forums, protector).ok);
        const QByteArray bytes = readBytes(loginFilePath());
        QVERIFY(!bytes.contains("hunter2"));
        QVERIFY(!bytes.contains("plain?"));
        QCOMPARE(bytes.count("|qv1:"), 2);
        // Both lists hold sealed forms by now: the save filled them into read.contents.forums, and
        // reading the file again finds the same ones.
        QCOMPARE(describe(readLoginFile(loginFilePath(), protector).contents.forums), describe(read.contents.forums));
    }

    void unopenableFieldsAreKeptByteForByte()
    {
        PasswordProtector protector;
        QString mine;
        QString error;
        QVERIFY(protector.protect(u"mine"_s, &mine, &error));
        const QString theirs = sealedWithOtherKey(u"theirs"_s);
        const QString altered = tampered(mine);
        const QByteArray original = "http://a/|ann|" + theirs.toLatin1() + "\r\n\r\n"
            + "http://b/|bob|" + altered.toLatin1() + "\r\n\r\n"
            + "http://c/|cat|\r\n\r\n";
        writeBytes(loginFilePath(), original);

        LoginFileRead read = readLoginFile(loginFilePath(), protector);
        QVERIFY(read.ok);
        // Only the foreign and the altered field count. The empty password of the third forum is
        // not an unopened one.
        QCOMPARE(read.contents.unopenedPasswords, 2);
        // A closed field leaves the password part of the login empty and travels in
        // protectedPassword instead. That is how the next save can write it back without ever
        // having opened it.
        QCOMPARE(describe(read.contents.forums), describe({forum(u"http://a/"_s, u"ann|"_s, theirs),
                                                  forum(u"http://b/"_s, u"bob|"_s, altered),
                                                  forum(u"http://c/"_s, u"cat|"_s)}));

        QVERIFY(writeLoginFile(loginFilePath(), read.contents.forums, protector).ok);
        QCOMPARE(readBytes(loginFilePath()), original);
    }

    // A forum that did not change is written back as it was read: the
    // fields after the third, a line of one or two fields, the byte-order
    // marks and the line ends stay, save after save. <sealed> stands for a
    // password this user's key sealed.
    void unchangedLinesAreWrittenBackExactly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("more than three fields") << QByteArray("http://a/|ann|<sealed>|more|and more\r\n\r\n");
        QTest::newRow("empty fields after the third") << QByteArray("http://a/|ann|<sealed>||\r\n\r\n");
        QTest::newRow("one field") << QByteArray("http://a/\r\n\r\nhttp://b/|bob|<sealed>\r\n\r\n");
        QTest::newRow("two fields") << QByteArray("http://a/|ann\r\n\r\n");
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbfhttp://a/|ann|<sealed>\r\n\r\n");
        QTest::newRow("two byte-order marks")
            << QByteArray("\xef\xbb\xbf\xef\xbb\xbfhttp://a/|ann|<sealed>\r\n\r\n");
        QTest::newRow("LF") << QByteArray("http://a/|ann|<sealed>|x\n\nhttp://b/\n\n");
        QTest::newRow("lone CR") << QByteArray("http://a/|ann|<sealed>\r\rhttp://b/|bob|\r\r");
    }
    void unchangedLinesAreWrittenBackExactly()
    {
        QFETCH(QByteArray, bytes);
        PasswordProtector protector;
        QString sealed;
        QString error;
        QVERIFY(protector.protect(u"pw"_s, &sealed, &error));
        // The sealed field differs from run to run, so the rows carry a placeholder that is filled
        // in here, before the bytes are written and later compared.
        bytes.replace("<sealed>", sealed.toLatin1());
        writeBytes(loginFilePath(), bytes);
        // A second round catches changes that build up, such as a byte-order mark gained or lost
        // on every save.
        for (int save = 0; save < 2; ++save) {
            LoginFileRead read = readLoginFile(loginFilePath(), protector);
            QVERIFY(read.ok);
            // The style found by the reader goes back to the writer. Saves in this class that
            // leave it out come out with CR LF.
            QVERIFY(writeLoginFile(loginFilePath(), read.contents.forums, protector, read.contents.style).ok);
            QCOMPARE(readBytes(loginFilePath()), bytes);
        }
    }

    // A forum that changed is written the program's way, keeping the fields
    // after the third; the other lines and the file's line ends stay.
    void changedForumKeepsItsOtherFields()
    {
        PasswordProtector protector;
        QString sealed;
        QString error;
        QVERIFY(protector.protect(u"pw"_s, &sealed, &error));
        const QByteArray kept = "http://b/|bob|" + sealed.toLatin1() + "|b's own\n\n";
        // Four records with LF ends: one to be changed, one to stay, one with only an address, and
        // one with a clear password.
        writeBytes(loginFilePath(), "http://a/|ann|" + sealed.toLatin1() + "|note|2\n\n" + kept
                                        + "http://c/\n\nhttp://d/|dan|clear|d's own\n\n");
        LoginFileRead read = readLoginFile(loginFilePath(), protector);
        QVERIFY(read.ok);
        QList<ForumLogin> &forums = read.contents.forums;
        QCOMPARE(forums.size(), 4);
        forums[0].login = u"ann|new"_s;
        // The old sealed form must go together with the old password, because the writer reuses a
        // form that is still there.
        forums[0].protectedPassword.clear();
        forums[2].login = u"cat|"_s;
        QVERIFY(writeLoginFile(loginFilePath(), forums, protector, read.contents.style).ok);

        const QByteArray bytes = readBytes(loginFilePath());
        QVERIFY(!bytes.contains('\r'));
        const QList<QByteArray> lines = bytes.split('\n');
        // Four records of two line feeds each make eight line ends, so nine pieces. The records
        // are at 0, 2, 4 and 6.
        QCOMPARE(lines.size(), 9);
        QVERIFY2(lines.at(0).startsWith("http://a/|ann|qv1:") && lines.at(0).endsWith("|note|2"), lines.at(0));
        QVERIFY(!lines.at(0).contains(sealed.toLatin1()));
        QCOMPARE(lines.at(2) + "\n\n", kept);
        // Once changed, a record that had only an address is written with its three fields, here
        // with an empty password.
        QCOMPARE(lines.at(4), QByteArray("http://c/|cat|"));
        // A clear password is sealed on the first save; its other fields stay.
        QVERIFY2(lines.at(6).startsWith("http://d/|dan|qv1:") && lines.at(6).endsWith("|d's own"), lines.at(6));
        QVERIFY(!bytes.contains("clear"));
        QCOMPARE(describe(readLoginFile(loginFilePath(), protector).contents.forums), describe(forums));
    }

    void fileIsPrivateToTheUser()
    {
        writeBytes(loginFilePath(), "\r\n");
        // Starts from mode 0644 to show that a save tightens an existing file and does not carry
        // its mode over.
        QFile::setPermissions(loginFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        PasswordProtector protector;
        QVERIFY(writeList(loginFilePath(), {forum(u"http://a/"_s, u"u|p"_s)}, protector).ok);
        QCOMPARE(modeOf(loginFilePath()), 0600);
        QCOMPARE(modeOf(PasswordProtector::defaultKeyFilePath()), 0600);
    }

    void missingAndUnreadableFiles()
    {
        PasswordProtector protector;
        LoginFileRead read = readLoginFile(loginFilePath(), protector);
        // A missing file is the normal state before the first save, so it reads as an empty list
        // and not as a failure.
        QVERIFY(read.ok);
        QVERIFY(read.contents.forums.isEmpty());

        // Something at that name that cannot be read as a file.
        const QString blocked = testRootFolder() + u"/blocked-posts2.txt"_s;
        // A folder at the file's name exists but cannot be read as a file. This must be reported,
        // or the caller would take it for an empty list.
        QVERIFY(QDir().mkpath(blocked));
        read = readLoginFile(blocked, protector);
        QVERIFY(!read.ok);
        QVERIFY(!read.failure.reason.isEmpty());
    }

    void failedWriteGivesErrorNumber()
    {
        PasswordProtector protector;
        // The password is empty and needs no key, so only the missing folder can make this save
        // fail. The writer does not create the folder.
        const LoginSaveResult saved = writeList(testRootFolder() + u"/no/such/folder/posts2.txt"_s,
                                                     {forum(u"http://a/"_s, u"u|"_s)}, protector);
        QCOMPARE(saved.number(), LoginSaveError::FileAccess);
        QVERIFY(!saved.failure.text().isEmpty());
        QCOMPARE(loginSaveErrorText(saved),
                 u"There was an error saving your logins.\r\n\r\nError Number 75\r\n"_s + saved.failure.text());
    }

    void addressesAndUserNamesCannotBreakTheLine()
    {
        // The bar and the line breaks are percent-encoded, one escape for each character: '|'
        // gives %7C, CR gives %0D and LF gives %0A.
        QCOMPARE(forumAddress(u"http://a/x?q=1|2\r\n"_s), u"http://a/x?q=1%7C2%0D%0A"_s);
        PasswordProtector protector;
        QByteArray bytes;
        // The two parts are treated differently. The bar in the address is escaped, but the line
        // break in the user name is dropped, so "us\r\ner" is written as "user".
        QList<ForumLogin> forums{forum(u"http://a/|b"_s, u"us\r\ner|"_s)};
        QVERIFY(encodeLoginFile(forums, protector, &bytes).ok);
        QCOMPARE(bytes, QByteArray("http://a/%7Cb|user|\r\n\r\n"));
    }

    // Two keys in turn (the keyring's, and a key file made in a run without
    // it): every field opens with whichever sealed it, and a field sealed
    // with the keyring's key that nothing opens keeps a second key from
    // being made while the keyring is away.
    void fieldsOpenWithEitherKey()
    {
        const QString folder = testRootFolder() + u"/two-keys"_s;
        QDir(folder).removeRecursively();
        const QString keyFile = folder + u"/passwords.key"_s;
        const QByteArray keyringKey(32, '\x5a');

        PasswordProtector withKeyring(keyFile, PasswordProtector::KeyPlace::Keyring);
        QVERIFY(withKeyring.setKeyringKey(keyringKey));
        // A key of 31 bytes is refused and the one set before stays in use: the field sealed next
        // opens further down with keyringKey.
        QVERIFY(!withKeyring.setKeyringKey(QByteArray(31, 'x')));
        QString byKeyring;
        QString error;
        QVERIFY(withKeyring.protect(u"keyring's"_s, &byKeyring, &error));
        QVERIFY2(!QFile::exists(keyFile), "the keyring's key seals: no key file");

        // The keyring away: its field stays closed and no key file is made.
        {
            PasswordProtector away(keyFile, PasswordProtector::KeyPlace::Keyring);
            away.setKeyringState(PasswordProtector::KeyringState::Absent);
            // Opening comes before protecting for a reason: this is how the instance learns that a
            // field is waiting for the keyring. The next block, which never sees this field, does
            // make a key file.
            QCOMPARE(away.open(byKeyring).kind, PasswordProtector::FieldKind::Unopenable);
            QVERIFY(away.keyringFieldsWaiting());
            QString sealed;
            QVERIFY(!away.protect(u"typed"_s, &sealed, &error));
            QCOMPARE(error, PasswordProtector::keyringAwayText());
            QVERIFY(sealed.isEmpty());
            QVERIFY(!QFile::exists(keyFile));
        }
        // A field of another user's key is no reason to wait: a key file is made.
        QString byFile;
        {
            // A new instance, so the waiting noted in the block above does not carry over.
            PasswordProtector away(keyFile, PasswordProtector::KeyPlace::Keyring);
            away.setKeyringState(PasswordProtector::KeyringState::Absent);
            QCOMPARE(away.open(sealedWithOtherKey(u"theirs"_s)).kind, PasswordProtector::FieldKind::Unopenable);
            QVERIFY(!away.keyringFieldsWaiting());
            QVERIFY(away.protect(u"file's"_s, &byFile, &error));
            QVERIFY(QFile::exists(keyFile));
        }
        // Both keys at hand: both fields open, in either order.
        PasswordProtector both(keyFile, PasswordProtector::KeyPlace::Keyring);
        QVERIFY(both.setKeyringKey(keyringKey));
        QCOMPARE(both.open(byFile).password, u"file's"_s);
        QCOMPARE(both.open(byKeyring).password, u"keyring's"_s);
        // New fields take the keyring's key; the key file alone opens only its own.
        QString later;
        QVERIFY(both.protect(u"later"_s, &later, &error));
        // Built without a key place and given no keyring key, so it has only the file to open
        // fields with.
        PasswordProtector fileOnly(keyFile);
        QCOMPARE(fileOnly.open(byFile).password, u"file's"_s);
        QCOMPARE(fileOnly.open(later).kind, PasswordProtector::FieldKind::Unopenable);
        QCOMPARE(fileOnly.open(byKeyring).kind, PasswordProtector::FieldKind::Unopenable);
        // Not reached when a check above fails, which is why the folder is also cleared at the
        // start.
        QDir(folder).removeRecursively();
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestLogins)
#include "test_logins.moc"
