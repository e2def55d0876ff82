/*
 * Creates the template editor on first demand and brings the same window back afterwards; the
 * guarded pointer becomes null when a closed editor deletes itself, so the next command builds a
 * new one.
 */
#include "ui/templates/TemplateEditorCommands.h"

TemplateEditorCommands::TemplateEditorCommands(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
}

TemplateEditorCommands::~TemplateEditorCommands()
{
    unloadEditor();
}

frmCustom *TemplateEditorCommands::editor() const
{
    return m_editor.data();
}

void TemplateEditorCommands::cmdOptionsClick()
{
    if (!m_editor) {
        m_editor = new frmCustom(m_window);
        connect(m_editor, &frmCustom::templatesChanged, this, &TemplateEditorCommands::templatesChanged);
    }
    m_editor->show();
    m_editor->raise();
    m_editor->activateWindow();
}

void TemplateEditorCommands::unloadEditor()
{
    delete m_editor.data();
}
