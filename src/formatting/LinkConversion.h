#pragma once

#include "formatting/TemplateTable.h"

#include <QString>

// Which web addresses are linked: those written with "http://" only, or also
// those written with "https://" (the prefix in any letter case either way).
enum class LinkSchemes { Http, HttpAndHttps };

// Rewrites every web address starting with "http://" (any letter case), then
// every e-mail address of the result, as a link made of the given parts:
//   web:    linkOpen01 U linkOpen02 U linkClose01
//   e-mail: linkOpen01 mailCall01 A linkOpen02 A linkClose01
// An address runs up to and including the first CR, LF, "?", ",", "!" or
// space (a CR or LF taken in this way is dropped from it); a period that is
// the very last character of the text stays outside. An e-mail address starts
// after the nearest space, CR or LF before its "@", but never before the end
// of the previous link. The e-mail addresses are looked for in the text the
// web addresses were already converted in, markup included. Nothing else in
// the text changes. With LinkSchemes::HttpAndHttps an address starting with
// "https://" is converted the same way (its scan for the end starts on its
// second slash too). Runs in time linear in the text's length.
QString convertLinks(const QString &text, const QString &linkOpen01, const QString &linkOpen02,
                     const QString &linkClose01, const QString &mailCall01,
                     LinkSchemes schemes = LinkSchemes::Http);

// Converts text with the first template (in slot order) whose name equals
// selectorText exactly; returns text unchanged when no name does (as for the
// selector's "text" and for an empty selector text).
QString convertMessage(const QString &text, const QString &selectorText,
                       const TemplateTable &table = templateTable(), LinkSchemes schemes = LinkSchemes::Http);

// "Also link https:// addresses" of the template editor, kept in section
// "data" under "linkHttps": "1" when ticked; cleared when missing (the
// default) or anything else.
LinkSchemes linkSchemesSetting();
void saveLinkSchemesSetting(LinkSchemes schemes);

// What preview, copy, auto-insert and pasting convert: the body (CR LF line
// breaks) followed by two line breaks.
QString outgoingText(const QString &body);
