#pragma once

#include "formatting/TemplateTable.h"

#include <QList>
#include <QString>

// Which web addresses are linked: those written with "http://" only, or also
// those written with "https://" (the prefix in any letter case either way).
enum class LinkSchemes { Http, HttpAndHttps };

// How one dialect writes its two kinds of link: a web address U as
// webOpen U' webMiddle U webClose, an e-mail address A as
// mailOpen A mailMiddle A mailClose. U' is U with the characters that could
// end the link target early written percent-encoded; the second copy is the
// address as typed.
struct LinkForms {
    QString webOpen;
    QString webMiddle;
    QString webClose;
    QString mailOpen;
    QString mailMiddle;
    QString mailClose;
};

// The forms a template writes. A template whose own e-mail form is empty
// (all three parts) writes an e-mail address as it always has:
// LinkOpen01 MailCall01 A LinkOpen02 A LinkClose01.
LinkForms linkFormsOf(const Template &entry);
LinkForms linkFormsOf(const QString &linkOpen01, const QString &linkOpen02, const QString &linkClose01,
                      const QString &mailCall01);

// Where the conversion wrote one link in its result: from the first
// character of the link's opening part to the last of its closing part.
struct LinkSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const LinkSpan &, const LinkSpan &) = default;
};

// Rewrites every web address starting with "http://" (any letter case; also
// "https://" with LinkSchemes::HttpAndHttps) and every e-mail address of text
// as a link. Everything else, the characters around each address included,
// passes through as typed: taking the added markup away gives text back.
//
// A web address starts at its scheme, unless a letter or digit comes right
// before it, it follows href= or src= (with or without a quote), or it lies in
// markup the user wrote: a [url], [email], [img] or [link] tag up to its
// closing tag, an HTML tag, or an <a> element up to its </a>. It runs up to
// the first white space or "<"; then trailing punctuation that ends a
// sentence or a clause goes back to the text (. , : ; ! ? * _ ~ > and
// quotes, their full-width forms, and a closing ")", "]" or "}" the address
// holds more of than of its opening bracket). Queries and fragments belong to
// the address.
//
// An e-mail address is a local part of letters, digits and . _ % + -
// (leading periods left out), an "@" and a domain of letters, digits, "-"
// and "." that holds a dot (trailing periods and hyphens left out). Nothing
// inside a web address or the user's markup is taken for one.
//
// Runs in time linear in the text's length.
//
// links, when given, receives the place of every link written, in order:
// what a rich-text editor may show as a link (the user's own markup never).
QString convertLinks(const QString &text, const LinkForms &forms, LinkSchemes schemes = LinkSchemes::Http,
                     QList<LinkSpan> *links = nullptr);

// The same with a template's four link parts and its e-mail written in the
// form of those parts.
QString convertLinks(const QString &text, const QString &linkOpen01, const QString &linkOpen02,
                     const QString &linkClose01, const QString &mailCall01,
                     LinkSchemes schemes = LinkSchemes::Http);

// Converts text with the first template (in slot order) whose name equals
// selectorText exactly; returns text unchanged when no name does (as for the
// selector's "text" and for an empty selector text). links as for
// convertLinks.
QString convertMessage(const QString &text, const QString &selectorText,
                       const TemplateTable &table = templateTable(), LinkSchemes schemes = LinkSchemes::Http,
                       QList<LinkSpan> *links = nullptr);

// "Also link https:// addresses" of the template editor, kept in section
// "data" under "linkHttps": "1" ticked, anything else cleared; ticked while
// the settings hold no value for it yet.
LinkSchemes linkSchemesSetting();
void saveLinkSchemesSetting(LinkSchemes schemes);

// What preview, copy, auto-insert and pasting convert: the body (CR LF line
// breaks) followed by two line breaks.
QString outgoingText(const QString &body);
