#pragma once

#include <QList>
#include <QStringView>

// Where the words to check are in a line of the composer: letters, with
// apostrophes inside a word ("don't"). Never a word: anything in a web or
// e-mail address (a run of non-blanks holding "://", "@" or starting with
// "www."), markup the user typed ("[b]", "[url=...]", "<i>", "<a href=...>")
// and runs holding digits or underscores ("2nd", "10am", "foo_bar").
struct WordSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const WordSpan &, const WordSpan &) = default;
};

QList<WordSpan> checkableWords(QStringView line);

// The word of spans that holds position (or ends right at it); -1 for none.
qsizetype spanAt(const QList<WordSpan> &spans, qsizetype position);
