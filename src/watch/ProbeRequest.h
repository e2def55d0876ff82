#pragma once

#include <QByteArray>
#include <QString>

// Where a watched page is fetched from: the host the socket connects to and
// the rest of the address (path, query and fragment, unchanged).
struct ProbeAddress {
    QString host;
    QString path;
};

// "http://" is removed only when written exactly so; an address without "/"
// gets one. A port written after the host stays part of the host (the probe
// always uses its own port), so such an address cannot be resolved.
ProbeAddress splitProbeAddress(const QString &address);

// The GET request sent for a page: the request line and the head lines
// "Host: ", "Connection: close" and "Accept: */*", nothing else.
// Control characters and spaces, which a real address never holds, are
// percent-encoded so that no address can add lines to the request.
QByteArray probeRequestText(const ProbeAddress &target);

// The texts of the probe's two message boxes (titled "Error"): a request that
// could not be started, and a socket error once it was under way.
QString probeStartFailureText(int errorNumber, const QString &description);
QString probeSocketErrorText(int errorNumber, const QString &description);
