#pragma once

#include <cstdio>
#include <string>

// The one-line figures each benchmark leaves behind, printed together after the Google
// Benchmark table so that scripts can pick them out. The frame line always comes last.
namespace BenchReport {

enum class Section { startup,
    window,
    memory,
    cpu,
    chat,
    frame };

void add(Section section, std::string line);
void printAll(std::FILE* out);

// printf-style formatting into a std::string, for building those lines.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}
