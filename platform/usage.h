// What the program says about itself, for --help, -h and --version.
#pragma once

namespace pelorin {

// When the arguments are exactly one of --help, -h or --version, prints the
// usage text or the version on standard output and returns the exit status
// (0). Otherwise returns -1 and prints nothing: every other argument text is
// the program's own.
int print_information(int argc, char** argv);

} // namespace pelorin
