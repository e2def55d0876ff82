#pragma once

// Generated forum pages for the auto-insert benchmarks.

#include <QByteArray>
#include <QString> // the string builder's operator+

namespace ForumPage {

// In the last form, the text area is control 4 of the form's elements
// (hidden input, subject, select, button; the image input is not listed).
inline constexpr int messageControl = 4;

// One thread of a forum: posts with text, a comment, a script and a small
// form (quick reply, rating or search), so the scan meets every kind of
// line it has to handle. The last form holds the text area (when withTextarea).
inline QByteArray generatePage(qsizetype pageSize, int formCount, bool withTextarea)
{
    QByteArray body;
    body.reserve(pageSize + 64 * 1024);
    const QByteArray filler =
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore "
        "et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris. ";
    const qsizetype perForm = pageSize / formCount;
    for (int f = 0; f < formCount; ++f) {
        const qsizetype start = body.size();
        body += "<div class=\"post\"><table><tr><td class=\"author\">member" + QByteArray::number(f)
            + "</td><td class=\"text\">\n";
        body += "<!-- post " + QByteArray::number(f) + " <input name=\"hidden-in-comment\"> -->\n";
        body += "<script>var post" + QByteArray::number(f) + " = '<form><input type=\"button\">';</script>\n";
        const bool last = f == formCount - 1;
        body += "<form action=\"/forum/" + QByteArray::number(f) + "\" method=\"post\">\n";
        body += "<input type=\"hidden\" name=\"thread\" value=\"" + QByteArray::number(f) + "\">\n";
        body += "<input type=\"text\" name=\"subject\" size=\"40\"> <select name=\"icon\"><option>smile</option>"
                "<option>wink</option></select>\n";
        body += "<button type=\"button\" name=\"bold\">B</button> <input type=\"image\" src=\"go.gif\">\n";
        if (last && withTextarea)
            body += "<textarea name=\"message\" rows=\"10\" cols=\"60\"></textarea>\n";
        body += "<input type=\"submit\" value=\"Post\"></form>\n";
        while (body.size() - start < perForm - 200)
            body += "<p>" + filler + "<a href=\"/thread?id=" + QByteArray::number(f) + "\">more</a></p>\n";
        body += "</td></tr></table></div>\n";
    }
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Big thread</title></head><body>\n" + body
        + "</body></html>\n";
}

} // namespace ForumPage
