#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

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
// is. Anywhere but the forum's own site, the user is asked, naming the page's
// host, and nothing is typed unless they agree.
class PasteCommands : public QObject
{
    Q_OBJECT
public:
    // The texts are read at the moment of the command.
    struct Texts {
        std::function<QString()> subject;
        std::function<QString()> userName;
        std::function<QString()> password;
        // The converted outgoing message (the caller converts it).
        std::function<QString()> message;
        // The address of the forum whose login the boxes hold; empty when
        // no forum is selected.
        std::function<QString()> forumAddress;
    };

    PasteCommands(QWebEngineView *view, Texts texts, QObject *parent = nullptr);

    // The text as it is typed: CR LF, a lone CR and a lone LF each become one
    // line break ("\n"); every other character is kept.
    static QString typedText(const QString &text);

public Q_SLOTS:
    // 0 subject, 1 user name, 2 password, 3 message; any other index does
    // nothing. Returns at once: the text is posted, not waited for.
    void paste(int index);

private:
    QString textFor(int index) const;
    void typeIntoFocusedField(const QString &text);
    void typeNext();
    void checkPageThenType(int index, const QString &text);

    QPointer<QWebEngineView> m_view;
    Texts m_texts;
    PageDocument *m_document = nullptr;
    // Texts waiting behind a page check, typed in the order of the commands.
    struct Typing {
        int index = 0;
        QString text;
    };
    QList<Typing> m_waiting;
    bool m_checking = false;
};
