#pragma once

#include <QString>

// Who the program is: shown in captions and the about box, and the start page
// of both browsers. Filled from the build's product information.
struct ProductIdentity {
    QString productName;
    QString companyName;
    QString webAddress; // bare host name, no scheme
    // The version numbers as the build writes them ("2" and "02").
    QString versionMajor;
    QString versionMinor;

    QString versionText() const; // major "." minor
    // The web address as something a browser can open.
    QString webAddressUrl() const;
};

// Process-wide state set up at start-up.
struct ProcessState {
    ProductIdentity identity;
    // Whether windows wear the skin: the program switches it on, tests of a
    // single window choose.
    bool skinEnabled = false;
};

ProcessState &processState();

// Re-reads the product identity; cheap and idempotent, called by every window
// that shows the identity.
const ProductIdentity &loadProductIdentity();
