// The veltrane program: its static objects and main().
//
// The static objects are made before main() in this order: the automation class factory, the
// crash handler (its installer is a static object of priority 200 in the crash handler's own
// unit), the application, then the conversion queue and its mutex. Priorities fix the order
// across units; objects are destroyed in the reverse order.
#include "class_factory.h"
#include "conversion_queue.h"
#include "registration.h"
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
[[gnu::init_priority(150)]] CVeltraneClassFactory theFactory(kBusName, true);
[[gnu::init_priority(300)]] CVeltraneApp theApp;
[[gnu::init_priority(400)]] ConversionQueueInstance theQueue;

int main(int argc, char** argv) {
  return theApp.Run(argc, argv);
}
