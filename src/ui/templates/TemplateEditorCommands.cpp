#include "ui/templates/TemplateEditorCommands.h"

TemplateEditorCommands::TemplateEditorCommands(Controls controls, QObject *parent)
    : QObject(parent)
    , m_controls(std::move(controls))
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
    if (!m_editor)
        m_editor = new frmCustom(m_controls.updateInterface, m_controls.window);
    m_editor->show();
    m_editor->raise();
    m_editor->activateWindow();
}

void TemplateEditorCommands::unloadEditor()
{
    delete m_editor.data();
}
