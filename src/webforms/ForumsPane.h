#pragma once

#include "webforms/LoginFile.h"
#include "webforms/PasswordProtector.h"
#include "webforms/PasteField.h"

#include "kit/widgets/SaveReporter.h"
#include "kit/widgets/StatusPanel.h"

#include <QFrame>
#include <QTimer>
#include <QList>
#include <QString>


class CurrentPage;
class ListFilter;
class PasswordKeyring;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The "Your Forums" tab (Frame4): the forum list lstPosts2 with its logins
// (login i belongs to forum i), the login boxes, and the buttons "Add Current
// URL" and "Remove URL". It builds its controls, the two paste buttons beside
// the login boxes included (a click says what to paste with pasteClicked). Every change of
// a login is written to posts2.txt at once, passwords protected. The logins
// are kept in the pane, not in a widget: a widget's text is readable by every
// accessibility client.
class ForumsPane : public QFrame
{
    Q_OBJECT
public:
    // The password key is the user's own: in the keyring, or in the key file
    // (PasswordProtector::defaultKeyFilePath) when no keyring answers. Tests
    // give another key file, used alone unless they ask for the keyring too.
    explicit ForumsPane(QWidget *parent = nullptr);
    ForumsPane(const QString &keyFilePath, QWidget *parent = nullptr,
               PasswordProtector::KeyPlace keyPlace = PasswordProtector::KeyPlace::File);
    ~ForumsPane() override;

    // The page "Add Current URL" adds and a double-clicked forum opens in;
    // none until it is set.
    void setCurrentPage(CurrentPage *page);

    // The window's layout, in pixels: where the pane's top stands, its
    // height and the list's.
    void layOut(int top, int height, int listHeight);
    // The forums of the list, in its order.
    QStringList forumAddresses() const;
    // As a click on "Paste" beside the user name or the password box.
    void pressPaste(PasteField field);

    // Not ok when posts2.txt exists but could not be read; the pane then
    // never overwrites it (saveLogins reports an error instead), and the main
    // window should not save the logins at shutdown either.
    struct LoadReport : FileResult {
        // Protected passwords this user's key could not open; they are kept
        // as read. The main window tells the user once (unopenedPasswordsText).
        // While the keyring is still asked, passwords it may open are not
        // counted: the pane says what stays closed beside the login boxes
        // once it has answered.
        int unopenedPasswords = 0;
        // Why they could not be opened when the key itself could not be
        // had (lost, damaged, unreadable); empty when the key was there but
        // does not open them.
        QString keyProblem;
    };

    // Start-up: fills both lists from posts2.txt, and asks the keyring (with
    // the key in the keyring) without waiting for it: passwords it opens are
    // filled in when it answers.
    LoadReport loadLogins();

    // The keyring's key, for tests (its time limit); null with the key file
    // alone.
    PasswordKeyring *keyring() const { return m_keyring; }

    // The text telling the user about passwords that could not be opened,
    // with the reason.
    static QString unopenedPasswordsText(int count, const QString &keyProblem = {});

    // Both lists as records, in list order.
    QList<ForumLogin> forums() const;

    // The selected forum's row, or -1.
    int selectedRow() const;
    // The selected forum's address; empty when none is selected.
    QString selectedAddress() const;

    // Overwrites the clear logins held in memory (at exit, after the last
    // save); the pane saves nothing afterwards. Copies the toolkit made
    // elsewhere (the password box's own text) are beyond reach.
    void wipeLogins();

public Q_SLOTS:
    // Writes both lists to posts2.txt; on failure shows "There was an error
    // saving your logins." with the error and returns false; any failure
    // that lasts is shown once, then in the status bar's first panel. A
    // password the keyring's key is not at hand for is no failure: it is
    // kept in memory, the file keeps that forum's old field, and the note
    // beside the login boxes says so, never a box in the middle of typing.
    bool saveLogins();
    // Whether an edit of the login boxes waits for typing to pause before
    // it is saved.
    bool loginSavePending() const;
    // "Add Current URL"
    void cmdAdd2Click();
    // "Remove URL"
    void cmdDel2Click();

Q_SIGNALS:
    // "Paste" beside a login box clicked: the box's text, for the forum
    // selected in the list (none when no row is selected).
    void pasteClicked(PasteField field, const QString &text, const QString &address);
    // For one of the main window's status bar panels.
    void statusText(StatusPanel panel, const QString &text);

private:
    QPushButton *cmdAdd2 = nullptr;
    QPushButton *cmdDel2 = nullptr;
    QLabel *SkinLabel4 = nullptr;
    QLineEdit *txtUsername = nullptr;
    QPushButton *cmdPaste1 = nullptr; // "Paste" the user name
    QLabel *SkinLabel5 = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdPaste2 = nullptr; // "Paste" the password
    QListWidget *lstPosts2 = nullptr;
    // The forum list's filter box, count and "A-Z" switch: a view only,
    // lstPosts2 keeps the order of the file (and its logins' pairing).
    ListFilter *forumsFilter = nullptr;
    // Beside the login boxes: why passwords are not saved yet or stay
    // closed (the keyring is locked, away, or its key does not open them).
    // Hidden while there is nothing to say.
    QLabel *lblKeyNote = nullptr;

    void buildControls();
    void connectControls();
    void selectForum(int row);
    void showNoSelection();
    void showSelection(int row);
    void loginEdited(bool passwordChanged);
    void showResult(const QString &text);
    void keyringChanged();
    void showKeyNote(const QString &shortText, const QString &text);
    void updateKeyNote();
    // Typed passwords not sealed yet, and sealed ones no key at hand opened.
    int waitingPasswords() const;
    int closedPasswords() const;

    // The login of forum i: user name "|" password in clear, and the password
    // in protected form (ForumLogin::protectedPassword), kept so that a
    // keystroke does not re-seal every password and a field this user's key
    // cannot open is written back as read.
    struct StoredLogin {
        QString login;
        QString protectedPassword;
        QString writtenPassword; // ForumLogin::writtenPassword
        QString record;          // ForumLogin::record
        QString moreFields;      // ForumLogin::moreFields
    };

    CurrentPage *m_page = nullptr;
    QList<StoredLogin> m_logins;
    // posts2.txt is written back with the byte-order mark and line ends it
    // was read with.
    TextFileStyle m_fileStyle;
    PasswordProtector m_protector;
    PasswordKeyring *m_keyring = nullptr;
    QString m_keyNote;
    // Set while the pane itself changes the boxes or the current row, so
    // those changes are not taken for the user's.
    bool m_fillingBoxes = false;
    bool m_changingList = false;
    bool m_fileUnreadable = false;
    bool m_wiped = false;
    QString m_readError;
    SaveReporter m_saveReporter{[this](const QString &text) { showResult(text); }};
    // An edit of the login boxes is saved once typing pauses: one write of
    // the file per burst of keys, not one per key.
    QTimer m_loginSavePause;
};
