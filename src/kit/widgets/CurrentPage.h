#pragma once

#include <QString>

// The page shown in the main browser, as the panes see it: where it is, and
// going somewhere else. The browser pane is the real one; tests give their
// own.
class CurrentPage
{
public:
    virtual ~CurrentPage() = default;

    // The address as sent in a request (encoded); empty before any page.
    virtual QString locationUrl() const = 0;
    // Opens an address as typed by the user.
    virtual void navigate(const QString &address) = 0;

protected:
    CurrentPage() = default;
    CurrentPage(const CurrentPage &) = default;
    CurrentPage &operator=(const CurrentPage &) = default;
};
