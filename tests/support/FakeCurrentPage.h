#pragma once

#include "kit/widgets/CurrentPage.h"

#include <QStringList>

// The current page for pane tests: its address is what the test sets, and
// every navigation is recorded instead of made.
class FakeCurrentPage : public CurrentPage
{
public:
    QString locationUrl() const override { return location; }
    void navigate(const QString &address) override { navigated.append(address); }

    QString location;
    QStringList navigated;
};
