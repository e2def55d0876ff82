#include "webforms/ForumsPane.h"

#include "ui/MessageBox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <utility>

namespace {

constexpr int addressPanel = 2;
constexpr int resultPanel = 1;

// Overwrites the text in place when this is its only copy, then empties it.
void wipe(QString &text)
{
    if (text.isDetached())
        std::fill(text.data(), text.data() + text.size(), QChar());
    text.clear();
}

} // namespace

ForumsPane::ForumsPane(Controls controls, QObject *parent)
    : ForumsPane(std::move(controls), PasswordProtector::defaultKeyFilePath(), parent,
                 PasswordProtector::KeyPlace::Keyring)
{
}

ForumsPane::ForumsPane(Controls controls, const QString &keyFilePath, QObject *parent,
                       PasswordProtector::KeyPlace keyPlace)
    : QObject(parent)
    , m_controls(std::move(controls))
    , m_protector(keyFilePath, keyPlace)
{
    m_controls.lstPosts2->setSelectionMode(QAbstractItemView::SingleSelection);
    // The file has no escape for "|" or a line break in a user name.
    m_controls.txtUsername->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^|\\r\\n]*")), m_controls.txtUsername));
    m_controls.txtPassword->setEchoMode(QLineEdit::Password);
    for (QLineEdit *box : {m_controls.txtUsername, m_controls.txtPassword}) {
        box->clear();
        box->setEnabled(false);
    }
    connectControls();
}

ForumsPane::~ForumsPane()
{
    wipeLogins();
}

void ForumsPane::wipeLogins()
{
    for (StoredLogin &stored : m_logins)
        wipe(stored.login);
    // What is left is no login any more: it must never be saved over the file.
    m_wiped = true;
}

void ForumsPane::connectControls()
{
    QListWidget *list = m_controls.lstPosts2;
    // The selection, not the current row, decides: reaching the list with
    // Tab makes its first forum current without selecting it.
    connect(list, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_changingList)
            selectForum(selectedRow());
    });
    // A click on the forum already selected selects it again (shows its address).
    connect(list, &QListWidget::itemClicked, this, [this] { selectForum(selectedRow()); });
    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        if (m_controls.navigate)
            m_controls.navigate(item->text());
    });
    connect(m_controls.txtUsername, &QLineEdit::textChanged, this, [this] { loginEdited(false); });
    connect(m_controls.txtPassword, &QLineEdit::textChanged, this, [this] { loginEdited(true); });
    if (m_controls.cmdAdd2)
        connect(m_controls.cmdAdd2, &QPushButton::clicked, this, &ForumsPane::cmdAdd2Click);
    if (m_controls.cmdDel2)
        connect(m_controls.cmdDel2, &QPushButton::clicked, this, &ForumsPane::cmdDel2Click);
}

ForumsPane::LoadReport ForumsPane::loadLogins()
{
    LoginFileRead read = readLoginFile(loginFilePath(), m_protector);
    m_fileUnreadable = !read.ok;
    m_readError = read.error;

    m_changingList = true;
    m_controls.lstPosts2->clear();
    m_logins.clear();
    QStringList addresses;
    addresses.reserve(read.forums.size());
    m_logins.reserve(read.forums.size());
    for (ForumLogin &forum : read.forums) {
        addresses.append(forum.address);
        m_logins.append({std::exchange(forum.login, QString()), forum.protectedPassword});
    }
    m_controls.lstPosts2->addItems(addresses);
    m_changingList = false;

    // A key file not yet moved into a locked keyring still opens everything.
    const bool keyringLocked = m_protector.keyringLocked() && read.unopenedPasswords > 0;
    m_keyringLockedSaid = keyringLocked;
    return {read.ok, read.error, read.unopenedPasswords, keyringLocked,
            read.unopenedPasswords > 0 ? m_protector.keyProblem() : QString()};
}

QString ForumsPane::unopenedPasswordsText(int count, const QString &keyProblem)
{
    const QString what = count == 1
        ? QStringLiteral("The saved password of 1 forum could not be opened; it is kept unchanged.")
        : QStringLiteral("The saved passwords of %1 forums could not be opened; they are kept unchanged.").arg(count);
    const QString why = keyProblem.isEmpty()
        ? QStringLiteral("Your password key does not open them: they were saved by another user or with a key that "
                         "was lost, or they were altered.")
        : keyProblem;
    return what + QStringLiteral("\r\n\r\n") + why
        + QStringLiteral("\r\n\r\nType the password again on the \"Your Forums\" tab to replace it.");
}

QList<ForumLogin> ForumsPane::forums() const
{
    QList<ForumLogin> result;
    const int count = m_controls.lstPosts2->count();
    Q_ASSERT(count == m_logins.size());
    result.reserve(count);
    for (int row = 0; row < count; ++row) {
        ForumLogin forum;
        forum.address = m_controls.lstPosts2->item(row)->text();
        if (row < m_logins.size()) {
            forum.login = m_logins.at(row).login;
            forum.protectedPassword = m_logins.at(row).protectedPassword;
        }
        result.append(std::move(forum));
    }
    return result;
}

int ForumsPane::selectedRow() const
{
    const int row = m_controls.lstPosts2->currentRow();
    const QListWidgetItem *item = m_controls.lstPosts2->item(row);
    return item && item->isSelected() ? row : -1;
}

QString ForumsPane::selectedAddress() const
{
    const int row = selectedRow();
    return row < 0 ? QString() : m_controls.lstPosts2->item(row)->text();
}

