#pragma once

// The stand-alone browser window's resize rules, in twips. Applied in order,
// each using the values set before it; every value that could go negative
// when the window is small is taken as its absolute value.
struct WebsiteLayoutInput {
    int windowWidth = 0;    // W
    int windowHeight = 0;   // H
    int statusBarHeight = 0;
    int text1Left = 540;
    int command3Width = 795;
    int browserLeft = 120;
    int browserTop = 1140;
};

struct WebsiteLayout {
    int panel1Width = 0;
    int panel2Width = 0;
    int frameHeight = 0; // frmBrowser
    int frameWidth = 0;
    int text1Width = 0;
    int command3Left = 0;
    int browserWidth = 0; // WebBrowser1
    int browserHeight = 0;

    bool operator==(const WebsiteLayout &) const = default;
};

WebsiteLayout websiteLayout(const WebsiteLayoutInput &in);
