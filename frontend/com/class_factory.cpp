/*
 * Answers COM clients through one factory object, whose address the constructor records for the
 * static calls to work on. Registration ties the factory to a lifetime; object creation and client
 * locks are refused with E_UNEXPECTED until it has one. A nonzero cookie marks the factory as
 * registered, so a second registration fails and a second revocation does nothing.
 */
#include "class_factory.h"

#include <new>

#include "com_ids.h"
#include "server_registration.h"
#include "veltrane_dlg_auto_proxy.h"

namespace {

CVeltraneClassFactory* g_factory = nullptr;

}  // namespace

CVeltraneClassFactory::CVeltraneClassFactory(bool single_use) : m_singleUse(single_use) {
  g_factory = this;
}

bool CVeltraneClassFactory::RegisterAll(AppLifetime& lifetime) {
  if (g_factory == nullptr || g_factory->m_registration != 0) return false;
  // Stored before COM learns of the factory, since clients' calls need it.
  g_factory->m_lifetime = &lifetime;
  const DWORD flags = g_factory->m_singleUse ? REGCLS_SINGLEUSE : REGCLS_MULTIPLEUSE;
  return SUCCEEDED(CoRegisterClassObject(kClassId, static_cast<IClassFactory*>(g_factory),
                                         CLSCTX_LOCAL_SERVER, flags, &g_factory->m_registration));
}

void CVeltraneClassFactory::RevokeAll() {
  if (g_factory == nullptr || g_factory->m_registration == 0) return;
  CoRevokeClassObject(g_factory->m_registration);
  g_factory->m_registration = 0;
}

bool CVeltraneClassFactory::UpdateRegistryAll(bool register_entries, bool per_user) {
  return register_entries ? register_server(per_user) : unregister_server(per_user);
}

bool CVeltraneClassFactory::RepairRegistration() {
  return repair_registration();
}

HRESULT STDMETHODCALLTYPE CVeltraneClassFactory::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
    *object = static_cast<IClassFactory*>(this);
    // No reference is added here, because the counts below are constants and Release destroys
    // nothing.
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CVeltraneClassFactory::AddRef() {
  return 2;
}

ULONG STDMETHODCALLTYPE CVeltraneClassFactory::Release() {
  return 1;
}

HRESULT STDMETHODCALLTYPE CVeltraneClassFactory::CreateInstance(IUnknown* outer, REFIID iid,
                                                                void** object) {
  // The result is cleared before the remaining checks, so each early return below leaves the
  // client a null pointer.
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if (m_lifetime == nullptr) return E_UNEXPECTED;
  auto* proxy = new (std::nothrow) CVeltraneDlgAutoProxy(*m_lifetime);
  if (proxy == nullptr) return E_OUTOFMEMORY;
  // The object starts with one reference: this call's, given up once the client has its own.
  const HRESULT result = proxy->QueryInterface(iid, object);
  // When QueryInterface failed, this gives up the object's only reference.
  proxy->Release();
  return result;
}

HRESULT STDMETHODCALLTYPE CVeltraneClassFactory::LockServer(BOOL lock) {
  if (m_lifetime == nullptr) return E_UNEXPECTED;
  if (lock)
    m_lifetime->lock();
  else
    m_lifetime->unlock();
  return S_OK;
}
