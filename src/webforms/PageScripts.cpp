#include "webforms/PageScripts.h"

#include "webforms/MessageBoxRule.h"

#include <QFile>

// Outside any namespace, as the resource's initialiser is declared.
static void loadPageScriptResources()
{
    Q_INIT_RESOURCE(page_scripts);
}

QString pageScript(const char *name)
{
    static const bool loaded = (loadPageScriptResources(), true);
    Q_UNUSED(loaded);
    QFile file(QStringLiteral(":/page-scripts/") + QLatin1StringView(name) + QStringLiteral(".js"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString messageBoxWalk()
{
    static const QString text =
        pageScript("find-message-box") + MessageBoxRule::scriptDeclarations() + pageScript("find-message-box-rest");
    return text;
}
