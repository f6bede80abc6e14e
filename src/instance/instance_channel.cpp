/*
 * Keeps one running instance per user and lets later starts hand it a command. The server claims
 * either a name on the session bus or a lock file with a local socket beside it; a client picks
 * the same channel from the same InstancePlace. Every request is a command with string arguments,
 * and the stored handler answers each with a status and a text. On the socket, each connection
 * carries a QDataStream of command and argument list, answered by a qint32 status and a text.
 * Start must run before any request can be served, and the destructor gives up the bus name,
 * socket and lock.
 */
#include "instance/instance_channel.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tallowin {
namespace {

// Error name of failure replies; SendOnBus uses it to tell a handler's failure (status 1) apart
// from a bus that could not deliver the call.
constexpr char kFailedError[] = "com.brannickmedia.Tallowin.Error.Failed";

// Both conversions treat std::string as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The bus method of each command.
struct BusMethod {
  const char* command;
  const char* method;
};
// The method strings must equal the slot names of InstanceBusObject; a command missing from this
// table cannot be sent over the bus.
constexpr BusMethod kBusMethods[] = {
    {instance_command::kToggle, "Toggle"}, {instance_command::kOn, "On"},     {instance_command::kOff, "Off"},
    {instance_command::kStatus, "Status"}, {instance_command::kShow, "Show"}, {instance_command::kLoad, "Load"},
    {instance_command::kQuit, "Quit"},     {instance_command::kOpen, "Open"},
};

const char* MethodOf(const std::string& command) {
  for (const BusMethod& m : kBusMethods) {
    if (command == m.command) return m.method;
  }
  return nullptr;
}

// The runtime folder is used only when the variable names an existing directory.
std::string RuntimeFolder(const std::string& fallbackFolder) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return S(runtime);
  return fallbackFolder;
}

// An empty folder stays empty, so the lock and socket names become relative to the working
// directory.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

// Named connections are shared process-wide by name. The role and thread in the name keep a server
// and a client in the same process apart, so one's disconnectFromBus does not close the other.
QString BusConnectionName(const char* role) {
  return QStringLiteral("tallowin-instance-%1-%2").arg(QLatin1String(role)).arg(reinterpret_cast<quintptr>(QThread::currentThread()));
}

// The reply of a request read from `socket`, or nothing while it is incomplete.
std::optional<InstanceRequest> ReadRequest(QLocalSocket& socket) {
  QDataStream in(&socket);
  in.startTransaction();
  QString command;
  QStringList arguments;
  in >> command >> arguments;
  // When only part of the request has arrived, the transaction rolls back and the next readyRead
  // reads it again from the start.
  if (!in.commitTransaction()) return std::nullopt;
  InstanceRequest request{S(command), {}};
  for (const QString& a : arguments) request.arguments.push_back(S(a));
  return request;
}

}  // namespace

// The object on the bus. Its slots run on the thread of the server (the
// window's thread), where the handler may touch the faces.
class InstanceBusObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.brannickmedia.Tallowin")

 public:
  explicit InstanceBusObject(InstanceHandler handler) : handler_(std::move(handler)) {}

 public Q_SLOTS:
  Q_SCRIPTABLE QString Toggle() { return Answer({instance_command::kToggle, {}}); }
  Q_SCRIPTABLE QString On() { return Answer({instance_command::kOn, {}}); }
  Q_SCRIPTABLE QString Off() { return Answer({instance_command::kOff, {}}); }
  Q_SCRIPTABLE QString Status() { return Answer({instance_command::kStatus, {}}); }
  Q_SCRIPTABLE QString Show() { return Answer({instance_command::kShow, {}}); }
  Q_SCRIPTABLE QString Load(const QString& file) { return Answer({instance_command::kLoad, {S(file)}}); }
  Q_SCRIPTABLE QString Quit() { return Answer({instance_command::kQuit, {}}); }
  // The folder travels as the first argument and the others follow, the same layout SendOnBus
  // builds and the socket path carries.
  Q_SCRIPTABLE QString Open(const QString& folder, const QStringList& arguments) {
    InstanceRequest request{instance_command::kOpen, {S(folder)}};
    for (const QString& a : arguments) request.arguments.push_back(S(a));
    return Answer(request);
  }

 private:
  QString Answer(const InstanceRequest& request) {
    const InstanceReply reply = handler_(request);
    // With an error reply sent, the bus caller receives the error and its message instead of the
    // returned text; the returned text serves calls not made over the bus.
    if (reply.status != 0 && calledFromDBus()) sendErrorReply(QLatin1String(kFailedError), Q(reply.text));
    return Q(reply.text);
  }

  InstanceHandler handler_;
};

