// The automation object: answers IDispatch for the empty dispatch interface IVeltrane. Made only
// by the class factory; it deletes itself when its last reference goes. While it exists it holds
// one application lock and, attached to the main window, turns the window's close requests into
// hiding.
#pragma once

#include <windows.h>
// After windows.h, which they need.
#include <oaidl.h>

class CVeltraneDlg;

class CVeltraneDlgAutoProxy : public IDispatch {
 public:
  // Takes the application lock and attaches itself to the application's main window, if any.
  CVeltraneDlgAutoProxy();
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

  // The main window this object is attached to, or none. The window clears it when it goes
  // first.
  CVeltraneDlg* m_ownerDialog = nullptr;

 private:
  // Detaches from the window and releases the application lock.
  virtual ~CVeltraneDlgAutoProxy();
  // IVeltrane's description from the program's own type library, loaded on first use.
  HRESULT type_info(ITypeInfo** info);

  LONG m_references = 1;
  ITypeInfo* m_typeInfo = nullptr;
};
