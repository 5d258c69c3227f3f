/*
 * Draws push buttons shaded from a face colour to a low colour by a style sheet rebuilt on each
 * colour change. It also lights the tabs' side buttons: sky blue on navy, and the one whose page
 * is shown light green on green.
 */
#include "platform/ui/ColorButton.h"

ColorButton::ColorButton(const QString& name, const QString& caption, QWidget* parent, const QColor& color,
                         const QColor& colorLo)
    : QPushButton(caption, parent), color_(color), colorLo_(colorLo)
{
    setObjectName(name);
    ApplyStyle();
}

void ColorButton::SetColor(const QColor& color)
{
    color_ = color;
    ApplyStyle();
}

void ColorButton::SetColorLo(const QColor& colorLo)
{
    colorLo_ = colorLo;
    ApplyStyle();
}

void ColorButton::SetColors(const QColor& color, const QColor& colorLo)
{
    // Equal colours return early, so lighting a button that is already lit costs no restyle.
    if (color == color_ && colorLo == colorLo_)
        return;
    color_ = color;
    colorLo_ = colorLo;
    ApplyStyle();
}

// %1 is the face colour and %2 the low colour: the face holds to 80% of the height and then blends
// into the low colour, which also draws the border and the pressed face.
void ColorButton::ApplyStyle()
{
    // The low colour only tints the lower edge, so that dark low colours keep the text legible.
    setStyleSheet(QStringLiteral("QPushButton { color: black; padding: 6px 10px; border: 1px solid %2;"
                                 " border-radius: 3px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                 " stop:0 %1, stop:0.8 %1, stop:1 %2); }"
                                 " QPushButton:focus { border: 2px dotted black; padding: 5px 9px; }"
                                 " QPushButton:pressed { background: %2; color: white; }"
                                 // A button that does nothing now looks it: greyed, whatever its colour.
                                 " QPushButton:disabled { color: #8c8c8c; border: 1px solid #a8a8a8;"
                                 " background: #dcdcdc; }")
                      .arg(color_.name(), colorLo_.name()));
}

namespace {
const QColor kSkyBlue(166, 202, 240);
const QColor kNavy(0, 0, 128);
const QColor kLightGreen(172, 241, 165);
const QColor kGreen(0, 128, 0);
} // namespace

void SetSideButtonColors(ColorButton* button) { button->SetColors(kSkyBlue, kNavy); }

ColorButton* NewSideButton(const QString& name, const QString& caption, QWidget* parent)
{
    return new ColorButton(name, caption, parent, kSkyBlue, kNavy);
}

void HighlightSideButton(std::initializer_list<ColorButton*> all, ColorButton* chosen)
{
    // Only buttons that are not sky blue are restyled, so a switch of pages restyles only the one
    // lit before; null entries are skipped.
    for (ColorButton* b : all)
        if (b && b->Color() != kSkyBlue)
            SetSideButtonColors(b);
    // A null chosen leaves every button unlit.
    if (chosen)
        chosen->SetColors(kLightGreen, kGreen);
}