InstancePlace FindInstancePlace(const std::string& fallbackFolder) {
  InstancePlace place;
  // Lock and socket sit in the runtime folder when there is one; otherwise they sit in the
  // caller's fallback folder.
  const std::string folder = WithSlash(RuntimeFolder(fallbackFolder));
  place.lockPath = folder + "tallowin.lock";
  place.socketPath = folder + "tallowin.socket";
  QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  if (address.isEmpty()) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString bus = runtime + QStringLiteral("/bus");
    // Without an address in the environment, the runtime folder's "bus" socket is used if it
    // exists; sessionBus is true whenever either source gave an address.
    if (!runtime.isEmpty() && QFileInfo(bus).exists()) address = QStringLiteral("unix:path=") + bus;
  }
  place.busAddress = S(address);
  place.sessionBus = !address.isEmpty();
  return place;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {}

InstanceServer::~InstanceServer() {
  if (busObject_) {
    QDBusConnection connection(busConnectionName_);
    connection.unregisterObject(QLatin1String(kInstanceObjectPath));
    connection.unregisterService(QLatin1String(kInstanceBusName));
    QDBusConnection::disconnectFromBus(busConnectionName_);
  }
  if (socketServer_) {
    socketServer_->close();
    delete socketServer_;
  }
  // flock locks go with the descriptor, so closing it lets the next start claim the instance.
  if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
}

InstanceServer::Claim InstanceServer::Start(const InstancePlace& place, InstanceHandler handler, std::string* error) {
  // The handler is stored before anything is claimed, so a request that arrives at once finds it.
  handler_ = std::move(handler);
  return place.sessionBus ? StartOnBus(place, error) : StartOnSocket(place, error);
}

InstanceServer::Claim InstanceServer::StartOnBus(const InstancePlace& place, std::string* error) {
  busConnectionName_ = BusConnectionName("server");
  QDBusConnection connection = QDBusConnection::connectToBus(Q(place.busAddress), busConnectionName_);
  if (!connection.isConnected()) {
    // An address that leads nowhere (a bus that ended) is no bus.
    QDBusConnection::disconnectFromBus(busConnectionName_);
    return StartOnSocket(place, error);
  }
  // The lambda goes through this, so the object uses whatever handler_ holds and must not outlive
  // the server, which owns it.
  busObject_ = std::make_unique<InstanceBusObject>([this](const InstanceRequest& r) { return handler_(r); });
  // The object is there before the name: a second start that finds the name
  // can call at once.
  if (!connection.registerObject(QLatin1String(kInstanceObjectPath), QLatin1String(kInstanceInterface),
                                 busObject_.get(), QDBusConnection::ExportScriptableSlots)) {
    if (error) *error = "cannot register the object on the session bus";
    busObject_.reset();
    return Claim::kFailed;
  }
  // Without queueing or replacement the call returns at once; a name already owned stays with its
  // owner and the reply says so.
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = connection.interface()->registerService(
      QLatin1String(kInstanceBusName), QDBusConnectionInterface::DontQueueService,
      QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid()) {
    if (error) *error = "cannot claim the name on the session bus: " + S(reply.error().message());
    connection.unregisterObject(QLatin1String(kInstanceObjectPath));
    busObject_.reset();
    return Claim::kFailed;
  }
  // Any answer other than ServiceRegistered means another process holds the name; everything set
  // up here is undone and the connection closed.
  if (reply.value() != QDBusConnectionInterface::ServiceRegistered) {
    connection.unregisterObject(QLatin1String(kInstanceObjectPath));
    busObject_.reset();
    QDBusConnection::disconnectFromBus(busConnectionName_);
    return Claim::kTaken;
  }
  return Claim::kOwned;
}

