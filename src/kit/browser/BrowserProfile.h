#pragma once

class QWebEngineProfile;

// The program's browsers share one named, persistent profile: cookies, cache
// and local storage live under the per-user data folders, so a forum login
// survives a restart (Qt's default profile keeps nothing).
QWebEngineProfile *browserProfile();
