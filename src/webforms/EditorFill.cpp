#include "webforms/EditorFill.h"

#include "webforms/EditorHtml.h"
#include "webforms/PageDocument.h"
#include "webforms/PageScripts.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWebEngineScript>

#include <memory>
#include <utility>

namespace {

// Isolated world: is the message box a text area that the page hides, and
// does the page show an editing surface (a contenteditable element, or a
// frame in design mode or with an editable body) in its place?
// Answers "visible", "hidden" or "surface"; "none" for anything else.
QString inspectFunction()
{
    static const QString text = pageScript("examine-editor").trimmed();
    return text;
}

QJsonObject positions(int formIndex, int elementIndex)
{
    return {{QLatin1StringView("formIndex"), formIndex}, {QLatin1StringView("elementIndex"), elementIndex}};
}

// Main world, where the editors keep their objects. The script is fixed; the
// positions and both forms of the message go in as data. Answers the editor
// filled ("sceditor", "ckeditor4", "ckeditor5", "tinymce"), "none" when the
// text area belongs to none of them, "failed" when the editor threw.
QString fillScript(int formIndex, int elementIndex, const QString &text, const QString &html)
{
    QJsonObject values = positions(formIndex, elementIndex);
    values.insert(QLatin1StringView("text"), text);
    values.insert(QLatin1StringView("html"), html);
    return pageScriptCall("fill-editor", values);
}

// These words must match the ones fillScript returns: a name missing here would be reported as
// Failed although the editor was filled.
const QStringList knownEditors = {QStringLiteral("sceditor"), QStringLiteral("ckeditor4"),
                                  QStringLiteral("ckeditor5"), QStringLiteral("tinymce")};

} // namespace

EditorFill::EditorFill(PageDocument *document, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
}

QString EditorFill::inspectFunction()
{
    // The leading :: selects the function in the unnamed namespace; without it this method would
    // call itself without end.
    return ::inspectFunction();
}

void EditorFill::fill(int formIndex, int elementIndex, const QString &text, const QList<LinkSpan> &links,
                      std::function<void(Outcome)> callback)
{
    const QPointer<EditorFill> self(this);
    m_document->runScript(pageScriptCall("examine-editor", positions(formIndex, elementIndex)),
                          QWebEngineScript::ApplicationWorld,
                          [self, formIndex, elementIndex, text, links,
                           callback = std::move(callback)](bool answered, const QVariant &result) {
                              if (self)
                                  self->fillInspected(answered ? result.toString() : QString(), formIndex,
                                                      elementIndex, text, links, callback);
                          });
}

void EditorFill::fillInspected(const QString &shape, int formIndex, int elementIndex, const QString &text,
                               const QList<LinkSpan> &links, std::function<void(Outcome)> callback)
{
    if (shape != QLatin1StringView("hidden") && shape != QLatin1StringView("surface")) {
        QMetaObject::invokeMethod(this, [callback = std::move(callback)] { callback(Outcome::NoEditor); },
                                  Qt::QueuedConnection);
        return;
    }
    const bool surface = shape == QLatin1StringView("surface");
    const QPointer<EditorFill> self(this);
    m_document->runScript(fillScript(formIndex, elementIndex, text, messageAsEditorHtml(text, links)),
                          QWebEngineScript::MainWorld,
                          [self, surface, callback = std::move(callback)](bool answered, const QVariant &result) {
                              if (!self)
                                  return;
                              const QString editor = answered ? result.toString() : QString();
                              if (knownEditors.contains(editor))
                                  callback(Outcome::Filled);
                              else if (editor == QLatin1StringView("none"))
                                  callback(surface ? Outcome::UnknownEditor : Outcome::NoEditor);
                              else
                                  callback(Outcome::Failed);
                          });
}
