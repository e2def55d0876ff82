#pragma once

#include "formatting/LinkConversion.h"

#include <QList>
#include <QString>
#include <QStringView>

// The converted message as HTML for a rich-text editor, so that the reader of
// the post sees what Preview shows: every line of the text a line (empty ones
// too, apart from the trailing line breaks every outgoing text ends with),
// every run of spaces as wide as typed, every character as itself (a "<" or
// "&" the user wrote is text, not markup), and every link the conversion wrote
// (<a href=...>text</a>, in any template) a working link with its text.
//
// links: where the conversion wrote its links (convertLinks). Only an <a>
// element inside one of them becomes a link, and only with an http, https or
// mailto target; a link the user typed into the message, and anything else,
// stays text.
QString messageAsEditorHtml(QStringView convertedText, const QList<LinkSpan> &links);
