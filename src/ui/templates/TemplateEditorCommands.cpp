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
    return m_editor.window();
}

void TemplateEditorCommands::cmdOptionsClick()
{
    m_editor.bringForward([this] {
        auto *editor = new frmCustom(m_window);
        connect(editor, &frmCustom::templatesChanged, this, &TemplateEditorCommands::templatesChanged);
        return editor;
    });
}

void TemplateEditorCommands::unloadEditor()
{
    m_editor.unload();
}
