#include "TestMain.h"

#include "app/PosixFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <thread>
#include <unistd.h>

// The loops every file read and write goes through: a pipe hands over its
// bytes in the pieces they were written in, as a slow device or a signal
// would cut a read short.
class TestPosixFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void piecesAddUpToTheWhole()
    {
        int ends[2];
        QCOMPARE(::pipe(ends), 0);
        // Far more than a pipe holds: the writer's calls come back short
        // while the reader takes the bytes in pieces.
        QByteArray sent(1 << 20, '\0');
        for (qsizetype i = 0; i < sent.size(); ++i)
            sent[i] = char(i * 7 % 251);
        bool written = true;
        std::thread writer([&] {
            // The first bytes come a few at a time, the rest at once.
            qsizetype at = 0;
            for (; at < 900; at += 300) {
                written = PosixFile::writeAll(ends[1], sent.constData() + at, 300) && written;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            written = PosixFile::writeAll(ends[1], sent.constData() + at, std::size_t(sent.size() - at)) && written;
            ::close(ends[1]);
        });
        QByteArray head(1000, '\0');
        const bool headRead = PosixFile::readExactly(ends[0], head.data(), std::size_t(head.size()));
        QByteArray rest;
        const PosixFile::ReadEnd end = PosixFile::readToEnd(ends[0], rest);
        writer.join();
        ::close(ends[0]);
        QVERIFY(written);
        QVERIFY(headRead);
        QCOMPARE(end, PosixFile::ReadEnd::End);
        QCOMPARE(head + rest, sent);
    }

    void readsStopWhereTheyMust()
    {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("ten")));
        int fd = PosixFile::openNoFollow(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QVERIFY(PosixFile::writeAll(fd, "0123456789", 10));
        ::close(fd);

        // A file that ends before the bytes asked for is a failure, not a
        // short success.
        fd = PosixFile::openNoFollow(path, O_RDONLY);
        char eleven[11];
        errno = 0;
        QVERIFY(!PosixFile::readExactly(fd, eleven, sizeof eleven));
        QCOMPARE(errno, EIO);
        ::close(fd);

        // Past the limit the read stops, whatever is left.
        fd = PosixFile::openNoFollow(path, O_RDONLY);
        QByteArray bytes;
        QCOMPARE(PosixFile::readToEnd(fd, bytes, 9), PosixFile::ReadEnd::TooLarge);
        ::close(fd);
        fd = PosixFile::openNoFollow(path, O_RDONLY);
        bytes.clear();
        QCOMPARE(PosixFile::readToEnd(fd, bytes, 10), PosixFile::ReadEnd::End);
        QCOMPARE(bytes, QByteArray("0123456789"));
        ::close(fd);

        // A link at the path is not followed.
        const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("link")));
        QCOMPARE(::symlink(path.constData(), link.constData()), 0);
        errno = 0;
        QCOMPARE(PosixFile::openNoFollow(link, O_RDONLY), -1);
        QCOMPARE(errno, ELOOP);
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestPosixFile)
#include "test_posix_file.moc"
