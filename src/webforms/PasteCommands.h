#pragma once

#include "webforms/PasteField.h"

#include <QObject>
#include <QPointer>
#include <QString>

class PageDocument;
class QWebEngineView;

// The four paste commands: each types one text into the field of the page
// that had the page's focus in the embedded browser. The text is delivered as
// an input-method commit to the browser's input widget, so every character
// arrives as itself.
//
// A user name or password is typed only where it belongs: the page is asked
// first (in the isolated world, out of reach of its scripts) whether the
// focus is in a text field of the top-level document and where that document
// is. Anywhere but the forum's own origin (scheme, host and port) the user is
// asked, naming the page's host, and nothing is typed unless they agree; an
// https forum's login never goes into a page that is not https. The login is
// then typed by the page script into the very field that was checked, in one
// step with checking that it still has the focus, so a page that moves the
// focus after the check gets nothing.
class PasteCommands : public QObject
{
    Q_OBJECT
public:
    explicit PasteCommands(QWebEngineView *view, QObject *parent = nullptr);

public Q_SLOTS:
    // Types `text` as the field names it (the message converted by the
    // caller); a value outside PasteField does nothing. forumAddress is the forum whose login the boxes hold (empty
    // when none is selected); a user name or password is typed without
    // asking only on that forum's site. Returns at once: the text is posted,
    // not waited for.
    void paste(PasteField field, const QString &text, const QString &forumAddress = {});

private:
    void typeIntoFocusedField(const QString &text);
    void typeNext();
    void checkPageThenType(PasteField field, const QString &text, const QString &forum);

    QPointer<QWebEngineView> m_view;
    PageDocument *m_document = nullptr;
    // Texts waiting behind a page check, typed in the order of the commands.
    struct Typing {
        PasteField field = PasteField::Subject;
        QString text;
        QString forum;
    };
    QList<Typing> m_waiting;
    bool m_checking = false;
    quint64 m_checks = 0;
};
