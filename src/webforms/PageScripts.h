#pragma once

#include <QString>

// The scripts the program runs in pages, kept as files of their own
// (page-scripts/<name>.js, built in as resources). The text of one, read
// once; empty for a name that is not there.
QString pageScript(const char *name);

// The walk that finds the message box from the document as the scan of the
// written-out page finds it, with the message box rule handed over as its
// lists: script statements after the prelude that leave in `found`
// [formIndex, elementIndex], [-1, -1] for none, 'unsure' or null (no body).
QString messageBoxWalk();
