// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/PdfSettingsModule.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <climits>
#include <exception>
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
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("PDF", data, size);
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        info.replaceKey(std::string("/") + key,
                        QPDFObjectHandle::newString(TextString(std::string(value, valueSize))));
        // The document as it was but for the key: its streams' bytes kept,
        // neither decoded nor compressed again.
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.setDeterministicID(true);
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        take(to, reinterpret_cast<const char*>(out->getBuffer()), out->getSize());
        return 1;
    } catch (const std::exception& e) {
        const std::string reason = e.what();
        take(to, reason.data(), reason.size());
        return 0;
    } catch (...) {
        take(to, "", 0);
        return 0;
    }
}
