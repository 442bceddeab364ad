// The automation object: while a client holds it, it keeps the program alive and makes the main
// window hide instead of ending on OK, Cancel or the close box.
#pragma once

#include "app_lifetime.h"

class CVeltraneDlgAutoProxy {
 public:
  // Counts itself among the program's objects (which takes an application lock).
  explicit CVeltraneDlgAutoProxy(AppLifetime& lifetime);
  // Drops itself from the program's objects; when that was the last lock and the user is not in
  // control of the program, the window ends and so does the program.
  virtual ~CVeltraneDlgAutoProxy();
  CVeltraneDlgAutoProxy(const CVeltraneDlgAutoProxy&) = delete;
  CVeltraneDlgAutoProxy& operator=(const CVeltraneDlgAutoProxy&) = delete;

 private:
  AppLifetime& m_lifetime;
  const AppLifetime::ObjectId m_id;
};
