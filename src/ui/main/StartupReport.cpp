#include "ui/main/StartupReport.h"

#include "kit/widgets/MessageBox.h"

void StartupReport::addNotice(const QString &text)
{
    if (!text.isEmpty())
        m_notices << text;
}

void StartupReport::setUncreatedFiles(const QStringList &files)
{
    m_uncreatedFiles = files;
}

void StartupReport::addUnreadable(const FileFailure &failure)
{
    m_unreadableFiles.insert(failure.file, failure.reason);
}

void StartupReport::show(QWidget *window, const QString &dataFolder) const
{
    QStringList lines;
    if (!m_uncreatedFiles.isEmpty())
        lines << QStringLiteral("These data files could not be created in %1: %2.")
                     .arg(dataFolder, m_uncreatedFiles.join(QLatin1String(", ")));
    if (!m_unreadableFiles.isEmpty()) {
        QString text = QStringLiteral("These data files could not be read and will be left as they are:");
        for (auto file = m_unreadableFiles.cbegin(); file != m_unreadableFiles.cend(); ++file)
            text += QStringLiteral("\r\n") + file.key() + QStringLiteral(": ") + file.value();
        lines << text;
    }
    lines << m_notices;
    if (!lines.isEmpty())
        showMessageBox(window, lines.join(QLatin1String("\r\n\r\n")));
}
