#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Finding the message box of a forum's posting page without knowing the forum
// software. The body's HTML is broken into lines at every form tag and every
// form-control tag, kept in the work file htmltemp.txt, and the lines are
// scanned for the first form that mentions "textarea". The position found is
// then used with document.forms and the form's element collection.
//
// A control's position has to agree with the form's element collection, so
// every tag the collection lists is counted (input, textarea, select, button,
// fieldset, object, output) except <input type="image">, which it leaves out.
// Tags are recognised only where the browser would see a tag: never inside
// comments, inside script/style and the other raw-text elements, inside
// attribute values or inside <template> (whose forms are not in
// document.forms). Otherwise a commented-out search form or an input written
// by document.write() would shift the count, and the message would land in
// the wrong control without any error.

enum class ScanPass {
    // First pass: the body's outerHTML; a closing form tag is matched as
    // "</form", so its ">" stays at the start of the following line.
    OuterHtml,
    // Second pass: the body's innerHTML; the closing tag is matched as
    // "</form>".
    InnerHtml,
};

// The HTML with every form start written as CR LF "<form" CR LF, every form
// end as CR LF "</form>" CR LF and every control start tag preceded by CR LF;
// the tag names written in lower case, everything else unchanged. Without the
// final CR LF that the work file adds.
QString normalizePageHtml(QStringView html, ScanPass pass);

// The lines of the work file: a line ends at CR or CR LF. A lone LF stays
// inside its line (the page's own line breaks are LF, so a line is always a
// stretch of the page between two of the breaks added above). No trailing
// empty line for a final line end.
QList<QStringView> splitWorkFileLines(QStringView text);

// A message line mentions "textarea" (anywhere in the line, in any letter
// case: also in an attribute value or in text) and starts with a control that
// can hold a message: a text area, an input that takes free text, or an input
// whose own tag mentions "textarea". A hidden token, a button or a line
// without a control is passed over even when the markup after it mentions a
// text area.

// Zero-based position, among the forms, of the first form that has a message
// line before its closing tag; -1 when none has.
int scanMessageForm(const QList<QStringView> &lines);

// Zero-based position, within form formIndex, of the control on its first
// message line: the number of control lines of that form up to and including
// that line, minus one. -1 when nothing is found. Every form start counts
// towards finding form formIndex, one inside another included.
int scanMessageElement(const QList<QStringView> &lines, int formIndex);

// One pass of the scan: writes the normalised text to htmltemp.txt in
// the data folder (followed by CR LF) and scans it. The scan reads the text
// it has just written from memory, not back from the file: the lines are the
// same. -1 when no form is found, and when the work file cannot be written.
// workText, when given, receives the text written, for
// findMessageElementIn. The caller runs the second pass only when the first
// found nothing.
int findMessageFormInPass(QStringView html, ScanPass pass, QString *workText = nullptr);

// The element of form formIndex in the text findMessageFormInPass wrote.
int findMessageElementIn(QStringView workText, int formIndex);
