#pragma once

#include <QString>
#include <QStringView>

// The converted message as HTML for a rich-text editor, so that the reader of
// the post sees what Preview shows: every line of the text a line (empty ones
// too, apart from the trailing line breaks every outgoing text ends with),
// every run of spaces as wide as typed, every character as itself (a "<" or
// "&" the user wrote is text, not markup), and every link the conversion wrote
// (<a href=...>text</a>, in any template) a working link with its text. Only
// http, https and mailto targets become links; any other stays text.
QString messageAsEditorHtml(QStringView convertedText);
