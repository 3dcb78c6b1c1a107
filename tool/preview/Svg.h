// The preview as an SVG file: the display list in the colours of a palette, on white, with the
// drawing's extent on paper as the view box.
#pragma once

#include <span>
#include <string>

#include "tool/preview/Preview.h"

struct TSvgOptions {
    int sizePx = 1600;         // the picture's nominal size along its longer side, in pixels
    double lineWidthPx = 1;    // lines and curves, in pixels of that size
};

// The whole SVG document, UTF-8. Consecutive primitives of one colour and kind share one
// element; every text is a <text> of its own. Well formed whatever the texts hold: markup
// characters are escaped, characters XML cannot hold become U+FFFD.
std::string SvgOf(const TDisplayList& list, std::span<const TSlotColour> palette, const TSvgOptions& options = {});

// Writes SvgOf to path atomically (a temporary file beside it, then a rename); false when it
// could not be written (path is then as it was).
bool SaveSvg(const UnicodeString& path, const TDisplayList& list, std::span<const TSlotColour> palette,
             const TSvgOptions& options = {});

// Text for XML character data and attribute values: escaped, and valid XML 1.0.
void AppendXmlText(std::string& out, std::u16string_view s);
