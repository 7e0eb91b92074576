// SPDX-License-Identifier: GPL-3.0-or-later
// cairo, loaded when the first PDF is written rather than when the program
// starts: the library and the five it brings took 0.6 ms of every start of
// the command line, which writes a PDF now and then. After
// `using namespace rovedaru::cairo_library;` the writer calls cairo's
// functions by their own names, and the call goes to the loaded library.
// Each function the writer calls is named in the list below: one missing
// from it is linked against cairo itself, which the program does not link,
// and the link fails naming it.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstddef>

#define ROVEDARU_CAIRO_FUNCTIONS(F)               \
    F(cairo_create)                               \
    F(cairo_curve_to)                             \
    F(cairo_destroy)                              \
    F(cairo_fill)                                 \
    F(cairo_fill_preserve)                        \
    F(cairo_font_face_destroy)                    \
    F(cairo_font_face_get_user_data)              \
    F(cairo_font_face_set_user_data)              \
    F(cairo_font_face_status)                     \
    F(cairo_font_options_create)                  \
    F(cairo_font_options_destroy)                 \
    F(cairo_font_options_set_hint_metrics)        \
    F(cairo_font_options_set_hint_style)          \
    F(cairo_ft_font_face_create_for_pattern)      \
    F(cairo_ft_font_face_set_synthesize)          \
    F(cairo_get_source)                           \
    F(cairo_image_surface_create)                 \
    F(cairo_image_surface_create_for_data)        \
    F(cairo_image_surface_get_data)               \
    F(cairo_image_surface_get_stride)             \
    F(cairo_line_to)                              \
    F(cairo_mask)                                 \
    F(cairo_mask_surface)                         \
    F(cairo_matrix_init)                          \
    F(cairo_matrix_init_identity)                 \
    F(cairo_matrix_init_scale)                    \
    F(cairo_matrix_scale)                         \
    F(cairo_move_to)                              \
    F(cairo_new_path)                             \
    F(cairo_paint)                                \
    F(cairo_paint_with_alpha)                     \
    F(cairo_pattern_add_color_stop_rgb)           \
    F(cairo_pattern_create_linear)                \
    F(cairo_pattern_destroy)                      \
    F(cairo_pattern_set_extend)                   \
    F(cairo_pattern_set_filter)                   \
    F(cairo_pdf_surface_create_for_stream)        \
    F(cairo_pdf_surface_set_metadata)             \
    F(cairo_pop_group)                            \
    F(cairo_pop_group_to_source)                  \
    F(cairo_push_group)                           \
    F(cairo_recording_surface_create)             \
    F(cairo_rectangle)                            \
    F(cairo_restore)                              \
    F(cairo_rotate)                               \
    F(cairo_save)                                 \
    F(cairo_scale)                                \
    F(cairo_scaled_font_create)                   \
    F(cairo_scaled_font_destroy)                  \
    F(cairo_scaled_font_get_font_face)            \
    F(cairo_scaled_font_status)                   \
    F(cairo_set_fill_rule)                        \
    F(cairo_set_font_face)                        \
    F(cairo_set_font_matrix)                      \
    F(cairo_set_font_options)                     \
    F(cairo_set_line_join)                        \
    F(cairo_set_line_width)                       \
    F(cairo_set_operator)                         \
    F(cairo_set_source)                           \
    F(cairo_set_source_rgb)                       \
    F(cairo_set_source_rgba)                      \
    F(cairo_set_source_surface)                   \
    F(cairo_show_text_glyphs)                     \
    F(cairo_status)                               \
    F(cairo_status_to_string)                     \
    F(cairo_stroke)                               \
    F(cairo_surface_destroy)                      \
    F(cairo_surface_finish)                       \
    F(cairo_surface_flush)                        \
    F(cairo_surface_mark_dirty)                   \
    F(cairo_surface_status)                       \
    F(cairo_transform)                            \
    F(cairo_translate)                            \
    F(cairo_user_font_face_create)                \
    F(cairo_user_font_face_set_init_func)         \
    F(cairo_user_font_face_set_render_glyph_func) \
    F(cairo_user_to_device)

namespace rovedaru::cairo_library {

enum class Index : std::size_t {
#define ROVEDARU_CAIRO_INDEX(name) name,
    ROVEDARU_CAIRO_FUNCTIONS(ROVEDARU_CAIRO_INDEX)
#undef ROVEDARU_CAIRO_INDEX
        Count
};

// The addresses of the listed functions, in the list's order, cairo loaded
// on the first call. Raises PlatformError when it cannot be loaded.
[[nodiscard]] void* const* Functions();

// A listed function, called as cairo's own would be.
template <typename Signature, Index i>
struct Function;
template <typename R, typename... Arguments, Index i>
struct Function<R(Arguments...), i> {
    R operator()(Arguments... arguments) const {
        return reinterpret_cast<R (*)(Arguments...)>(Functions()[std::size_t(i)])(arguments...);
    }
};

#define ROVEDARU_CAIRO_FUNCTION(name) \
    inline constexpr Function<decltype(::name), Index::name> name{};
ROVEDARU_CAIRO_FUNCTIONS(ROVEDARU_CAIRO_FUNCTION)
#undef ROVEDARU_CAIRO_FUNCTION

}  // namespace rovedaru::cairo_library
