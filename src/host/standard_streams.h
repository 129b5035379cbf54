// The program's standard descriptors 0 to 2.
#pragma once

// Takes every one of descriptors 0 to 2 that is closed with /dev/null, so
// that no file the program opens later lands on one and gets its output.
// Each is opened the other way round from its use (standard input for
// writing, output and error for reading), so that using it fails as a
// closed descriptor does and output that could not arrive is known. Called
// first thing in the program.
void KeepStandardDescriptors();
