#pragma once

#include "app/FileIo.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QWidget;

// What start-up has to tell the user once the window is loaded: data files
// it could not create, data files that exist but could not be read (they are
// never overwritten at shutdown, so nothing in them is lost), and notices.
class StartupReport
{
public:
    void addNotice(const QString &text);
    void setUncreatedFiles(const QStringList &files);
    // A file that could not be read, with the reason.
    void addUnreadable(const FileFailure &failure);
    bool isUnreadable(const QString &file) const { return m_unreadableFiles.contains(file); }

    // One box with all of it, when there is anything to say.
    void show(QWidget *window, const QString &dataFolder) const;

private:
    QStringList m_notices;
    QMap<QString, QString> m_unreadableFiles;
    QStringList m_uncreatedFiles;
};
