// The worker's requests reach the window's own thread, wait for it, and never outlive the window.
#include "window_requests.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "fake_window.h"

namespace {

using Request = FakeWindow::Request;

TEST(WindowRequests, AreCarriedOutOnTheWindowThreadBeforeTheyReturn) {
  FakeWindow window;
  std::shared_ptr<WindowRequests> requests = window.requests();
  std::vector<Request> seen_after_status;
  std::thread worker([&] {
    requests->set_status_text("M\xC3\xA4rz.opus");
    // Copied on the worker's thread between the two requests: if set_status_text returned before
    // the window had carried it out, this copy could still be empty.
    seen_after_status = window.recorded();
    requests->show_cancel_button();
  });
  worker.join();
  EXPECT_EQ(seen_after_status,
            (std::vector<Request>{{Request::status_text, "M\xC3\xA4rz.opus", true}}));
  EXPECT_EQ(window.recorded(),
            (std::vector<Request>{{Request::status_text, "M\xC3\xA4rz.opus", true},
                                  {Request::cancel_shown, "", true}}));
}

TEST(WindowRequests, WaitWhileTheWindowIsBusy) {
  FakeWindow window;
  std::shared_ptr<WindowRequests> requests = window.requests();
  window.pause();
  std::thread worker([&] { requests->show_cancel_button(); });
  // Without this wait the record could be empty merely because the worker had not asked yet, and
  // the next check would prove nothing.
  window.wait_for_wake();
  EXPECT_TRUE(window.recorded().empty());
  window.resume();
  worker.join();
  EXPECT_EQ(window.recorded(), (std::vector<Request>{{Request::cancel_shown, "", true}}));
}

TEST(WindowRequests, AWaitingRequestIsReleasedWhenTheWindowGoes) {
  FakeWindow window;
  std::shared_ptr<WindowRequests> requests = window.requests();
  window.pause();
  std::thread worker([&] { requests->set_status_text("a.opus"); });
  window.wait_for_wake();
  // The window is still paused here, so the join below returns because this call releases the
  // waiting worker, not because the request was carried out.
  requests->window_gone();
  worker.join();
  // Resumed only after the join, to give a request left behind the chance to run late; the empty
  // record then shows that it was dropped.
  window.resume();
  EXPECT_TRUE(requests->is_window_gone());
  EXPECT_TRUE(window.recorded().empty());
}

TEST(WindowRequests, DoNothingOnceTheWindowIsDestroyed) {
  std::shared_ptr<WindowRequests> requests;
  {
    FakeWindow window;
    // The shared pointer outlives the inner scope, so the requests object is still there to call
    // after its window is destroyed.
    requests = window.requests();
  }
  EXPECT_TRUE(requests->is_window_gone());
  // Nothing left to call: these must return at once without touching the old window.
  requests->show_cancel_button();
  requests->set_status_text("late.opus");
}

TEST(WindowRequests, TheWindowGoingDuringARequestFinishesThatRequest) {
  FakeWindow window;
  std::shared_ptr<WindowRequests> requests = window.requests();
  // The window goes from inside the handler, while the worker still waits on this very request: it
  // must be recorded, and the Cancel request after it must return unrecorded.
  window.on_status_text([&](const std::string&) { requests->window_gone(); });
  std::thread worker([&] {
    requests->set_status_text("last.opus");
    requests->show_cancel_button();
  });
  worker.join();
  EXPECT_EQ(window.recorded(), (std::vector<Request>{{Request::status_text, "last.opus", true}}));
}

}  // namespace
