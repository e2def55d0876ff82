/*
 * Mirrors the browser profile's cookies into an in-memory jar, built on the first call and shared
 * by later ones; the application object owns it, so it must exist before that call.
 */
#include "kit/browser/BrowserCookies.h"

#include "kit/browser/BrowserProfile.h"

#include <QCoreApplication>
#include <QNetworkCookieJar>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

QNetworkCookieJar *browserCookies()
{
    static QNetworkCookieJar *jar = [] {
        auto *cookies = new QNetworkCookieJar(qApp);
        QWebEngineCookieStore *store = browserProfile()->cookieStore();
        // Connected before loadAllCookies runs, so that no cookie it reports is missed.
        QObject::connect(store, &QWebEngineCookieStore::cookieAdded, cookies,
                         [cookies](const QNetworkCookie &cookie) { cookies->insertCookie(cookie); });
        QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, cookies,
                         [cookies](const QNetworkCookie &cookie) { cookies->deleteCookie(cookie); });
        // Cookies kept from earlier sessions arrive through cookieAdded too.
        store->loadAllCookies();
        return cookies;
    }();
    return jar;
}