InstanceServer::Claim InstanceServer::StartOnSocket(const InstancePlace& place, std::string* error) {
  // The lock file is created if missing, readable by its owner only.
  lockFd_ = ::open(place.lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) {
    if (error) *error = "cannot open " + place.lockPath + ": " + std::strerror(errno);
    return Claim::kFailed;
  }
  // Exclusive and non-blocking: EWOULDBLOCK means a running instance holds the lock, which is
  // kTaken rather than a failure.
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    ::close(lockFd_);
    lockFd_ = -1;
    if (code == EWOULDBLOCK) return Claim::kTaken;
    if (error) *error = "cannot lock " + place.lockPath + ": " + std::strerror(code);
    return Claim::kFailed;
  }
  // The lock is ours: a socket left behind by an instance that ended is stale.
  QLocalServer::removeServer(Q(place.socketPath));
  // Owned through the raw pointer and deleted in the destructor or on the failure path below.
  socketServer_ = new QLocalServer;
  // Restricts connections to the same user.
  socketServer_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!socketServer_->listen(Q(place.socketPath))) {
    if (error) *error = "cannot listen on " + place.socketPath + ": " + S(socketServer_->errorString());
    delete socketServer_;
    socketServer_ = nullptr;
    ::close(lockFd_);
    lockFd_ = -1;
    return Claim::kFailed;
  }
  connect(socketServer_, &QLocalServer::newConnection, this, [this] { ServeSocketClient(); });
  return Claim::kOwned;
}

void InstanceServer::ServeSocketClient() {
  // Drains every pending connection; each socket deletes itself once the peer disconnects, so the
  // QPointer turns null then.
  while (QLocalSocket* socket = socketServer_->nextPendingConnection()) {
    QPointer<QLocalSocket> guarded(socket);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Each connection answers one request: after the reply the socket disconnects, so later data
    // on it is not read.
    const auto serve = [this, guarded] {
      if (!guarded) return;
      const std::optional<InstanceRequest> request = ReadRequest(*guarded);
      if (!request) return;
      // The handler may end the program (quit) or open a dialog; the reply
      // goes out first when it does not return at once.
      const InstanceReply reply = handler_(*request);
      // The handler may run an event loop, during which the peer can disconnect and the socket be
      // deleted.
      if (!guarded) return;
      QDataStream out(guarded.data());
      out << qint32(reply.status) << Q(reply.text);
      guarded->flush();
      guarded->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, this, serve);
    // Data that arrived before the readyRead connection was made would otherwise not be seen until
    // more bytes come.
    if (socket->bytesAvailable() > 0) serve();
  }
}

