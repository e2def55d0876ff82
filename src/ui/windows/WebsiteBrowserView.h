#pragma once

#include <QWebEngineView>

// The stand-alone browser's view: pages that ask for a new window (pop-ups,
// target="_blank" links) get none.
class WebsiteBrowserView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit WebsiteBrowserView(QWidget *parent = nullptr);

    int refusedWindows() const { return m_refusedWindows; }

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;

private:
    int m_refusedWindows = 0;
};
