#pragma once
// Include once per test program. fontconfig keeps the font patterns Qt's font
// database loaded until the process ends; LeakSanitizer would report them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
