#include "webforms/EditorFill.h"

#include "webforms/EditorHtml.h"
#include "webforms/PageDocument.h"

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
    return QStringLiteral(R"JS((function (formIndex, elementIndex) { try {
    var get = function (proto, name, object) {
        return Object.getOwnPropertyDescriptor(proto, name).get.call(object);
    };
    var form = HTMLCollection.prototype.item.call(get(Document.prototype, 'forms', document), formIndex);
    if (!form)
        return 'none';
    var control = HTMLCollection.prototype.item.call(get(HTMLFormElement.prototype, 'elements', form), elementIndex);
    if (!(control instanceof HTMLTextAreaElement))
        return 'none';
    var shown = function (element) {
        return element.getClientRects().length > 0 && element.offsetWidth > 0 && element.offsetHeight > 0
            && getComputedStyle(element).visibility !== 'hidden';
    };
    if (shown(control))
        return 'visible';
    var editables = document.querySelectorAll('[contenteditable]');
    for (var i = 0; i < editables.length; ++i) {
        if (editables[i].isContentEditable && shown(editables[i]))
            return 'surface';
    }
    var frames = document.getElementsByTagName('iframe');
    for (var j = 0; j < frames.length; ++j) {
        try {
            var inner = frames[j].contentDocument;
            if (inner && shown(frames[j])
                && (inner.designMode === 'on' || (inner.body && inner.body.isContentEditable)))
                return 'surface';
        } catch (e) {
            // A frame from another site: not readable, not an editor of this page.
        }
    }
    return 'hidden';
} catch (e) { return 'none'; } }))JS");
}

QString inspectScript(int formIndex, int elementIndex)
{
    return inspectFunction() + QStringLiteral("(%1, %2)").arg(formIndex).arg(elementIndex);
}

// Main world, where the editors keep their objects. The script is fixed; the
// positions and both forms of the message are literals. Answers the editor
// filled ("sceditor", "ckeditor4", "ckeditor5", "tinymce"), "none" when the
// text area belongs to none of them, "failed" when the editor threw.
QString fillScript(int formIndex, int elementIndex, const QString &text, const QString &html)
{
    return QStringLiteral(R"JS((function (formIndex, elementIndex, text, html) { try {
    // The prototypes' getters: a form named "forms" or a control named
    // "elements" would stand in for the properties themselves.
    var get = function (proto, name, object) {
        return Object.getOwnPropertyDescriptor(proto, name).get.call(object);
    };
    var form = HTMLCollection.prototype.item.call(get(Document.prototype, 'forms', document), formIndex);
    var control = form && HTMLCollection.prototype.item.call(get(HTMLFormElement.prototype, 'elements', form), elementIndex);
    if (!control)
        return 'none';
    // SCEditor keeps its instance on the text area it replaces. Its own
    // source-view text area comes first in the form, so that is often the
    // one found: its editor is the one whose container holds it.
    var sc = control._sceditor;
    var container = control.closest('.sceditor-container');
    if (!sc && container) {
        var areas = form.getElementsByTagName('textarea');
        for (var k = 0; k < areas.length; ++k) {
            var candidate = areas[k]._sceditor;
            if (candidate && typeof candidate.getContentAreaContainer === 'function'
                && container.contains(candidate.getContentAreaContainer()))
                sc = candidate;
        }
    }
    // In the BBCode format the source view sends the text as written; the
    // WYSIWYG view would rewrite it.
    if (sc && typeof sc.val === 'function') {
        if (sc.opts && sc.opts.format === 'bbcode') {
            sc.sourceMode(true);
            sc.val(text, false);
        } else {
            sc.val(html);
        }
        sc.updateOriginal();
        return 'sceditor';
    }
    var ck4 = window.CKEDITOR;
    if (ck4 && ck4.instances) {
        for (var name in ck4.instances) {
            var editor4 = ck4.instances[name];
            if (editor4 && editor4.element && editor4.element.$ === control) {
                editor4.setData(html, { callback: function () { editor4.updateElement(); } });
                return 'ckeditor4';
            }
        }
    }
    var editables = document.querySelectorAll('.ck-editor__editable');
    for (var i = 0; i < editables.length; ++i) {
        var editor5 = editables[i].ckeditorInstance;
        if (editor5 && editor5.sourceElement === control) {
            editor5.setData(html);
            if (typeof editor5.updateSourceElement === 'function')
                editor5.updateSourceElement();
            return 'ckeditor5';
        }
    }
    var tiny = window.tinymce || window.tinyMCE;
    if (tiny && typeof tiny.get === 'function') {
        var editors = tiny.get();
        for (var j = 0; editors && j < editors.length; ++j) {
            if (editors[j].getElement() === control) {
                editors[j].setContent(html);
                editors[j].save();
                return 'tinymce';
            }
        }
    }
    return 'none';
} catch (e) { return 'failed'; } }))JS")
               + QStringLiteral("(%1, %2, %3, %4)")
                     .arg(formIndex)
                     .arg(elementIndex)
                     .arg(PageDocument::scriptStringLiteral(text), PageDocument::scriptStringLiteral(html));
}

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
    return ::inspectFunction();
}

void EditorFill::fill(int formIndex, int elementIndex, const QString &text, const QList<LinkSpan> &links,
                      std::function<void(Outcome)> callback)
{
    const QPointer<EditorFill> self(this);
    m_document->runScript(inspectScript(formIndex, elementIndex), QWebEngineScript::ApplicationWorld,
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
