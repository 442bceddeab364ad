// Placeholder until the report lands.
#include "stream_report.h"

void print_link_report(const DecodeSettings&, const DecodeRun&, const OpusHead*) {}
void print_progress_line(DecodeRun&) {}
