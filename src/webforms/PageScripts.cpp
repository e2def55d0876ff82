/*
 * Assembles script text for pages from resources built into the program. A call wraps the cached
 * full text, which is made on first request by reading the named resource and splicing in its
 * parts. One mutex covers both lookup and filling, so threads can share the cache.
 */
#include "webforms/PageScripts.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

// Outside any namespace, as the resource's initialiser is declared.
static void loadPageScriptResources()
{
    Q_INIT_RESOURCE(page_scripts);
}

namespace {

QString resourceText(QStringView name)
{
    static const bool loaded = (loadPageScriptResources(), true);
    Q_UNUSED(loaded);
    QFile file(QLatin1StringView(":/page-scripts/") + name + QLatin1StringView(".js"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString withParts(const QString &text)
{
    // The match ends before the line break, so the part replaces only the directive's text and the
    // break after it stays.
    static const QRegularExpression include(QStringLiteral("^[ \\t]*// @include ([a-z-]+)[ \\t]*$"),
                                            QRegularExpression::MultilineOption);
    QString whole;
    qsizetype done = 0;
    for (auto matches = include.globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch part = matches.next();
        whole += QStringView(text).mid(done, part.capturedStart() - done);
        whole += resourceText(part.capturedView(1));
        done = part.capturedEnd();
    }
    whole += QStringView(text).mid(done);
    return whole;
}

} // namespace

QString pageScript(const char *name)
{
    static QMutex mutex;
    static QHash<QByteArray, QString> scripts;
    const QMutexLocker lock(&mutex);
    const QByteArray key(name);
    auto script = scripts.constFind(key);
    // An unknown name is cached too, as an empty text.
    if (script == scripts.constEnd())
        script = scripts.insert(key, withParts(resourceText(QString::fromLatin1(key))));
    // The copy is made before the lock is released, so a later insert cannot move the entry
    // meanwhile.
    return *script;
}

QString pageScriptCall(const char *name, const QJsonObject &values, const QString &function)
{
    // Values {"a":1} with function f give (script)({"a":1}, f); the first parentheses make the
    // function an expression that can be called.
    QString call = QLatin1Char('(') + pageScript(name) + QLatin1StringView(")(")
        + QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
    if (!function.isEmpty())
        call += QLatin1StringView(", ") + function;
    call += QLatin1Char(')');
    return call;
}
