#include "app/RunningCopy.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

namespace {

const QByteArray request("come forward\n");
const QByteArray answer("coming\n");
// A request longer than this is not ours.
constexpr qint64 maxRequest = 64;

} // namespace

RunningCopy::RunningCopy(const QString &dataFolder, QObject *parent)
    : QObject(parent)
    , m_path(socketPath(dataFolder))
{
}

RunningCopy::~RunningCopy()
{
    if (m_server)
        m_server->close();
}

QString RunningCopy::socketPath(const QString &dataFolder)
{
    // Qt makes the runtime folder (or checks it is) private to the user.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString folder = QFileInfo(dataFolder).absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return runtime + QStringLiteral("/quorvant-") + QString::fromLatin1(hash);
}

bool RunningCopy::listen()
{
    if (m_server)
        return m_server->isListening();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Only the holder of the data folder's lock gets here: a socket already
    // there was left by a copy that is gone.
    QLocalServer::removeServer(m_path);
    if (!m_server->listen(m_path))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > maxRequest)
                        socket->abort();
                    return;
                }
                const QByteArray line = socket->readLine(maxRequest);
                if (line != request) {
                    socket->abort();
                    return;
                }
                socket->write(answer);
                socket->flush();
                socket->disconnectFromServer();
                Q_EMIT comeForwardRequested();
            });
        }
    });
    return true;
}

bool RunningCopy::askToComeForward(const QString &dataFolder, int timeoutMs)
{
    // The running copy may be starting: it takes the lock a moment before
    // it listens. Asked again until the time is up.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath(dataFolder));
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        socket.abort();
        if (deadline.remainingTime() < 100)
            return false;
        QThread::msleep(100);
    }
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray got;
    while (!got.contains('\n') && got.size() < maxRequest) {
        if (!socket.waitForReadyRead(timeoutMs))
            break;
        got += socket.readAll();
    }
    return got == answer;
}
