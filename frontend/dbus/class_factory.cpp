/*
 * Offers automation objects to D-Bus clients through factories that link themselves into one
 * static list when constructed. RegisterAll() walks the list and gives each factory a bus-side
 * object, which exports itself at "/" and takes the factory's name. CreateInstance() then makes
 * and exports one object per call, kept in a map by path. Release(), the creator leaving the bus
 * and withdrawal all end an object through Destroy(), which fixes the order of the steps. The list
 * and the map have no locks.
 */
#include "class_factory.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QObject>
#include <map>

#include "app_lifetime.h"
#include "veltrane_dlg_auto_proxy.h"

namespace {

// The error names a refused call gets.
constexpr char kAccessDenied[] = "org.freedesktop.DBus.Error.AccessDenied";
constexpr char kUnknownObject[] = "org.freedesktop.DBus.Error.UnknownObject";

}  // namespace

// One automation object on the bus: the CVeltraneDlgAutoProxy it carries and the interface it
// answers, which has no methods and no properties.
class AutomationObject : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "Veltrane.IVeltrane")
  Q_CLASSINFO("D-Bus Introspection", "  <interface name=\"Veltrane.IVeltrane\">\n  </interface>\n")

 public:
  AutomationObject(QString path, QString creator, AppLifetime& lifetime)
      : m_path(std::move(path)), m_creator(std::move(creator)), m_proxy(lifetime) {}

  const QString& path() const { return m_path; }
  const QString& creator() const { return m_creator; }

 private:
  const QString m_path;
  const QString m_creator;  // unique bus name of the client that made it
  CVeltraneDlgAutoProxy m_proxy;
};

