// The class factory of "Veltrane.Application": makes CVeltraneDlgAutoProxy objects for clients.
// One static instance, made before start-up. Registered single use, so that every further client
// that asks for the object starts a new instance of the program.
#pragma once

#include <windows.h>
// After windows.h, which they need.
#include <unknwn.h>

#include "app_lifetime.h"

class CVeltraneClassFactory : public IClassFactory {
 public:
  // `single_use`: each instance serves one client (REGCLS_SINGLEUSE), so that the system starts
  // a new instance of the program for the next one; otherwise REGCLS_MULTIPLEUSE.
  explicit CVeltraneClassFactory(bool single_use);

  // Offers the factory to the system's clients (started with "Embedding" or "Automation"). The
  // objects it makes, and the clients' locks, count in `lifetime`, which outlives every object.
  static bool RegisterAll(AppLifetime& lifetime);
  // Withdraws it again; done before the program ends.
  static void RevokeAll();
  // Writes (true) or removes (false) the class id, program id and local-server entries, and
  // registers or unregisters the embedded type library. `per_user`: under the user's own
  // classes (HKCU\Software\Classes) instead of the machine's.
  static bool UpdateRegistryAll(bool register_entries, bool per_user);
  // A plain start's repair: registers for this user only when no registration names a program
  // that exists (repair_registration).
  static bool RepairRegistration();

  // IUnknown of a static object: no reference counting of its own.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IClassFactory.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  // A client's lock is an application lock.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

 private:
  bool m_singleUse;
  AppLifetime* m_lifetime = nullptr;  // from RegisterAll on
  DWORD m_registration = 0;           // the system's cookie while registered
};
