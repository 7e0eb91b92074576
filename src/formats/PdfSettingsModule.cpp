// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/PdfSettingsModule.h"

#include <poppler-document.h>
#include <poppler-global.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

void Quiet(const std::string&, void*) {}

}  // namespace

extern "C" __attribute__((visibility("default"))) int rovedaru_pdf_info_value(
    const char* data, std::size_t size, const char* key,
    void (*take)(void* to, const char* text, std::size_t size), void* to) {
    static_assert(std::is_same_v<decltype(&rovedaru_pdf_info_value), rovedaru::PdfInfoValueEntry>);
    if (size > INT_MAX) return 0;
    try {
        // poppler tells a damaged file's faults on the standard error otherwise.
        poppler::set_debug_error_function(Quiet, nullptr);
        const std::unique_ptr<poppler::document> pdf(
            poppler::document::load_from_raw_data(data, int(size)));
        if (!pdf) return 0;
        const std::vector<std::string> keys = pdf->info_keys();
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) return 0;
        const poppler::byte_array utf8 = pdf->info_key(key).to_utf8();
        take(to, utf8.data(), utf8.size());
        return 1;
    } catch (...) {
        return 0;
    }
}
