// SPDX-License-Identifier: GPL-3.0-or-later
// A PDF's kept look is read by poppler and written by qpdf in a module of
// its own, which the program loads when it first reads or writes one:
// poppler and the libraries it brings (NSS, TIFF, OpenJPEG, lcms among
// them) took 5 ms of every start of the command line, which reads a PDF now
// and then. The module lies where it is installed relative to the program;
// a program in the build folder finds the one built there.
#pragma once

#include <cstddef>

namespace rovedaru {

// What an entry gives back: the bytes at `text`, `size` of them, to the
// caller's `to`.
using PdfTake = void (*)(void* to, const char* text, std::size_t size);

// The module's entry that reads: the value of the Info dictionary's key
// `key` in the PDF of `size` bytes at `data`, given to `take` as UTF-8; 1
// when the key is there, 0 when it is not or the file cannot be read.
using PdfInfoValueEntry = int (*)(const char* data, std::size_t size, const char* key, PdfTake take,
                                  void* to);
constexpr char kPdfInfoValueEntry[] = "rovedaru_pdf_info_value";

// The entry that writes: the PDF of `size` bytes at `data` with the Info
// dictionary's key `key` set to the UTF-8 text of `valueSize` bytes at
// `value`, given whole to `take`; 1 then, and 0 when the file cannot be
// read or written, the reason given to `take` instead.
using PdfWithInfoValueEntry = int (*)(const char* data, std::size_t size, const char* key,
                                      const char* value, std::size_t valueSize, PdfTake take,
                                      void* to);
constexpr char kPdfWithInfoValueEntry[] = "rovedaru_pdf_with_info_value";

}  // namespace rovedaru
