// The automation object: answers IDispatch for the empty dispatch interface IVeltrane. Made only
// by the class factory; it deletes itself when its last reference goes. While it exists it counts
// among the program's objects, which keeps the program alive and makes the window's close
// requests hide it. It knows no window: the lifetime owner does.
#pragma once

#include <windows.h>
// After windows.h, which they need.
#include <oaidl.h>

#include "app_lifetime.h"

class CVeltraneDlgAutoProxy : public IDispatch {
 public:
  // Counts itself among the program's objects (which takes an application lock).
  explicit CVeltraneDlgAutoProxy(AppLifetime& lifetime);
  CVeltraneDlgAutoProxy(const CVeltraneDlgAutoProxy&) = delete;
  CVeltraneDlgAutoProxy& operator=(const CVeltraneDlgAutoProxy&) = delete;

  // IUnknown: IUnknown, IDispatch and IVeltrane.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch over IVeltrane's type information: no names, nothing to invoke.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argument_error) override;

 private:
  // Drops itself from the program's objects; when that was the last lock of a program started for
  // a client, the window ends and so does the program.
  virtual ~CVeltraneDlgAutoProxy();
  // IVeltrane's description from the program's own type library, loaded on first use.
  HRESULT type_info(ITypeInfo** info);

  AppLifetime& m_lifetime;
  const AppLifetime::ObjectId m_id;
  LONG m_references = 1;
  ITypeInfo* m_typeInfo = nullptr;
};
