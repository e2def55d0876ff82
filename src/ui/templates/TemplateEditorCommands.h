#pragma once

#include "kit/widgets/SingleWindow.h"
#include "ui/templates/frmCustom.h"

#include <QObject>
#include <QPointer>

class QWidget;

// The main window's "Options" command. The main window keeps one of these;
// the template editor exists at most once and belongs to it.
class TemplateEditorCommands : public QObject
{
    Q_OBJECT

public:
    // window: the main window, the editor's parent.
    explicit TemplateEditorCommands(QWidget *window, QObject *parent = nullptr);
    ~TemplateEditorCommands() override;

    // The editor while it is loaded (shown or hidden), otherwise nullptr.
    frmCustom *editor() const;

public Q_SLOTS:
    // "Options" (also Tools > "&Options", View > "&Templates"): loads the
    // editor if it is not loaded, then shows it without blocking.
    void cmdOptionsClick();
    // Unloads the editor if it is loaded (at shutdown).
    void unloadEditor();

Q_SIGNALS:
    // The editor changed the template table (frmCustom::templatesChanged).
    void templatesChanged();

private:
    QPointer<QWidget> m_window;
    SingleWindow<frmCustom> m_editor;
};
