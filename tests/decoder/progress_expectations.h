// What the progress line writes for ten and a half seconds of one link whose total is known,
// shared by the test of the line itself and the test of the whole command: the line at the
// link's start, then once a second, the spinner turning on each whole second.
#pragma once

#include <string>

namespace progress_expectations {

inline const std::string kTenAndAHalfSeconds =
    "\r[|] 00:00:00 00:00:10"
    "\r[|] 00:00:01 00:00:10"
    "\r[/] 00:00:02 00:00:10"
    "\r[-] 00:00:03 00:00:10"
    "\r[\\] 00:00:04 00:00:10"
    "\r[|] 00:00:05 00:00:10"
    "\r[/] 00:00:06 00:00:10"
    "\r[-] 00:00:07 00:00:10"
    "\r[\\] 00:00:08 00:00:10"
    "\r[|] 00:00:09 00:00:10"
    "\r[/] 00:00:10 00:00:10";

}  // namespace progress_expectations
