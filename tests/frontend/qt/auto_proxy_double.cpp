// A stand-in for the automation object in the window's tests, which link the window without the
// automation server: only the link to the window, which the tests set by hand.
#include "veltrane_dlg_auto_proxy.h"

CVeltraneDlgAutoProxy::CVeltraneDlgAutoProxy() = default;
CVeltraneDlgAutoProxy::~CVeltraneDlgAutoProxy() = default;
