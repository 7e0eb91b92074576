// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HeapReport.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime gives it; its header is not installed with GCC's.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace rovedaru {

void StartHeapReport() {
#if defined(__SANITIZE_ADDRESS__)
    const char* file = std::getenv("ROVEDARU_HEAP_REPORT");
    if (!file || !*file) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [path = std::string(file)] {
        // Written aside and renamed, so that a reader never finds it half written.
        const std::string aside = path + ".new";
        std::FILE* out = std::fopen(aside.c_str(), "w");
        if (!out) return;
        std::fprintf(out, "%zu\n", __sanitizer_get_current_allocated_bytes() >> 20);
        if (std::fclose(out) == 0) std::rename(aside.c_str(), path.c_str());
    });
    timer->start(1000);
#endif
}

}  // namespace rovedaru
