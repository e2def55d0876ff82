#pragma once

#include <QJsonObject>
#include <QLatin1StringView>

#include <array>

// Which control is the message box, as both finders apply it: the scan of
// the written-out page (PageScan.h) and the walk of the document inside the
// page (PageDocument), which must find the same box. The page script is
// handed these lists as data (asJson), so the rule is written once.
namespace MessageBoxRule {

// The tags of the controls a form's element collection lists.
inline constexpr std::array<QLatin1StringView, 7> controlTags = {
    QLatin1StringView("input"),  QLatin1StringView("textarea"), QLatin1StringView("select"),
    QLatin1StringView("button"), QLatin1StringView("fieldset"), QLatin1StringView("object"),
    QLatin1StringView("output"),
};

// Elements whose content the browser writes out unescaped: a "<" in there is
// not a tag. (A "plaintext" element is one too, and runs to the end.)
inline constexpr std::array<QLatin1StringView, 7> rawTextTags = {
    QLatin1StringView("script"),  QLatin1StringView("style"),    QLatin1StringView("xmp"),
    QLatin1StringView("iframe"),  QLatin1StringView("noembed"),  QLatin1StringView("noframes"),
    QLatin1StringView("noscript"),
};
inline constexpr QLatin1StringView plaintextTag("plaintext");

// Input types whose value is not free text: a message written there is lost
// (a hidden token, a button's caption) or refused.
inline constexpr std::array<QLatin1StringView, 16> nonTextInputTypes = {
    QLatin1StringView("hidden"), QLatin1StringView("checkbox"),       QLatin1StringView("radio"),
    QLatin1StringView("submit"), QLatin1StringView("reset"),          QLatin1StringView("button"),
    QLatin1StringView("image"),  QLatin1StringView("file"),           QLatin1StringView("color"),
    QLatin1StringView("date"),   QLatin1StringView("datetime-local"), QLatin1StringView("month"),
    QLatin1StringView("week"),   QLatin1StringView("time"),           QLatin1StringView("number"),
    QLatin1StringView("range"),
};

// What a message line mentions, in any letter case.
inline constexpr QLatin1StringView mentionedWord("textarea");

// The lists as the page script takes them: controls, rawText (with
// "plaintext"), nonText and mentioned.
QJsonObject asJson();

} // namespace MessageBoxRule
