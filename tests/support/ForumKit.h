#pragma once

// The forum kit's real forums (MyBB and NodeBB on loopback), as the "forums"
// test fixture left them running: where they are and the kit's own
// command-line tool for what a second member or the forum's admin does.

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace ForumKit {

struct Forums {
    QString work;
    QString kit;
    QHash<QString, QString> bases; // forum name -> base address
};

// The forums of the work folder named by QUORVANT_FORUMS_WORK; no bases when
// the fixture did not start them.
inline Forums readForums()
{
    Forums forums;
    forums.work = qEnvironmentVariable("QUORVANT_FORUMS_WORK");
    QFile kit(forums.work + QStringLiteral("/kit"));
    QFile lines(forums.work + QStringLiteral("/forums.jsonl"));
    if (forums.work.isEmpty() || !kit.open(QIODevice::ReadOnly) || !lines.open(QIODevice::ReadOnly))
        return forums;
    forums.kit = QString::fromLocal8Bit(kit.readAll()).trimmed();
    while (!lines.atEnd()) {
        const QJsonObject forum = QJsonDocument::fromJson(lines.readLine()).object();
        forums.bases.insert(forum.value(QLatin1String("forum")).toString(), forum.value(QLatin1String("base")).toString());
    }
    return forums;
}

// forumctl.py's output, or nothing when it failed.
inline std::optional<QString> forumctl(const Forums &forums, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("python3"), QStringList{forums.kit + QStringLiteral("/forumctl.py"),
                                                         QStringLiteral("--work"), forums.work}
                                                 + arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << "forumctl" << arguments << "failed:" << process.readAllStandardError();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace ForumKit
