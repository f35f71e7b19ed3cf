/*
 * Stores finished text lines by section in one process-wide map and writes them out section by
 * section, keeping the order of the add() calls inside each.
 */
#include "bench_report.h"

#include <cstdarg>
#include <map>
#include <vector>

namespace {

std::map<BenchReport::Section, std::vector<std::string>>& lines()
{
    static std::map<BenchReport::Section, std::vector<std::string>> bySection;
    return bySection;
}

}

namespace BenchReport {

void add(Section section, std::string line)
{
    lines()[section].push_back(std::move(line));
}

void printAll(std::FILE* out)
{
    // The map is ordered by section, and the frame section is the last one declared.
    for (const auto& [section, sectionLines] : lines()) {
        for (const std::string& line : sectionLines)
            std::fprintf(out, "%s\n", line.c_str());
    }
    std::fflush(out);
}

std::string format(const char* pattern, ...)
{
    // vsnprintf does not write past the buffer: a longer result is cut to 511 characters and the
    // terminating zero.
    char buffer[512];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return buffer;
}

}
