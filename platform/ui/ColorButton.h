#pragma once
#include <QColor>
#include <QPushButton>
#include <initializer_list>

// A push button with a face colour and a low colour, shaded from one to the other, as the
// old button kit drew its coloured buttons.
class ColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColorButton(const QString& name, const QString& caption, QWidget* parent = nullptr,
                         const QColor& color = Qt::lightGray, const QColor& colorLo = Qt::gray);

    QColor Color() const { return color_; }
    QColor ColorLo() const { return colorLo_; }
    void SetColor(const QColor& color);
    void SetColorLo(const QColor& colorLo);
    // Both at once: each change of colour restyles the button, which is not cheap.
    void SetColors(const QColor& color, const QColor& colorLo);

private:
    void ApplyStyle();
    QColor color_;
    QColor colorLo_;
};

// The side buttons of the tabs: sky blue on navy, the one whose page is shown light green on
// green. Each of `all` that is not sky blue is put back, then `chosen` (when given) lit.
void HighlightSideButton(std::initializer_list<ColorButton*> all, ColorButton* chosen);
void SetSideButtonColors(ColorButton* button);
ColorButton* NewSideButton(const QString& name, const QString& caption, QWidget* parent); // unlit
