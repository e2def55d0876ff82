#include "webforms/ForumsPane.h"

#include "app/DataFiles.h"
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "kit/widgets/Controls.h"
#include "kit/widgets/CurrentPage.h"
#include "kit/widgets/ListFilter.h"
#include "kit/widgets/MessageBox.h"
#include "kit/widgets/Twips.h"
#include "ui/skin/SkinnedLabel.h"
#include "webforms/ForumsPaneDesign.h"
#include "webforms/PasswordKeyring.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <utility>

namespace {

// Overwrites the text in place when this is its only copy, then empties it.
void wipe(QString &text)
{
    if (text.isDetached())
        std::fill(text.data(), text.data() + text.size(), QChar());
    text.clear();
}

} // namespace

ForumsPane::ForumsPane(QWidget *parent)
    : ForumsPane(PasswordProtector::defaultKeyFilePath(), parent, PasswordProtector::KeyPlace::Keyring)
{
}

ForumsPane::ForumsPane(const QString &keyFilePath, QWidget *parent, PasswordProtector::KeyPlace keyPlace)
    : QFrame(parent)
    , m_protector(keyFilePath, keyPlace)
{
    setObjectName(QStringLiteral("Frame4"));
    buildControls();
    connectControls();
    m_loginSavePause.setSingleShot(true);
    m_loginSavePause.setInterval(500);
    connect(&m_loginSavePause, &QTimer::timeout, this, &ForumsPane::saveLogins);
    if (keyPlace == PasswordProtector::KeyPlace::Keyring) {
        m_keyring = new PasswordKeyring(m_protector, this);
        connect(m_keyring, &PasswordKeyring::changed, this, &ForumsPane::keyringChanged);
    }
}

