#pragma once
// What a program needs of its standard streams before it opens anything else.

// Opens each of standard input, output and error (descriptors 0, 1 and 2) that is closed on /dev/null,
// so the files the program opens later never take their numbers and get text meant for the console; and
// ignores SIGPIPE as ofIgnoreBrokenPipeSignal does, so output into a pipe whose reader has gone fails
// instead of ending the program. ofSetupOpenGL calls it first; a program that opens files before that
// calls it itself, first of all.
void ofGuardStandardStreams();

// Ignores SIGPIPE unless the program has set a handler of its own: a write into a pipe whose reader has
// gone then fails with EPIPE, which the writer reports or drops, instead of ending the program.
void ofIgnoreBrokenPipeSignal();
