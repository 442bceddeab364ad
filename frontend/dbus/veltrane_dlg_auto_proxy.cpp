/*
 * Ties one entry in the program's object count to this object's lifetime.
 */
#include "veltrane_dlg_auto_proxy.h"

CVeltraneDlgAutoProxy::CVeltraneDlgAutoProxy(AppLifetime& lifetime)
    : m_lifetime(lifetime), m_id(lifetime.add_object()) {}

CVeltraneDlgAutoProxy::~CVeltraneDlgAutoProxy() {
  m_lifetime.remove_object(m_id);
}
