// SPDX-License-Identifier: GPL-3.0-or-later
// One line of a batch file: split into words and parsed, and when it asks
// for a small picture, drawn. Any line either gives a picture or raises
// UsageError or PlatformError; nothing else. Backdrop files are left to the
// reader targets, and preset files to their own: a line naming one is not
// followed.
#include "cli/Options.h"
#include "cli/RenderCommand.h"
#include "cli/ShellWords.h"
#include "cli/UsageError.h"
#include "formats/PictureWriters.h"
#include "platform/PlatformError.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using namespace rovedaru;
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (line.contains(QLatin1String("--backdrop")) || line.contains(QLatin1String("--settings")))
        return 0;
    try {
        const cli::ParsedCommand parsed =
            cli::ParseOptions(cli::Command::BatchLine, cli::SplitShellWords(line));
        const cli::RenderRequest& r = parsed.start;
        if (!r.picture || r.picture->width() * r.picture->height() > 256 * 256 ||
            r.settings.text.size() > 16)
            return 0;
        const Bitmap picture = cli::DrawRequest(r);
        if (picture.size() != *r.picture) std::abort();
        const PictureFormat format = *FormatOfFileName(r.output);
        if (IsVector(format))
            (void)cli::EncodeRequest(r, format);
        else
            (void)Encode(format, picture, r.quality);
    } catch (const cli::UsageError&) {
    } catch (const PlatformError&) {
    }
    return 0;
}
