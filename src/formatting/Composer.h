#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The composer's rules, apart from the window that shows them.

// Line breaks. The body leaves the program and is stored with CR LF line
// breaks (conversion, the clipboard, the messages file and the settings all
// see CR LF); a text box and a page's text field hold LF. Either way a lone
// CR and a lone LF count as a line break too, so "\n\r" is two of them.
// Nothing but the line breaks changes.
QString editorLineBreaks(QStringView text);
QString crLfLineBreaks(QStringView text);

// The body a composer shows when nothing was kept from the last run, with
// CR LF line breaks.
QString firstUseMessageText();

// The subject shown when "lastSubject" was never written: none, the box
// shows subjectPlaceholder() as a hint.
QString firstUseSubject();
// The hint an empty subject box shows.
QString subjectPlaceholder();

// The body to show for the kept "lastMessage": an empty or a one-space text
// (which is what an emptied body was once kept as) brings the first-use text
// back; anything else is shown as it was kept.
QString restoredMessageBody(const QString &storedMessage);

// The selector position to show for the kept "lastConvert", given how many
// entries the selector has: -1 (a typed text was shown) and any position in
// the list are kept; a text that is not a whole number or a position outside
// the list (the templates may have been cleared since) falls back to 0, the
// "text" entry.
int restoredSelectorIndex(const QString &storedConvert, int entryCount);

// The position kept as "lastConvert" for what the selector shows: its current
// position (-1 for none) while it shows that entry's text, -1 once the user
// typed a text of their own (even one that matches another entry).
int selectorListIndex(int currentIndex, const QString &currentEntryText, const QString &shownText);

// The length of a text as a forum counts it: in characters, a character
// outside the Basic Multilingual Plane (an emoji) being one, each CR and LF
// one.
qsizetype characterCount(QStringView text);

// The quiet line under the message box: the outgoing text's length as it
// leaves the program (converted, with CR LF line breaks) and the subject's.
QString lengthInViewText(qsizetype messageCharacters, qsizetype subjectCharacters);
