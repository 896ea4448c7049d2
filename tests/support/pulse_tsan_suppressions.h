#pragma once
// For the ThreadSanitizer build of the real-audio tests: PulseAudio's client libraries are not
// instrumented and hand data between their own threads in ways the sanitizer cannot follow, so calls
// made from inside them are left out of the reports. Our code and RtAudio's stay fully checked.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libpulse.so.0\n"
           "called_from_lib:libpulse-simple.so.0\n"
           "called_from_lib:libpulsecommon-16.1.so\n";
}
