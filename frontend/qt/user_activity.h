// Whether the user has used the program's windows: a click, a key or a drop on any of them. A
// window that the bus started for a client becomes the user's with the first such use.
#pragma once

#include <QObject>
#include <functional>

class UserActivityWatch : public QObject {
 public:
  // Watches every widget of the application; `used` is called once, on the first use, on the
  // main thread.
  explicit UserActivityWatch(std::function<void()> used);
  ~UserActivityWatch() override;

  bool was_used() const { return m_used; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> m_onUse;
  bool m_used = false;
};
