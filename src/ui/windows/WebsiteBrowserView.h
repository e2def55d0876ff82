#pragma once

#include <QWebEngineView>

// The stand-alone browser's view: a page that asks for a new window (a
// pop-up, a target="_blank" link) gets one of its own.
class WebsiteBrowserView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit WebsiteBrowserView(QWidget *parent = nullptr);
};
