#pragma once
#include <QColor>
#include <QPushButton>

// A push button with a face colour and a low colour, shaded from one to the other, as the
// old button kit drew its coloured buttons.
class ColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColorButton(const QString& name, const QString& caption, QWidget* parent = nullptr);

    QColor Color() const { return color_; }
    QColor ColorLo() const { return colorLo_; }
    void SetColor(const QColor& color);
    void SetColorLo(const QColor& colorLo);

private:
    void ApplyStyle();
    QColor color_;
    QColor colorLo_;
};
