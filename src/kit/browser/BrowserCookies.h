#pragma once

class QNetworkCookieJar;

// The cookies of the program's browser profile, kept up to date as pages set
// and remove them, so that the page-size probe can send a thread's request
// with the login the user has in the program's browser. Held in memory only;
// nothing is ever written from it.
QNetworkCookieJar *browserCookies();
