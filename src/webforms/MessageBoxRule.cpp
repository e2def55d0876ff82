#include "webforms/MessageBoxRule.h"

#include <QJsonArray>

namespace {

template <std::size_t N>
QJsonArray nameArray(const std::array<QLatin1StringView, N> &names)
{
    QJsonArray array;
    for (QLatin1StringView name : names)
        array.append(name);
    return array;
}

} // namespace

QJsonObject MessageBoxRule::asJson()
{
    QJsonArray rawText = nameArray(rawTextTags);
    rawText.append(plaintextTag);
    return {
        {QLatin1StringView("controls"), nameArray(controlTags)},
        {QLatin1StringView("rawText"), rawText},
        {QLatin1StringView("nonText"), nameArray(nonTextInputTypes)},
        {QLatin1StringView("mentioned"), mentionedWord},
    };
}
