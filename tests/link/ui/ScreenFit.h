#pragma once
// What a user on a small screen meets: every visible control of a window inside the screen, no
// control clipped by its parent or covering a sibling, no caption cut short.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTabBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

namespace ScreenFit {

inline QString Name(const QWidget* w)
{
    QString path;
    for (const QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        QString n = p->objectName();
        if (n.isEmpty()) {
            n = QString::fromLatin1(p->metaObject()->className());
            if (auto* b = qobject_cast<const QAbstractButton*>(p))
                n += "\"" + b->text() + "\"";
            else if (auto* l = qobject_cast<const QLabel*>(p))
                n += "\"" + l->text().left(30) + "\"";
        }
        path = path.isEmpty() ? n : n + "/" + path;
    }
    return path;
}

// Widgets drawn and placed by their owner control (an item view's header, a combo's button,
// a scroll bar): their place is the owner's business, not the page's.
inline bool IsComposite(const QWidget* w)
{
    return qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QScrollBar*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QTabWidget*>(w);
}

// The children a page places itself: for a scroll area, the widget it scrolls.
inline std::vector<QWidget*> PlacedChildren(QWidget* parent)
{
    std::vector<QWidget*> out;
    if (auto* scroll = qobject_cast<QScrollArea*>(parent)) {
        if (scroll->widget() && scroll->widget()->isVisible())
            out.push_back(scroll->widget());
        return out;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(parent)) {
        if (tabs->currentWidget())
            out.push_back(tabs->currentWidget());
        return out;
    }
    if (IsComposite(parent))
        return out;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // A size grip sits over the corner of what it resizes, by design.
        if (!w || w->isWindow() || !w->isVisible() || w->objectName().startsWith("qt_") || qobject_cast<QSizeGrip*>(w))
            continue;
        out.push_back(w);
    }
    return out;
}

inline bool CaptionCut(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty() || l->wordWrap() || !l->pixmap().isNull())
            return false;
        return l->width() < l->minimumSizeHint().width() || l->height() < l->minimumSizeHint().height();
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        return !static_cast<QAbstractButton*>(w)->text().isEmpty() && w->width() < w->sizeHint().width();
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        QString text = b->text();
        text.remove('&');
        return !text.isEmpty() && b->width() < b->fontMetrics().horizontalAdvance(text) + 8;
    }
    return false;
}

// A push button a user can click that nothing listens to: it would do nothing.
struct ButtonPeek : QAbstractButton {
    static bool Handled(QAbstractButton* b)
    {
        // Named through this class, the protected test reaches any button as the QObject it
        // is; a cast to this class would claim a type the button does not have.
        constexpr auto connected = &ButtonPeek::isSignalConnected;
        for (QMetaMethod m : {QMetaMethod::fromSignal(&QAbstractButton::clicked),
                              QMetaMethod::fromSignal(&QAbstractButton::pressed),
                              QMetaMethod::fromSignal(&QAbstractButton::released),
                              QMetaMethod::fromSignal(&QAbstractButton::toggled)})
            if ((b->*connected)(m))
                return true;
        return false;
    }
};

inline bool DeadButton(QWidget* w)
{
    auto* b = qobject_cast<QPushButton*>(w);
    return b && b->isEnabled() && !b->menu() && !ButtonPeek::Handled(b);
}

