#include "data/palette.h"

namespace qelvan {
namespace {

// Colours are 0x00BBGGRR.
constexpr Colour kBlack = 0x000000;
constexpr Colour kWhite = 0xFFFFFF;

const Palette kNormal{
    {Swatch{kBandYellow, kBlack}, Swatch{kBandBlue, kBlack}},
    {kWhite, kBlack},
    {0xE0E0E0, kBlack},
    {0x80FFFF, kBlack},
    {kWhite, kBlack},
    {0xE0E0E0, kBlack},
    std::nullopt,
    std::nullopt,
    {0x2828C8, kWhite},
    kWhite,
    0x404040,
    kWhite,
    0xC85A00,
    0x284012,
    29,
};

// Black text on light backgrounds: the bands a bright yellow and a clear blue, far apart in
// both hue and lightness; what the pointer is on turns black with light text.
const Palette kContrast{
    {Swatch{0x00FFFF, kBlack}, Swatch{0xFFA55A, kBlack}},
    {kBlack, kWhite},
    {kWhite, kBlack},
    {kBlack, 0x00FFFF},
    {kWhite, kBlack},
    {kWhite, kBlack},
    Swatch{kWhite, kBlack},
    Swatch{kWhite, kBlack},
    {kBlack, 0x00FFFF},
    kWhite,
    kBlack,
    kWhite,
    kBlack,
    kBlack,
    0,
};

}  // namespace

const Palette& paletteOf(Theme theme) {
    return theme == Theme::Contrast ? kContrast : kNormal;
}

QString themeName(Theme theme) {
    return theme == Theme::Contrast ? QStringLiteral("contrast") : QStringLiteral("normal");
}

std::optional<Theme> themeNamed(const QString& name) {
    for (Theme theme : {Theme::Normal, Theme::Contrast})
        if (name == themeName(theme)) return theme;
    return std::nullopt;
}

}  // namespace qelvan
