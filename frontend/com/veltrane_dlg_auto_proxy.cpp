/*
 * Answers IUnknown and IDispatch for an interface with nothing to invoke, and keeps the program
 * alive while a client holds a reference. The constructor enters the object with the lifetime
 * owner and the destructor takes it out, so the reference count decides how long that entry lasts.
 * GetTypeInfo and GetIDsOfNames both go through type_info, which loads the description on first
 * need and caches it, while Invoke refuses without it.
 */
#include "veltrane_dlg_auto_proxy.h"

#include <oleauto.h>

#include "com_ids.h"
#include "program_type_library.h"

CVeltraneDlgAutoProxy::CVeltraneDlgAutoProxy(AppLifetime& lifetime)
    : m_lifetime(lifetime), m_id(lifetime.add_object()) {}

CVeltraneDlgAutoProxy::~CVeltraneDlgAutoProxy() {
  if (m_typeInfo != nullptr) m_typeInfo->Release();
  // Last: with the last lock gone the program may end.
  m_lifetime.remove_object(m_id);
}

HRESULT STDMETHODCALLTYPE CVeltraneDlgAutoProxy::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
      IsEqualIID(iid, kInterfaceId)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CVeltraneDlgAutoProxy::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&m_references));
}

ULONG STDMETHODCALLTYPE CVeltraneDlgAutoProxy::Release() {
  // The new count is kept in a local because no member may be read after the delete. The count
  // starts at 1 for the creator: a QueryInterface makes it 2, the creator's Release 1, and the
  // client's last Release 0.
  const LONG references = InterlockedDecrement(&m_references);
  if (references == 0) delete this;
  return static_cast<ULONG>(references);
}

HRESULT CVeltraneDlgAutoProxy::type_info(ITypeInfo** info) {
  if (m_typeInfo == nullptr) {
    ITypeLib* library = nullptr;
    const HRESULT loaded = load_program_type_library(&library);
    if (FAILED(loaded)) return loaded;
    const HRESULT found = library->GetTypeInfoOfGuid(kInterfaceId, &m_typeInfo);
    library->Release();
    if (FAILED(found)) return found;
  }
  // The cache keeps its own reference until the destructor, and the caller gets a second one to
  // release, as GetIDsOfNames does.
  m_typeInfo->AddRef();
  *info = m_typeInfo;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CVeltraneDlgAutoProxy::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CVeltraneDlgAutoProxy::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return type_info(info);
}

HRESULT STDMETHODCALLTYPE CVeltraneDlgAutoProxy::GetIDsOfNames(REFIID iid, LPOLESTR* names,
                                                               UINT count, LCID, DISPID* ids) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* info = nullptr;
  const HRESULT status = type_info(&info);
  if (FAILED(status)) return status;
  // IVeltrane has no members: every name is unknown, as the type information says.
  const HRESULT result = DispGetIDsOfNames(info, names, count, ids);
  info->Release();
  return result;
}

HRESULT STDMETHODCALLTYPE CVeltraneDlgAutoProxy::Invoke(DISPID, REFIID iid, LCID, WORD, DISPPARAMS*,
                                                        VARIANT*, EXCEPINFO*, UINT*) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  return DISP_E_MEMBERNOTFOUND;
}