// The factory's object at "/".
class ClassFactoryObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "Veltrane.ClassFactory")

 public:
  ClassFactoryObject(const CVeltraneClassFactory& factory, const QDBusConnection& bus,
                     AppLifetime& lifetime)
      : m_factory(factory),
        m_bus(bus),
        m_lifetime(lifetime),
        m_watcher(QString(), bus, QDBusServiceWatcher::WatchForUnregistration) {
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            &ClassFactoryObject::CreatorLeft);
  }

  // After Withdraw() the map is already empty and this does nothing. Otherwise the objects go
  // here, while m_bus and m_lifetime can still be used.
  ~ClassFactoryObject() override { DestroyAll(); }

  bool Export() {
    if (!m_bus.registerObject(QStringLiteral("/"), this, QDBusConnection::ExportScriptableSlots))
      return false;
    // "/" is exported first, so a call that arrives by name finds an object there.
    // DontQueueService makes a taken name fail at once; queued, it could be granted later while
    // m_nameOwned still said false.
    m_nameOwned = m_bus.interface() != nullptr &&
                  m_bus.interface()
                          ->registerService(QString::fromLatin1(m_factory.program_id()),
                                            QDBusConnectionInterface::DontQueueService,
                                            QDBusConnectionInterface::DontAllowReplacement)
                          .value() == QDBusConnectionInterface::ServiceRegistered;
    return m_nameOwned;
  }

  void Withdraw() {
    DestroyAll();
    m_bus.unregisterObject(QStringLiteral("/"));
    GiveUpName();
  }

 public slots:
  Q_SCRIPTABLE QDBusObjectPath CreateInstance() {
    // QDBusContext has a message only while a bus call is being delivered, so this slot cannot be
    // called directly from C++.
    const QString caller = message().service();
    // Every call that reached this program is served, also after a single-use factory has given
    // up its name: calls queued for the name before that had no other program to go to.
    const QString path = QStringLiteral("/Veltrane/%1").arg(++m_created);
    auto object = std::make_unique<AutomationObject>(path, caller, m_lifetime);
    if (!m_bus.registerObject(path, object.get(), QDBusConnection::ExportScriptableContents)) {
      // The error reply takes the place of the normal one, so the empty path returned next is not
      // sent. The unexported object is destroyed on return, and its number is not handed out
      // again.
      sendErrorReply(QDBusError::Failed, QStringLiteral("The object could not be exported."));
      return {};
    }
    m_objects.emplace(path, std::move(object));
    m_watcher.addWatchedService(caller);
    if (m_factory.single_use()) GiveUpName();
    // The creator may have left before its name was watched.
    if (m_bus.interface() != nullptr && !m_bus.interface()->isServiceRegistered(caller).value())
      CreatorLeft(caller);
    // Still valid when CreatorLeft() has just destroyed the object, because path is a separate
    // string.
    return QDBusObjectPath(path);
  }

  Q_SCRIPTABLE void Release(const QDBusObjectPath& object) {
    const auto found = m_objects.find(object.path());
    if (found == m_objects.end()) {
      sendErrorReply(QString::fromLatin1(kUnknownObject),
                     QStringLiteral("No such object: %1").arg(object.path()));
      return;
    }
    // Both sides are unique bus names, so a client that reconnects counts as a different one and
    // cannot release its earlier objects.
    if (found->second->creator() != message().service()) {
      sendErrorReply(
          QString::fromLatin1(kAccessDenied),
          QStringLiteral("Only the client that created %1 may release it.").arg(object.path()));
      return;
    }
    // The creator stays watched even after its last object is released; when it leaves,
    // CreatorLeft() just drops the watch.
    Destroy(found);
  }

 private:
  using Objects = std::map<QString, std::unique_ptr<AutomationObject>>;

  void CreatorLeft(const QString& creator) {
    m_watcher.removeWatchedService(creator);
    for (auto it = m_objects.begin(); it != m_objects.end();) {
      if (it->second->creator() == creator)
        it = Destroy(it);
      else
        ++it;
    }
  }

  // The object leaves the bus first, then its proxy detaches and drops its lock, which may end
  // the window.
  Objects::iterator Destroy(Objects::iterator object) {
    m_bus.unregisterObject(object->first);
    // The entry leaves the map before the object dies, so code run by the proxy's destructor
    // cannot find a half-destroyed object there.
    std::unique_ptr<AutomationObject> doomed = std::move(object->second);
    const auto next = m_objects.erase(object);
    doomed.reset();
    return next;
  }

  void DestroyAll() {
    while (!m_objects.empty()) Destroy(m_objects.begin());
  }

  void GiveUpName() {
    if (!m_nameOwned) return;
    // Cleared before the bus is asked, so the name is given up once, whether by the first creation
    // or by Withdraw().
    m_nameOwned = false;
    if (m_bus.interface() != nullptr)
      m_bus.interface()->unregisterService(QString::fromLatin1(m_factory.program_id()));
  }

  // Outlives this object, which the factory owns through m_exported.
  const CVeltraneClassFactory& m_factory;
  QDBusConnection m_bus;
  AppLifetime& m_lifetime;
  QDBusServiceWatcher m_watcher;  // the creators of living objects
  Objects m_objects;              // by object path
  unsigned m_created = 0;
  bool m_nameOwned = false;
};

// Set to null before any static constructor runs, so factories in different source files can link
// themselves in whatever their order of construction.
CVeltraneClassFactory* CVeltraneClassFactory::s_first = nullptr;

CVeltraneClassFactory::CVeltraneClassFactory(const char* program_id, bool single_use)
    : m_programId(program_id), m_singleUse(single_use), m_next(s_first) {
  s_first = this;
}

CVeltraneClassFactory::~CVeltraneClassFactory() {
  // link points at the pointer that leads to the current factory, either s_first or a
  // predecessor's m_next, so removing the head needs no separate case.
  for (CVeltraneClassFactory** link = &s_first; *link != nullptr; link = &(*link)->m_next) {
    if (*link == this) {
      *link = m_next;
      break;
    }
  }
}

bool CVeltraneClassFactory::RegisterAll(const QDBusConnection& bus, AppLifetime& lifetime) {
  bool all = true;
  for (CVeltraneClassFactory* factory = s_first; factory != nullptr; factory = factory->m_next) {
    if (factory->m_exported) continue;
    factory->m_exported = std::make_unique<ClassFactoryObject>(*factory, bus, lifetime);
    // Export() stands on the left of && so that one factory's failure does not keep the later ones
    // from being exported.
    all = factory->m_exported->Export() && all;
  }
  return all;
}

void CVeltraneClassFactory::RevokeAll() {
  for (CVeltraneClassFactory* factory = s_first; factory != nullptr; factory = factory->m_next) {
    if (!factory->m_exported) continue;
    factory->m_exported->Withdraw();
    factory->m_exported.reset();
  }
}

#include "class_factory.moc"
