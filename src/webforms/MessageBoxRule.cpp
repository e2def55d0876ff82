#include "webforms/MessageBoxRule.h"

#include <QStringList>

namespace {

// The names as a script's array literal: they are plain lower-case names,
// quoted as they are.
template <std::size_t N>
QString arrayLiteral(const std::array<QLatin1StringView, N> &names, QLatin1StringView extra = {})
{
    QStringList quoted;
    for (QLatin1StringView name : names)
        quoted << QLatin1Char('\'') + name + QLatin1Char('\'');
    if (!extra.isEmpty())
        quoted << QLatin1Char('\'') + extra + QLatin1Char('\'');
    return QLatin1Char('[') + quoted.join(QLatin1StringView(", ")) + QLatin1Char(']');
}

} // namespace

QString MessageBoxRule::scriptDeclarations()
{
    return QLatin1StringView("    var controls = ") + arrayLiteral(controlTags)
        + QLatin1StringView(";\n    var rawText = ") + arrayLiteral(rawTextTags, plaintextTag)
        + QLatin1StringView(";\n    var nonText = ") + arrayLiteral(nonTextInputTypes)
        + QLatin1StringView(";\n    var mentioned = '") + mentionedWord + QLatin1StringView("';\n");
}
