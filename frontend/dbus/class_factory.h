// The automation class factory on the session bus. It owns the bus name "Veltrane.Application"
// and the object "/" with the interface Veltrane.ClassFactory:
//   CreateInstance() -> o   makes a CVeltraneDlgAutoProxy, exported at /Veltrane/<n>
//   Release(o)              destroys an object made by the caller
// The factory is single use: after its first creation it gives up the bus name, so the next
// client's activation starts a new program. Calls that reached the name before it was given up
// are served here too: no client is refused for calling at the same moment as another. An object
// also dies when its creator leaves the bus.
// Everything here runs on the main thread, where the bus's calls are delivered.
#pragma once

#include <QDBusConnection>
#include <memory>

class AppLifetime;
class ClassFactoryObject;

class CVeltraneClassFactory {
 public:
  // `program_id` is the bus name; with `single_use` the factory serves one creation and
  // then gives the name up. Made as a static object before start-up; it talks to no bus until
  // RegisterAll().
  CVeltraneClassFactory(const char* program_id, bool single_use);
  ~CVeltraneClassFactory();
  CVeltraneClassFactory(const CVeltraneClassFactory&) = delete;
  CVeltraneClassFactory& operator=(const CVeltraneClassFactory&) = delete;

  // Exports every factory of the program on `bus` and takes its bus name. The objects made count
  // themselves in `lifetime`, which outlives them. False when a factory could not be exported or
  // its name is taken.
  static bool RegisterAll(const QDBusConnection& bus, AppLifetime& lifetime);
  // Withdraws every factory and destroys the objects still alive (each drops its lock).
  static void RevokeAll();

  const char* program_id() const { return m_programId; }
  bool single_use() const { return m_singleUse; }

 private:
  const char* const m_programId;
  const bool m_singleUse;
  CVeltraneClassFactory* m_next = nullptr;
  std::unique_ptr<ClassFactoryObject> m_exported;  // while registered

  static CVeltraneClassFactory* s_first;
};
