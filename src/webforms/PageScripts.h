#pragma once

#include <QJsonObject>
#include <QString>

// The scripts the program runs in pages, kept as files of their own
// (page-scripts/<name>.js, built in as resources). A line "// @include
// <part>" in one stands for the text of page-scripts/<part>.js, a part that
// several scripts share (the prelude, the focused element, ...); parts hold
// no such lines themselves. The text of one with its parts, read once;
// empty for a name that is not there.
QString pageScript(const char *name);

// The script that calls page script `name`, a function, with the values as
// its argument (one JSON object) and, when there is one, with `function`
// (the text of a script function) after them. The values go in as data: no
// value can change what the script does.
QString pageScriptCall(const char *name, const QJsonObject &values, const QString &function = {});
