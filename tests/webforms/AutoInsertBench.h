#pragma once

#include "kit/widgets/MessageBox.h"
#include "webforms/AutoInsert.h"

#include <QSignalSpy>
#include <QString>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>

// The main window's side of auto-insert, for the browser tests: a shown
// browser, the command handing over `outgoing`, "Watch This Post" recording
// the page shown into `watched`, message boxes captured into `boxes`, and the
// posted-message check run on every completed download as the browser pane
// does. The three are the test's own, so its rows can set and read them.
class AutoInsertBench
{
public:
    AutoInsertBench(const QString &outgoing, QList<QUrl> &watched, QList<MessageBoxRequest> &boxes)
        : window(new QWidget)
        , view(new QWebEngineView(window))
    {
        view->resize(900, 700);
        window->resize(900, 700);
        window->show();
        setMessageBoxHandler([&boxes](const MessageBoxRequest &request) { boxes.append(request); });
        QWebEngineView *shown = view;
        autoInsert = new AutoInsert(view, window, window);
        QObject::connect(autoInsert, &AutoInsert::postedMessageSeen, window,
                         [&watched, shown] { watched.append(shown->url()); });
        QObject::connect(view, &QWebEngineView::loadFinished, autoInsert, &AutoInsert::checkPostedMessage);
        m_outgoing = &outgoing;
    }

    ~AutoInsertBench()
    {
        setMessageBoxHandler({});
        delete window;
    }

    AutoInsertBench(const AutoInsertBench &) = delete;
    AutoInsertBench &operator=(const AutoInsertBench &) = delete;

    bool load(const QUrl &url, int timeoutMs = 30000)
    {
        QSignalSpy finished(view, &QWebEngineView::loadFinished);
        view->load(url);
        return finished.wait(timeoutMs) && finished.constFirst().constFirst().toBool();
    }

    // 1 inserted, 0 not (a message box said why), -1 no answer.
    int runAutoInsert(int timeoutMs = 20000)
    {
        QSignalSpy finished(autoInsert, &AutoInsert::autoInsertFinished);
        autoInsert->insert(*m_outgoing, typed, links);
        if (!finished.wait(timeoutMs))
            return -1;
        return finished.constFirst().constFirst().toBool() ? 1 : 0;
    }

    QWidget *window;
    QWebEngineView *view;
    // The message as typed and where the conversion wrote its links, handed
    // over with the converted text.
    QString typed;
    QList<LinkSpan> links;
    AutoInsert *autoInsert = nullptr;

private:
    const QString *m_outgoing = nullptr;
};
