#pragma once

#include "kit/widgets/StatusPanel.h"
#include "webforms/PasteField.h"

#include <QElapsedTimer>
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
// The message goes into a text area of the page in one editing step instead
// (the page script inserts it as a paste would): typing inserts each line as
// a step of its own, which takes seconds for a long message. Anywhere else
// (a frame, an editable element) it is typed, a few lines per commit, and
// the status bar shows how far it got while that lasts.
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

public:
    // A typing in parts shows its progress once it has lasted this long
    // (300 ms unless changed).
    void setProgressDelay(int milliseconds) { m_progressDelay = milliseconds; }

Q_SIGNALS:
    // How far a long typing has got, and its end.
    void statusText(StatusPanel panel, const QString &text);

private:
    void typeIntoFocusedField(const QString &text);
    void typeNext();
    void insertMessage(const QString &text);
    void typeMessageInParts(const QString &text);
    void typeNextPart();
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
    // The message being typed in parts, and how much of it is typed.
    QString m_typing;
    qsizetype m_typed = 0;
    QElapsedTimer m_typingClock;
    bool m_typingShown = false;
    int m_progressDelay = 300;
    quint64 m_checks = 0;
};
