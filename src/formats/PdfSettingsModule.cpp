// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/PdfSettingsModule.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <qpdf/qpdf-c.h>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

void Quiet(const std::string&, void*) {}

// A PDF text string: ASCII as it is, anything else UTF-16BE after its byte
// order mark, which every reader takes for the text it is.
std::string TextString(const std::string& utf8) {
    const bool ascii =
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return (unsigned char)c < 0x80; });
    return ascii ? utf8 : QUtil::utf8_to_utf16(utf8);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int rovedaru_pdf_info_value(
    const char* data, std::size_t size, const char* key, rovedaru::PdfTake take, void* to) {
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

extern "C" __attribute__((visibility("default"))) int rovedaru_pdf_with_info_value(
    const char* data, std::size_t size, const char* key, const char* value, std::size_t valueSize,
    rovedaru::PdfTake take, void* to) {
    static_assert(
        std::is_same_v<decltype(&rovedaru_pdf_with_info_value), rovedaru::PdfWithInfoValueEntry>);
    std::string name, text;
    try {
        name = std::string("/") + key;
        text = TextString(std::string(value, valueSize));
    } catch (...) {
        take(to, "", 0);
        return 0;
    }
    // qpdf's C interface: its C++ headers bring a JSON class that clang 14
    // cannot compile as C++20.
    qpdf_data pdf = qpdf_init();
    const std::unique_ptr<qpdf_data, void (*)(qpdf_data*)> cleanup(&pdf, qpdf_cleanup);
    // The faults are told by the return, not on the standard error.
    qpdf_silence_errors(pdf);
    qpdf_set_suppress_warnings(pdf, QPDF_TRUE);
    const auto failed = [&] {
        const char* reason =
            qpdf_has_error(pdf) ? qpdf_get_error_full_text(pdf, qpdf_get_error(pdf)) : "";
        take(to, reason, std::strlen(reason));
        return 0;
    };
    if (qpdf_read_memory(pdf, "PDF", data, size, nullptr) & QPDF_ERRORS) return failed();
    const qpdf_oh trailer = qpdf_get_trailer(pdf);
    qpdf_oh info = qpdf_oh_get_key(pdf, trailer, "/Info");
    if (!qpdf_oh_is_dictionary(pdf, info)) {
        info = qpdf_make_indirect_object(pdf, qpdf_oh_new_dictionary(pdf));
        qpdf_oh_replace_key(pdf, trailer, "/Info", info);
    }
    qpdf_oh_replace_key(pdf, info, name.c_str(),
                        qpdf_oh_new_binary_string(pdf, text.data(), text.size()));
    if (qpdf_has_error(pdf)) return failed();
    // The document as it was but for the key: its streams' bytes kept,
    // neither decoded nor compressed again.
    if (qpdf_init_write_memory(pdf) & QPDF_ERRORS) return failed();
    qpdf_set_stream_data_mode(pdf, qpdf_s_preserve);
    qpdf_set_deterministic_ID(pdf, QPDF_TRUE);
    if (qpdf_write(pdf) & QPDF_ERRORS) return failed();
    take(to, reinterpret_cast<const char*>(qpdf_get_buffer(pdf)), qpdf_get_buffer_length(pdf));
    return 1;
}