// Grid cells and header sections whose text is wider than the cell (the rows in view, spans and
// check boxes counted), and columns with text that lie past the right edge of the grid, where
// only scrolling sideways shows them.
inline void CutCells(QTableWidget* grid, std::vector<std::string>& faults)
{
    const int viewWidth = grid->viewport()->width();
    // A cell is drawn inside the grid line at its right.
    const int line = grid->showGrid() ? 1 : 0;
    std::vector<bool> hasText(size_t(grid->columnCount()), false);
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->isRowHidden(r) || grid->rowViewportPosition(r) > grid->viewport()->height())
            continue;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* it = grid->item(r, c);
            if (!it || it->text().isEmpty() || grid->isColumnHidden(c))
                continue;
            hasText[size_t(c)] = true;
            int width = 0;
            for (int s = 0; s < grid->columnSpan(r, c); ++s)
                width += grid->columnWidth(c + s);
            const QFont font = it->font();
            int need = QFontMetrics(font).horizontalAdvance(it->text()) + 6 + line;
            if (it->data(Qt::CheckStateRole).isValid())
                need += grid->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
            if (width < need)
                faults.push_back(QString("%1 cell %2,%3 \"%4\" is cut short (%5 of %6 px)")
                                     .arg(Name(grid)).arg(c).arg(r).arg(it->text()).arg(width).arg(need)
                                     .toStdString());
        }
    }
    const QHeaderView* header = grid->horizontalHeader();
    if (!header->isHidden()) {
        const int margin = grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* it = grid->horizontalHeaderItem(c);
            if (!it || it->text().isEmpty() || grid->isColumnHidden(c))
                continue;
            hasText[size_t(c)] = true;
            const int need = QFontMetrics(header->font()).horizontalAdvance(it->text()) + 2 * margin;
            if (header->sectionSize(c) < need)
                faults.push_back(QString("%1 header \"%2\" is cut short (%3 of %4 px)")
                                     .arg(Name(grid), it->text()).arg(header->sectionSize(c)).arg(need).toStdString());
        }
    }
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (!hasText[size_t(c)] || grid->isColumnHidden(c))
            continue;
        const int right = header->sectionPosition(c) + grid->columnWidth(c);
        if (right > viewWidth) {
            faults.push_back(QString("%1 column %2 lies past its right edge (%3 of %4 px in view)")
                                 .arg(Name(grid)).arg(c).arg(std::max(0, viewWidth - header->sectionPosition(c)))
                                 .arg(grid->columnWidth(c)).toStdString());
            break;
        }
    }
}

// A push button its page disabled that is drawn as it is when enabled: a user cannot tell.
inline bool DisabledLooksEnabled(QWidget* w)
{
    auto* b = qobject_cast<QPushButton*>(w);
    if (!b || b->isEnabled() || !b->parentWidget() || !b->parentWidget()->isEnabled())
        return false;
    const QImage disabled = b->grab().toImage();
    b->setEnabled(true);
    const QImage enabled = b->grab().toImage();
    b->setEnabled(false);
    return disabled == enabled;
}

// The faults of `top` (a window of its own) on a screen of `screen` size, one line each.
inline void Walk(QWidget* w, QWidget* top, std::vector<std::string>& faults)
{
    const std::vector<QWidget*> kids = PlacedChildren(w);
    const bool scrolls = qobject_cast<QScrollArea*>(w) != nullptr;
    for (size_t i = 0; i < kids.size(); ++i) {
        QWidget* k = kids[i];
        // What a scroll area holds is reached by scrolling; what a tab widget holds fills it.
        const QRect place = scrolls ? QRect() : k->geometry();
        if (!scrolls && !qobject_cast<QTabWidget*>(w) && !w->rect().contains(place))
            faults.push_back((Name(k) + " is cut off by its parent").toStdString());
        if (CaptionCut(k))
            faults.push_back((Name(k) + " shows its caption cut short").toStdString());
        if (DeadButton(k))
            faults.push_back((Name(k) + " can be clicked but does nothing").toStdString());
        if (DisabledLooksEnabled(k))
            faults.push_back((Name(k) + " is disabled but drawn as if enabled").toStdString());
        if (auto* grid = qobject_cast<QTableWidget*>(k))
            CutCells(grid, faults);
        for (size_t j = i + 1; j < kids.size() && !scrolls; ++j)
            if (place.intersects(kids[j]->geometry()))
                faults.push_back((Name(k) + " overlaps " + Name(kids[j])).toStdString());
        Walk(k, top, faults);
    }
}

inline std::vector<std::string> Faults(QWidget* top, const QSize& screen)
{
    std::vector<std::string> faults;
    const QRect frame = top->frameGeometry();
    if (frame.width() > screen.width() || frame.height() > screen.height())
        faults.push_back(QString("%1 is %2x%3, larger than the screen")
                             .arg(Name(top)).arg(frame.width()).arg(frame.height()).toStdString());
    else if (!QRect(QPoint(0, 0), screen).contains(frame))
        faults.push_back(QString("%1 at %2,%3 (%4x%5) reaches past the screen")
                             .arg(Name(top)).arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                             .toStdString());
    Walk(top, top, faults);
    return faults;
}

inline std::string Join(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

} // namespace ScreenFit
