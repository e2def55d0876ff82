#pragma once

#include <QByteArray>

class QTextDocument;

// Reads the rich text the help viewer needs into a QTextDocument: groups,
// paragraphs, line breaks, tabs, bold, italic, underline, font sizes, the
// colour table with text and highlight colours, paragraph alignment, indents
// and spacing, \'hh characters (Windows-1252) and \uN characters with their
// \ucN fallback count. Destinations it does not know (font table, style
// sheet, pictures, document information, any \* group) are skipped.
//
// It never fails: a damaged file (unbalanced braces, cut short, absurd
// numbers, groups nested beyond reason) gives what could be read. Its cost
// is linear in the input.
class RtfReader
{
public:
    // Replaces the document's content. Returns true when the input was
    // well-formed: it started a group with \rtf, every group was closed and
    // nothing was cut short.
    static bool read(const QByteArray &rtf, QTextDocument *document);

    // Groups nested deeper than this share the state of the deepest one.
    static constexpr int maxGroupDepth = 100;
    // Font sizes (\fsN, in half-points) are kept within this range.
    static constexpr int minFontHalfPoints = 2;
    static constexpr int maxFontHalfPoints = 1000;
};