namespace {

// Declared ahead because SendOnBus falls back to the socket.
std::optional<InstanceReply> SendOnSocket(const InstancePlace& place, const InstanceRequest& request,
                                          std::string* error, int timeoutMs);

std::optional<InstanceReply> SendOnBus(const InstancePlace& place, const InstanceRequest& request, std::string* error,
                                       int timeoutMs) {
  const char* method = MethodOf(request.command);
  if (!method) {
    if (error) *error = "unknown command " + request.command;
    return std::nullopt;
  }
  const QString name = BusConnectionName("client");
  std::optional<InstanceReply> result;
  // Separates an address that leads nowhere, which falls back to the socket, from a bus on which
  // no instance runs, which gives no reply and no error.
  bool reachedBus = true;
  {
    QDBusConnection connection = QDBusConnection::connectToBus(Q(place.busAddress), name);
    if (!connection.isConnected()) {
      reachedBus = false;
    } else if (!connection.interface()->isServiceRegistered(QLatin1String(kInstanceBusName)).value()) {
      // No instance runs.
    } else {
      QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kInstanceBusName),
                                                         QLatin1String(kInstanceObjectPath),
                                                         QLatin1String(kInstanceInterface), QLatin1String(method));
      QList<QVariant> arguments;
      if (request.command == instance_command::kOpen) {
        QStringList rest;
        for (std::size_t i = 1; i < request.arguments.size(); ++i) rest << Q(request.arguments[i]);
        // Example: arguments {"f", "a", "b"} go as "f" and the list ["a", "b"], matching the Open
        // slot; an empty list sends an empty folder.
        arguments << Q(request.arguments.empty() ? std::string() : request.arguments[0]) << rest;
      } else {
        for (const std::string& a : request.arguments) arguments << Q(a);
      }
      call.setArguments(arguments);
      // Blocks for at most timeoutMs; a timeout comes back as an error message and ends in the
      // last branch below.
      const QDBusMessage answer = connection.call(call, QDBus::Block, timeoutMs);
      if (answer.type() == QDBusMessage::ReplyMessage) {
        // A normal reply is status 0 with the slot's returned text, or empty text when the reply
        // carries no arguments.
        result = InstanceReply{0, answer.arguments().isEmpty() ? std::string() : S(answer.arguments()[0].toString())};
      } else if (answer.errorName() == QLatin1String(kFailedError)) {
        result = InstanceReply{1, S(answer.errorMessage())};
      } else if (answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")) {
        // It ended meanwhile.
      } else if (error) {
        *error = "the running instance did not answer: " + S(answer.errorMessage());
      }
    }
  }
  // Called after the block, when the connection object is gone, so the named connection is closed
  // on every path.
  QDBusConnection::disconnectFromBus(name);
  // Where the address leads nowhere, the instance serves the socket instead.
  if (!reachedBus) return SendOnSocket(place, request, error, timeoutMs);
  return result;
}

// Whether a process holds the lock at `path` (the lock is tried and let go).
bool LockHeld(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

std::optional<InstanceReply> SendOnSocket(const InstancePlace& place, const InstanceRequest& request,
                                          std::string* error, int timeoutMs) {
  // No holder means no instance runs: nothing is sent and no error is set.
  if (!LockHeld(place.lockPath)) return std::nullopt;
  QElapsedTimer clock;
  clock.start();
  QLocalSocket socket;
  // The holder of the lock may not listen yet: it has only just started.
  for (;;) {
    socket.connectToServer(Q(place.socketPath));
    // The remaining time is kept at least 1 ms, since a negative wait would mean waiting without
    // limit.
    if (socket.waitForConnected(std::max(1, timeoutMs - static_cast<int>(clock.elapsed())))) break;
    // The loop retries every 50 ms until connected, out of time, or until the holder has let the
    // lock go.
    if (clock.elapsed() >= timeoutMs || !LockHeld(place.lockPath)) {
      // An error is reported only while the lock is still held; an instance that ended meanwhile
      // counts as none running.
      if (error && LockHeld(place.lockPath)) *error = "the running instance does not answer on " + place.socketPath;
      return std::nullopt;
    }
    QThread::msleep(50);
  }
  QStringList arguments;
  for (const std::string& a : request.arguments) arguments << Q(a);
  {
    // The stream is scoped so it is done with the socket before the flush and the read below.
    QDataStream out(&socket);
    out << Q(request.command) << arguments;
  }
  socket.flush();
  QDataStream in(&socket);
  // Each round tries to read a whole reply; a partial one rolls back and waits for more bytes
  // within the remaining time.
  while (clock.elapsed() < timeoutMs) {
    in.startTransaction();
    qint32 status = 0;
    QString text;
    in >> status >> text;
    if (in.commitTransaction()) return InstanceReply{status, S(text)};
    // Nothing more arrived in time or the socket closed, so the reply stays incomplete.
    if (!socket.waitForReadyRead(std::max(1, timeoutMs - static_cast<int>(clock.elapsed())))) break;
  }
  if (error) *error = "the running instance did not answer on " + place.socketPath;
  return std::nullopt;
}

}  // namespace

std::optional<InstanceReply> SendToInstance(const InstancePlace& place, const InstanceRequest& request,
                                            std::string* error, int timeoutMs) {
  // The channel follows place.sessionBus, as InstanceServer::Start does. No reply with no error
  // set means no instance is running.
  return place.sessionBus ? SendOnBus(place, request, error, timeoutMs)
                          : SendOnSocket(place, request, error, timeoutMs);
}

}  // namespace tallowin

#include "instance_channel.moc"
