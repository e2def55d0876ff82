#pragma once

#include "formatting/LinkConversion.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class PageDocument;

// Puts the message into the rich-text editor that a posting page shows in
// place of its text area, so that the editor, which writes its own content
// back into the text area on submit, sends the message and not an empty box.
//
// Known editors are filled through their own programming interface: SCEditor
// (BBCode and HTML formats), CKEditor 4, CKEditor 5 and TinyMCE. A BBCode
// editor gets the converted text as it is (in its source view, which sends
// it unchanged); an HTML editor gets it as HTML that reads like Preview
// (messageAsEditorHtml).
//
// What the page looks like is read from the isolated world. Only when the
// text area is hidden does a fixed script run in the page's own world, where
// the editors live; the message and the positions reach it as literals.
class EditorFill : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        NoEditor,      // a visible text area, or no editing surface: filled as it is
        Filled,        // a known editor now holds the message
        UnknownEditor, // a hidden text area beside an editor this class cannot fill
        Failed,        // a known editor refused the message, or the page did not answer
    };

    explicit EditorFill(PageDocument *document, QObject *parent = nullptr);

    // formIndex, elementIndex: the message box's positions in document.forms
    // and in that form's element collection. text: the converted message;
    // links: where the conversion wrote its links, the only ones an HTML
    // editor gets as links. The callback runs exactly once, unless this
    // object is destroyed first.
    void fill(int formIndex, int elementIndex, const QString &text, const QList<LinkSpan> &links,
              std::function<void(Outcome)> callback);

    // The same, when the page has already been asked what it shows: shape is
    // the answer of inspectFunction() for those positions.
    void fillInspected(const QString &shape, int formIndex, int elementIndex, const QString &text,
                       const QList<LinkSpan> &links, std::function<void(Outcome)> callback);

    // A script function of one object {formIndex, elementIndex}, run in the
    // isolated world, that tells whether the message box is a visible text
    // area ("visible"), a hidden one ("hidden") or hidden beside an editing
    // surface ("surface"); "none" otherwise.
    static QString inspectFunction();

private:
    PageDocument *m_document;
};
