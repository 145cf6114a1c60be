#pragma once

#include <climits>
#include <string>
#include <unistd.h>

namespace QV::test {

// A file of the build or source tree, given relative to the folder of the running test binary.
// Paths compiled in stay the same in every clone, so a build elsewhere takes its objects from the cache.
inline std::string pathFromTest(const char *relative)
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return relative;
    std::string folder(self, static_cast<std::size_t>(length));
    folder.erase(folder.rfind('/') + 1);
    return folder + relative;
}

} // namespace QV::test