void ForumsPane::buildControls()
{
    cmdAdd2 = makeButton(this, "cmdAdd2", "Add Current URL", twipsRect(60, 60, 1680, 375));
    cmdDel2 = makeButton(this, "cmdDel2", "Remove URL", twipsRect(1800, 60, 1695, 375));

    // With no forum selected the login boxes are empty and disabled.
    SkinLabel4 = makeLabel<SkinnedLabel>(this, "SkinLabel4", "Username:", twipsRect(60, 570, 900, 255),
                                         Qt::AlignLeft | Qt::AlignTop);
    txtUsername = new QLineEdit(this);
    txtUsername->setObjectName(QStringLiteral("txtUsername"));
    txtUsername->setAccessibleName(QStringLiteral("Username"));
    txtUsername->setGeometry(twipsRect(1000, 540, 1815, 285));
    txtUsername->setEnabled(false);
    // A hint, not text: a new forum's user name is empty.
    txtUsername->setPlaceholderText(QStringLiteral("Enter Username"));
    // The file has no escape for "|" or a line break in a user name.
    txtUsername->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^|\\r\\n]*")), txtUsername));
    SkinLabel4->setBuddy(txtUsername);
    cmdPaste1 = makeButton(this, "cmdPaste1", "Paste", twipsRect(2880, 525, 615, 315),
                           "Click within the Username field on the form you want to paste into, then click here.");
    cmdPaste1->setAccessibleName(QStringLiteral("Paste Username"));

    SkinLabel5 = makeLabel<SkinnedLabel>(this, "SkinLabel5", "Password:", twipsRect(60, 930, 900, 255),
                                         Qt::AlignLeft | Qt::AlignTop);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setAccessibleName(QStringLiteral("Password"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setGeometry(twipsRect(1000, 900, 1815, 285));
    txtPassword->setEnabled(false);
    SkinLabel5->setBuddy(txtPassword);
    cmdPaste2 = makeButton(this, "cmdPaste2", "Paste", twipsRect(2880, 885, 615, 315),
                           "Click within the Password field on the form you want to paste into, then click here.");
    cmdPaste2->setAccessibleName(QStringLiteral("Paste Password"));

    lblKeyNote = new QLabel(this);
    lblKeyNote->setObjectName(QStringLiteral("lblKeyNote"));
    lblKeyNote->setGeometry(twipsRect(60, 1190, 3435, 190));
    lblKeyNote->setWordWrap(true);
    // A note that comes and goes, not a designed caption: no skinned twin.
    lblKeyNote->setProperty("skinNoTwin", true);
    lblKeyNote->hide();

    lstPosts2 = makeList(this, "lstPosts2", "Your forums", twipsRect(60, ForumsPaneDesign::listTop, 3435, 600));
    lstPosts2->setSelectionMode(QAbstractItemView::SingleSelection);
    // Made after the list: Tab from the login boxes still reaches the list
    // first.
    forumsFilter = new ListFilter(lstPosts2, {QStringLiteral("1 forum"), QStringLiteral("%1 forums")},
                                  QStringLiteral("Filter forums"),
                                  twipsRect(60, ForumsPaneDesign::filterTop, 3435, ForumsPaneDesign::filterHeight));
    forumsFilter->setSorted(
        readSetting(SettingsKeys::settingsSection, SettingsKeys::sortForums, QStringLiteral("0")) == QLatin1String("1"));
    connect(forumsFilter, &ListFilter::sortedChanged, this, [](bool sorted) {
        writeSetting(SettingsKeys::settingsSection, SettingsKeys::sortForums,
                     sorted ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

ForumsPane::~ForumsPane()
{
    // An edit still waiting for its pause is not lost with the pane.
    if (m_loginSavePause.isActive())
        saveLogins();
    wipeLogins();
}

void ForumsPane::setCurrentPage(CurrentPage *page)
{
    m_page = page;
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
    connect(cmdPaste1, &QPushButton::clicked, this,
            [this] { Q_EMIT pasteClicked(PasteField::UserName, txtUsername->text(), selectedAddress()); });
    connect(cmdPaste2, &QPushButton::clicked, this, [this] {
        // A password still closed: the keyring locked at start may have been
        // unlocked since; this paste types nothing, a later one the password.
        const int row = selectedRow();
        if (m_keyring && row >= 0 && row < m_logins.size() && !m_logins.at(row).protectedPassword.isEmpty()
            && loginPassword(m_logins.at(row).login).isEmpty())
            m_keyring->lookAgain();
        Q_EMIT pasteClicked(PasteField::Password, txtPassword->text(), selectedAddress());
    });
    QListWidget *list = lstPosts2;
    // The selection, not the current row, decides: reaching the list with
    // Tab makes its first forum current without selecting it.
    connect(list, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_changingList)
            selectForum(selectedRow());
    });
    // A click on the forum already selected selects it again (shows its address).
    connect(list, &QListWidget::itemClicked, this, [this] { selectForum(selectedRow()); });
    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        if (m_page)
            m_page->navigate(item->text());
    });
    connect(txtUsername, &QLineEdit::textChanged, this, [this] { loginEdited(false); });
    connect(txtPassword, &QLineEdit::textChanged, this, [this] { loginEdited(true); });
    connect(cmdAdd2, &QPushButton::clicked, this, &ForumsPane::cmdAdd2Click);
    connect(cmdDel2, &QPushButton::clicked, this, &ForumsPane::cmdDel2Click);
}

ForumsPane::LoadReport ForumsPane::loadLogins()
{
    // Asked first: without a keyring on the bus the key file is the key
    // from the start, and the report below is final.
    if (m_keyring)
        m_keyring->start();
    LoginFileRead read = readLoginFile(loginFilePath(), m_protector);
    m_fileUnreadable = !read.ok;
    m_readError = read.failure.reason;

    m_changingList = true;
    lstPosts2->clear();
    m_logins.clear();
    QStringList addresses;
    addresses.reserve(read.contents.forums.size());
    m_logins.reserve(read.contents.forums.size());
    for (ForumLogin &forum : read.contents.forums) {
        addresses.append(forum.address);
        m_logins.append({std::exchange(forum.login, QString()), forum.protectedPassword, forum.writtenPassword,
                         forum.record, forum.moreFields});
    }
    m_fileStyle = read.contents.style;
    lstPosts2->addItems(addresses);
    m_changingList = false;

    const bool keyringAsked = m_keyring && m_protector.keyringState() == PasswordProtector::KeyringState::Asking;
    const int unopened = keyringAsked ? 0 : read.contents.unopenedPasswords;
    return {read, unopened, unopened > 0 ? m_protector.keyProblem() : QString()};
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
    const int count = lstPosts2->count();
    Q_ASSERT(count == m_logins.size());
    result.reserve(count);
    for (int row = 0; row < count; ++row) {
        ForumLogin forum;
        forum.address = lstPosts2->item(row)->text();
        if (row < m_logins.size()) {
            const StoredLogin &stored = m_logins.at(row);
            forum.login = stored.login;
            forum.protectedPassword = stored.protectedPassword;
            forum.writtenPassword = stored.writtenPassword;
            forum.record = stored.record;
            forum.moreFields = stored.moreFields;
        }
        result.append(std::move(forum));
    }
    return result;
}

void ForumsPane::layOut(int top, int height, int listHeight)
{
    move(x(), top);
    resize(width(), height);
    // The filtered or sorted view lies over the list.
    forumsFilter->setListHeight(listHeight);
}

QStringList ForumsPane::forumAddresses() const
{
    QStringList addresses;
    for (int row = 0; row < lstPosts2->count(); ++row)
        addresses << lstPosts2->item(row)->text();
    return addresses;
}

void ForumsPane::pressPaste(PasteField field)
{
    if (field == PasteField::UserName)
        cmdPaste1->click();
    else if (field == PasteField::Password)
        cmdPaste2->click();
}

int ForumsPane::selectedRow() const
{
    const int row = lstPosts2->currentRow();
    const QListWidgetItem *item = lstPosts2->item(row);
    return item && item->isSelected() ? row : -1;
}

QString ForumsPane::selectedAddress() const
{
    const int row = selectedRow();
    return row < 0 ? QString() : lstPosts2->item(row)->text();
}

bool ForumsPane::loginSavePending() const
{
    return m_loginSavePause.isActive();
}

bool ForumsPane::saveLogins()
{
    // This save takes whatever edit waited for its pause along.
    m_loginSavePause.stop();
    if (m_wiped)
        return false;
    LoginSaveResult result;
    if (m_fileUnreadable) {
        // Writing now would replace logins that could not even be read.
        result = FileResult::failed(
            {{},
             QStringLiteral("The file %1 could not be read at start-up (%2), so it is left as it was.")
                 .arg(loginFilePath(), m_readError),
             FileFailureKind::Refused});
    } else {
        QList<ForumLogin> records = forums();
        result = writeLoginFile(loginFilePath(), records, m_protector, m_fileStyle);
        // Keep what was sealed for the next save (valid even if the write failed).
        for (int row = 0; row < records.size() && row < m_logins.size(); ++row) {
            StoredLogin &stored = m_logins[row];
            if (!records.at(row).protectedPassword.isEmpty() && stored.protectedPassword.isEmpty())
                stored.protectedPassword = records.at(row).protectedPassword;
            if (result.ok)
                stored.writtenPassword = records.at(row).writtenPassword;
        }
    }
    // Saving runs on every keystroke: a lasting failure is shown once, then
    // kept in the status bar until a save works again.
    const QString error = result.ok ? QString() : loginSaveErrorText(result);
    m_saveReporter.saveEnded(
        window(), error, {error, QStringLiteral("Logins not saved: ") + result.failure.text(), QStringLiteral("Logins saved")});
    if (m_keyring) {
        updateKeyNote();
        if (result.ok && result.waitingPasswords > 0)
            m_keyring->keyNeeded();
    }
    return result.ok;
}

int ForumsPane::waitingPasswords() const
{
    int waiting = 0;
    for (const StoredLogin &stored : m_logins)
        waiting += stored.protectedPassword.isEmpty() && !loginPassword(stored.login).isEmpty() ? 1 : 0;
    return waiting;
}

int ForumsPane::closedPasswords() const
{
    int closed = 0;
    for (const StoredLogin &stored : m_logins)
        closed += !stored.protectedPassword.isEmpty() && loginPassword(stored.login).isEmpty() ? 1 : 0;
    return closed;
}

void ForumsPane::updateKeyNote()
{
    using State = PasswordProtector::KeyringState;
    const bool waiting = waitingPasswords() > 0;
    const int closed = closedPasswords();
    switch (m_protector.keyringState()) {
    case State::Asking:
    case State::Empty:
        if (waiting)
            return showKeyNote(QStringLiteral("Waiting for the keyring: passwords are not saved yet."),
                               PasswordProtector::keyringAskingText());
        break;
    case State::Refused:
        if (waiting || closed > 0)
            return showKeyNote(m_protector.keyringSilent()
                                   ? QStringLiteral("Keyring not answering: passwords are not saved yet.")
                                   : QStringLiteral("Keyring locked: passwords are kept for this session only."),
                               m_protector.keyringRefusedText());
        break;
    case State::Absent:
        // Passwords that stay closed were reported at start-up.
        if (waiting)
            return showKeyNote(QStringLiteral("Keyring not running: passwords are not saved yet."),
                               PasswordProtector::keyringAwayText());
        break;
    case State::Open:
        break;
    }
    if (closed > 0 && m_protector.keyringState() != State::Absent
        && m_protector.keyringState() != State::Asking)
        return showKeyNote(QStringLiteral("Some saved passwords could not be opened."),
                           unopenedPasswordsText(closed, m_protector.keyProblem()));
    showKeyNote({}, {});
}

void ForumsPane::showKeyNote(const QString &shortText, const QString &text)
{
    if (m_keyNote == shortText && lblKeyNote->toolTip() == text)
        return;
    m_keyNote = shortText;
    lblKeyNote->setText(shortText);
    lblKeyNote->setToolTip(text);
    lblKeyNote->setVisible(!shortText.isEmpty());
    if (!text.isEmpty())
        showResult(text);
}

void ForumsPane::keyringChanged()
{
    using State = PasswordProtector::KeyringState;
    const State state = m_protector.keyringState();
    if (state == State::Asking || m_wiped)
        return;
    // Passwords the keyring's key opens are filled in; a field with a new
    // password typed meanwhile has no sealed field left to open.
    const int selected = selectedRow();
    for (int row = 0; row < m_logins.size(); ++row) {
        StoredLogin &stored = m_logins[row];
        if (stored.protectedPassword.isEmpty() || !loginPassword(stored.login).isEmpty())
            continue;
        const PasswordProtector::OpenedField opened = m_protector.open(stored.protectedPassword);
        if (opened.kind != PasswordProtector::FieldKind::Opened)
            continue;
        const QString userName = loginUserName(stored.login);
        wipe(stored.login);
        stored.login = makeLogin(userName, opened.password);
        if (row == selected) {
            m_fillingBoxes = true;
            txtPassword->setText(opened.password);
            m_fillingBoxes = false;
        }
    }
    // What waited is saved now, sealed; or the keyring is asked to keep a
    // new key first.
    if (waitingPasswords() > 0 && m_protector.canSealNow())
        saveLogins();
    else if (waitingPasswords() > 0 && state == State::Empty)
        m_keyring->keyNeeded();
    updateKeyNote();
}

void ForumsPane::showResult(const QString &text)
{
    Q_EMIT statusText(StatusPanel::Status, text);
}

void ForumsPane::showSelection(int row)
{
    Q_EMIT statusText(StatusPanel::Details, lstPosts2->item(row)->text());
    txtUsername->setEnabled(true);
    txtPassword->setEnabled(true);
}

void ForumsPane::showNoSelection()
{
    // With no forum selected the boxes have no login to show or edit.
    m_fillingBoxes = true;
    for (QLineEdit *box : {txtUsername, txtPassword}) {
        box->clear();
        box->setEnabled(false);
    }
    m_fillingBoxes = false;
}

void ForumsPane::selectForum(int row)
{
    if (m_changingList)
        return;
    if (row < 0 || row >= lstPosts2->count()) {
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
    const bool changed = txtUsername->text() != userName || txtPassword->text() != password;
    m_fillingBoxes = true;
    txtUsername->setText(userName);
    txtPassword->setText(password);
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
    stored.login = makeLogin(txtUsername->text(), txtPassword->text());
    m_loginSavePause.start();
}

void ForumsPane::cmdAdd2Click()
{
    const QString address = forumAddress(m_page ? m_page->locationUrl() : QString());
    QListWidget *list = lstPosts2;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == address)
            return; // already listed: nothing shown, nothing written
    }
    // A list the next start would refuse to read is never made: the forum
    // is not added, and the user is told why.
    QList<ForumLogin> grown = forums();
    grown.append(ForumLogin{address});
    const QString tooLarge = loginFileLimitProblem(grown, m_fileStyle);
    if (!tooLarge.isEmpty()) {
        showMessageBox(window(),
                       QStringLiteral("This forum was not added to your forums: with it, %1 would be too large (%2), "
                                      "and the next start would refuse to read it.\r\n\r\nYour forums are left "
                                      "as they are; remove some you no longer use to add new ones.")
                           .arg(QString::fromLatin1(DataFiles::forums), tooLarge));
        return;
    }
    m_changingList = true;
    list->addItem(address);
    m_logins.append({QStringLiteral("|"), QString(), QString(), QString(), QString()});
    const int row = list->count() - 1;
    // The new forum is selected: a filter must not hide it.
    forumsFilter->reveal(row);
    list->setCurrentRow(row);
    m_changingList = false;
    showSelection(row);

    m_fillingBoxes = true;
    txtUsername->clear();
    txtPassword->clear();
    m_fillingBoxes = false;
    m_logins[row].login = makeLogin(txtUsername->text(), txtPassword->text());
    saveLogins();
}

void ForumsPane::cmdDel2Click()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The stored login goes with the forum: never without asking.
    if (!askQuestion(this, QStringLiteral("Remove %1 and the user name and password kept for it?")
                               .arg(lstPosts2->item(row)->text())))
        return;
    m_changingList = true;
    delete lstPosts2->takeItem(row);
    if (row < m_logins.size()) {
        wipe(m_logins[row].login);
        m_logins.removeAt(row);
    }
    // Afterwards no forum is selected.
    lstPosts2->setCurrentRow(-1);
    lstPosts2->clearSelection();
    m_changingList = false;
    showNoSelection();
    saveLogins();
}