bool ForumsPane::saveLogins()
{
    if (m_wiped)
        return false;
    LoginSaveResult result;
    if (m_fileUnreadable) {
        // Writing now would replace logins that could not even be read.
        result = {LoginSaveError::FileAccess,
                  QStringLiteral("The file %1 could not be read at start-up (%2), so it is left as it was.")
                      .arg(loginFilePath(), m_readError)};
    } else {
        QList<ForumLogin> records = forums();
        result = writeLoginFile(loginFilePath(), records, m_protector);
        // Keep what was sealed for the next save (valid even if the write failed).
        for (int row = 0; row < records.size() && row < m_logins.size(); ++row) {
            StoredLogin &stored = m_logins[row];
            if (!records.at(row).protectedPassword.isEmpty() && stored.protectedPassword.isEmpty())
                stored.protectedPassword = records.at(row).protectedPassword;
        }
    }
    // Saves that need no key succeed while the keyring stays locked; only
    // an open keyring ends what was said.
    if (result.ok() && !m_protector.keyringLocked())
        m_keyringLockedSaid = false;
    if (result.error == LoginSaveError::PasswordKey && m_protector.keyringLocked()) {
        // The file keeps what it held; the typed password waits in memory
        // until the keyring opens.
        if (m_keyringLockedSaid)
            return false;
        m_keyringLockedSaid = true;
    }
    // Saving runs on every keystroke: a lasting failure is shown once, then
    // kept in the status bar until a save works again.
    const QString error = result.ok() ? QString() : loginSaveErrorText(result);
    switch (m_saveNotice.saveEnded(error)) {
    case SaveFailureNotice::Show::Box:
        showMessageBox(m_controls.messageBoxParent, error);
        [[fallthrough]];
    case SaveFailureNotice::Show::StatusBar:
        showResult(QStringLiteral("Logins not saved: ") + result.description);
        break;
    case SaveFailureNotice::Show::SavedAgain:
        showResult(QStringLiteral("Logins saved"));
        break;
    case SaveFailureNotice::Show::Nothing:
        break;
    }
    return result.ok();
}

void ForumsPane::showResult(const QString &text)
{
    if (m_controls.setStatusText)
        m_controls.setStatusText(resultPanel, text);
}

void ForumsPane::showSelection(int row)
{
    if (m_controls.setStatusText)
        m_controls.setStatusText(addressPanel, m_controls.lstPosts2->item(row)->text());
    m_controls.txtUsername->setEnabled(true);
    m_controls.txtPassword->setEnabled(true);
}

void ForumsPane::showNoSelection()
{
    // With no forum selected the boxes have no login to show or edit.
    m_fillingBoxes = true;
    for (QLineEdit *box : {m_controls.txtUsername, m_controls.txtPassword}) {
        box->clear();
        box->setEnabled(false);
    }
    m_fillingBoxes = false;
}

void ForumsPane::selectForum(int row)
{
    if (m_changingList)
        return;
    if (row < 0 || row >= m_controls.lstPosts2->count()) {
        showNoSelection();
        return;
    }
    showSelection(row);
    if (row >= m_logins.size())
        return;
    // Both boxes are set before the login is written back, so the forum never
    // holds the other forum's password in between; the end state is the
    // login as stored.
    const QString &login = m_logins.at(row).login;
    const QString userName = loginUserName(login);
    const QString password = loginPassword(login);
    const bool changed = m_controls.txtUsername->text() != userName || m_controls.txtPassword->text() != password;
    m_fillingBoxes = true;
    m_controls.txtUsername->setText(userName);
    m_controls.txtPassword->setText(password);
    m_fillingBoxes = false;
    if (changed)
        saveLogins();
}

void ForumsPane::loginEdited(bool passwordChanged)
{
    if (m_fillingBoxes)
        return;
    // The boxes are disabled while no forum is selected; an edit made then
    // (from code) changes no login.
    const int row = selectedRow();
    if (row < 0 || row >= m_logins.size())
        return;
    StoredLogin &stored = m_logins[row];
    // A new password needs sealing anew, and replaces one that could not be
    // opened; a new user name alone keeps the protected field.
    if (passwordChanged)
        stored.protectedPassword.clear();
    wipe(stored.login);
    stored.login = makeLogin(m_controls.txtUsername->text(), m_controls.txtPassword->text());
    saveLogins();
}

void ForumsPane::cmdAdd2Click()
{
    const QString address = forumAddress(m_controls.locationUrl ? m_controls.locationUrl() : QString());
    QListWidget *list = m_controls.lstPosts2;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == address)
            return; // already listed: nothing shown, nothing written
    }
    m_changingList = true;
    list->addItem(address);
    m_logins.append({QStringLiteral("|"), QString()});
    const int row = list->count() - 1;
    list->setCurrentRow(row);
    m_changingList = false;
    showSelection(row);

    m_fillingBoxes = true;
    m_controls.txtUsername->setText(QStringLiteral("Enter Username"));
    m_controls.txtPassword->clear();
    m_fillingBoxes = false;
    m_logins[row].login = makeLogin(m_controls.txtUsername->text(), m_controls.txtPassword->text());
    saveLogins();
}

void ForumsPane::cmdDel2Click()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    m_changingList = true;
    delete m_controls.lstPosts2->takeItem(row);
    if (row < m_logins.size()) {
        wipe(m_logins[row].login);
        m_logins.removeAt(row);
    }
    // Afterwards no forum is selected.
    m_controls.lstPosts2->setCurrentRow(-1);
    m_controls.lstPosts2->clearSelection();
    m_changingList = false;
    showNoSelection();
    saveLogins();
}
