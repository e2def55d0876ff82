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
    bool skinEnabled = false;
    // Set when the main window closed while the stand-alone browser was open:
    // closing that browser then ends the program.
    bool endOnWebsiteClose = false;
};

ProcessState &processState();

// Re-reads the product identity and switches skinning on; cheap and
// idempotent, called by every window that shows the identity.
const ProductIdentity &loadProductIdentity();
