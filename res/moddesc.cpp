// The module description that lists the program among screen savers; kept in
// a section of its own so that `readelf -p .moddesc` shows it.
__attribute__((section(".moddesc"), used)) extern const char ModuleDescription[] = "SCRNSAVE : Pelorin";
