// The veltrane program: its static objects and wWinMain.
//
// The static objects are made before wWinMain in this order: the automation class factory, the
// crash handler (its installer is a static object of priority 200 in the crash handler's own
// unit), the application, then the conversion queue and its mutex. Priorities fix the order
// across units; objects are destroyed in the reverse order.
#include <windows.h>

#include "class_factory.h"
#include "conversion_queue.h"
#include "veltrane_app.h"

namespace {

// The queue and its mutex are made on first use and never destroyed; this makes them now.
struct ConversionQueueInstance {
  ConversionQueueInstance() {
    conversion_queue();
    queue_mutex();
  }
};

}  // namespace

// Single use: every client that asks for the object gets a program of its own.
[[gnu::init_priority(150)]] CVeltraneClassFactory theFactory(true);
[[gnu::init_priority(300)]] CVeltraneApp theApp;
[[gnu::init_priority(400)]] ConversionQueueInstance theQueue;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  return theApp.Run(instance);
}
