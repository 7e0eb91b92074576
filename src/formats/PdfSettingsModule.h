// SPDX-License-Identifier: GPL-3.0-or-later
// A PDF's kept look is read by poppler in a module of its own, which the
// program loads when it first reads one: poppler and the libraries it brings
// (NSS, TIFF, OpenJPEG, lcms among them) took 5 ms of every start of the
// command line, which reads a PDF now and then. The module lies where it is
// installed relative to the program; a program in the build folder finds
// the one built there.
#pragma once

#include <cstddef>

namespace rovedaru {

// The module's one entry: the value of the Info dictionary's key `key` in
// the PDF of `size` bytes at `data`, given to `take` as UTF-8; 1 when the
// key is there, 0 when it is not or the file cannot be read.
using PdfInfoValueEntry = int (*)(const char* data, std::size_t size, const char* key,
                                  void (*take)(void* to, const char* text, std::size_t size),
                                  void* to);
constexpr char kPdfInfoValueEntry[] = "rovedaru_pdf_info_value";

}  // namespace rovedaru
