#pragma once

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/FileIo.h"
#include "webforms/PageScan.h"

// The scan as it was once run through the work file: each pass written to
// htmltemp.txt, the element then found in what the file holds. The program
// scans the text it has just written; these read the file back, so that a
// test can tell that the file holds what the scan saw.

// The two texts the scan reads: the body's outerHTML and its innerHTML.
struct BodyHtml {
    QString outerHtml;
    QString innerHtml;
};

// Both passes: the outerHTML, and the innerHTML when the first found no form.
// The work file keeps the last pass's lines. -1 when neither pass finds a
// form, and when the work file cannot be written.
inline int findMessageForm(const BodyHtml &body)
{
    const int formIndex = findMessageFormInPass(body.outerHtml, ScanPass::OuterHtml);
    if (formIndex >= 0)
        return formIndex;
    return findMessageFormInPass(body.innerHtml, ScanPass::InnerHtml);
}

// Scans the lines left in htmltemp.txt; -1 when nothing is found or the file
// cannot be read.
inline int findMessageElement(int formIndex)
{
    const DataFileRead<QByteArray> file = readRegularFile(dataFilePath(QString::fromLatin1(DataFiles::htmlTemp)));
    if (!file.ok)
        return -1;
    const QString text = QString::fromUtf8(file.contents);
    return scanMessageElement(splitWorkFileLines(text), formIndex);
}
