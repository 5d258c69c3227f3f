// Pricing page benchmark, run by hand: the four edits of the page that change many prices at
// once, typed into the real main window (offscreen, 1024x768) as a user types them, on the
// largest installation the setup allows and on a small one, in one run, with the ratios.
//   - a REGULAR price changed (every other level follows it),
//   - an auto-adjust rule typed on the last level (every style's price of that level follows),
//   - a price style added (a price of 0 for every level),
//   - a price level added (a price of 0 for every style).
// Each edit is timed twice: the window thread's time from the key that commits the cell to the
// end of the refill it queued, and the longest gap of a 2 ms timer running beside it, which is
// how long the window is frozen. Each edit is made `runs` times (default 5); the medians and the
// worst are printed.
//   bench_pricing [runs [folder]]   (folder: where the installations are written; a temporary one)
//   bench_pricing --write folder    (only writes the largest installation's data folder there, to
//                                    be opened in the program by hand)
#include "app/ui/MainUnit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "store/CustomerTables.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Installation {
    const char* title;
    int systems, pops, pods, pumpsPerPop, buttonsPerPod, brands, styles, levels;
};

const Installation kLargest{"largest (26 systems of 3 POPs and 12 PODs of 256 buttons, 4,096 brands, "
                            "256 styles x 64 levels)",
                            26, 3, 12, 128, 256, 4096, 256, 64};
const Installation kSmall{"small (1 system of 1 POP and 1 POD of 8 buttons, 8 brands, 2 styles x 2 levels)",
                          1, 1, 1, 8, 8, 8, 2, 2};

template <class R>
void Named(R& record, int32_t id, const std::string& name)
{
    record.id = id;
    SetRecordText(record.name, name);
}

// Every table file of the installation, written through the store as the program writes them.
bool WriteInstallation(const QString& dataDir, const Installation& in)
{
    QDir().mkpath(dataDir);
    auto owned = std::make_unique<SystemModel>();
    SystemModel& model = *owned;
    model.activeSystems = model.systems;
    CustomerTables t(model);
    t.RegisterTables();
    t.SetDataDir(dataDir.toStdString());
    bool ok = true;

    std::vector<BrandRecord> brands(size_t(in.brands));
    for (int b = 0; b < in.brands; ++b)
        Named(brands[size_t(b)], b + 1, "BRAND " + std::to_string(b + 1));
    ok &= t.SaveBrandList(brands.data(), in.brands) == 0;
    std::vector<PourStyleRecord> pourStyles(3);
    for (int p = 0; p < 3; ++p) {
        Named(pourStyles[size_t(p)], p + 1, "POUR " + std::to_string(p + 1));
        for (int k = 0; k < 3; ++k)
            pourStyles[size_t(p)].amounts[k] = 29.57f * float(p + 1) * float(k + 1);
    }
    ok &= t.SavePourStyles(pourStyles.data(), 3) == 0;

    std::vector<PriceStyleRecord> styles(size_t(in.styles));
    for (int s = 0; s < in.styles; ++s)
        Named(styles[size_t(s)], s + 1, "STYLE " + std::to_string(s + 1));
    ok &= t.SavePriceStyles(styles.data(), in.styles) == 0;
    // REGULAR first; of the others, one in three takes a percentage, one an amount, one no rule.
    std::vector<PriceLevelRecord> levels(size_t(in.levels));
    for (int l = 0; l < in.levels; ++l) {
        PriceLevelRecord& level = levels[size_t(l)];
        Named(level, l + 1, l == 0 ? "REGULAR" : "LEVEL " + std::to_string(l + 1));
        for (int k = 0; k < 3 && l > 0; ++k) {
            level.adjustMode[k] = l % 3 == 1 ? priceAdjustPercent : l % 3 == 2 ? priceAdjustAmount : priceAdjustNone;
            level.adjustValue[k] = l % 3 == 1 ? 90.0f + float(l) : l % 3 == 2 ? 0.25f * float(l) : 0.0f;
        }
    }
    ok &= t.SavePriceLevels(levels.data(), in.levels) == 0;
    std::vector<PriceRecord> prices;
    for (int l = 0; l < in.levels; ++l)
        for (int s = 0; s < in.styles; ++s)
            prices.push_back({int32_t(prices.size() + 1), s + 1, l + 1,
                              {3.0f + 0.25f * float(s % 8), 4.0f + 0.25f * float(s % 8), 6.0f + 0.5f * float(s % 8)},
                              {}});
    ok &= t.SavePrices(prices.data(), int(prices.size())) == 0;

    for (int s = 0; s < in.systems; ++s) {
        SystemRecord& system = model.systems[s];
        std::snprintf(system.name, sizeof system.name, "BAR %c", char('A' + s));
        system.comPort = 1;
        system.baudRate = 2400;
        for (int n = 0; n < in.pops + in.pods; ++n) {
            const bool pop = n < in.pops;
            system.nodeSlots[n].type = pop ? kNodePop : kNodePod;
            std::snprintf(system.nodes[n].name, sizeof system.nodes[n].name, "%s %d", pop ? "PUMPS" : "BAR", n + 1);
            system.nodes[n].outputCount = pop ? in.pumpsPerPop : in.buttonsPerPod;
            if (!pop)
                system.nodes[n].connectedPop = (n - in.pops) % in.pops + 1;
        }
        system.nodeSlots[15].type = kNodeController;
        ok &= t.SaveNodeStatus(s) == 0;
        for (int n = 0; n < in.pops + in.pods; ++n) {
            if (n < in.pops) {
                std::vector<PumpRecord> pumps(size_t(in.pumpsPerPop)), nullPumps(size_t(kMaxOutputs - in.pumpsPerPop));
                for (int p = 0; p < in.pumpsPerPop; ++p)
                    pumps[size_t(p)] = {p + 1, (n * in.pumpsPerPop + p) % in.brands + 1, 750, 12.5f + float(p % 7), 0, {}};
                for (size_t p = 0; p < nullPumps.size(); ++p)
                    nullPumps[p] = {int32_t(p + 1), 0, 0, 0, 0, {}};
                ok &= t.SavePumps(s, n, pumps.data(), int(pumps.size())) == 0;
                ok &= t.SaveNullPumps(s, n, nullPumps.data(), int(nullPumps.size())) == 0;
            } else {
                std::vector<ButtonRecord> buttons(size_t(in.buttonsPerPod));
                for (int b = 0; b < in.buttonsPerPod; ++b) {
                    ButtonRecord& button = buttons[size_t(b)];
                    button.number = b + 1;
                    button.solenoid = b + 1;
                    button.pump = b % in.pumpsPerPop + 1;
                    button.priceStyle = b % in.styles + 1;
                    button.pourStyle = b % 3 + 1;
                }
                ok &= t.SaveButtons(s, n, buttons.data(), int(buttons.size())) == 0;
                std::vector<PumpRecord> nullPumps(kMaxOutputs);
                for (size_t p = 0; p < nullPumps.size(); ++p)
                    nullPumps[p] = {int32_t(p + 1), 0, 0, 0, 0, {}};
                ok &= t.SaveNullPumps(s, n, nullPumps.data(), int(nullPumps.size())) == 0;
            }
        }
    }
    ok &= t.SaveSystems() == 0;
    QFile settings(dataDir + "/settings.ini");
    ok &= settings.open(QIODevice::WriteOnly);
    settings.write(QString("[System]\r\nNumberOfCCPs=%1\r\n").arg(in.systems).toUtf8());
    return ok;
}

void Pump(int ms = 30)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void ClickCell(Grid* grid, int col, int row)
{
    grid->scrollTo(grid->model()->index(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, col)).center());
    Pump();
}

// Opens the cell's editor and types the text, as a user who clicked into it would.
bool TypeInto(Grid* grid, int col, int row, const QString& text)
{
    grid->setFocus();
    grid->scrollTo(grid->model()->index(row, col));
    grid->setCurrentCell(row, col);
    grid->EditCell(col, row);
    auto* line = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, col)));
    if (!line)
        return false;
    line->selectAll();
    QTest::keyClicks(line, text);
    return true;
}

struct Timing {
    double handlerMs = 0; // from the committing key to the end of the refill it queued
    double freezeMs = 0;  // the longest gap of the 2 ms timer
};

// Presses Enter in the open editor of `grid` with a 2 ms timer running, and waits until the
// window has been idle for 100 ms.
Timing TimeCommit(Grid* grid)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> ticks;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticks.push_back(clock.nsecsElapsed()); });
    ticker.start();
    Timing timing;
    qint64 pressed = 0, lastBusy = 0;
    QEventLoop loop;
    QTimer::singleShot(20, [&] {
        pressed = clock.nsecsElapsed();
        QWidget* editor = grid->indexWidget(grid->currentIndex());
        if (editor)
            QTest::keyClick(editor, Qt::Key_Return);
        grid->CommitEditor();
        lastBusy = clock.nsecsElapsed();
        // The refill the handler queued runs next; its end is the last event that took long.
        QTimer::singleShot(0, [&] { lastBusy = clock.nsecsElapsed(); });
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
    });
    loop.exec();
    ticker.stop();
    timing.handlerMs = double(lastBusy - pressed) / 1e6;
    for (size_t i = 1; i < ticks.size(); ++i)
        if (ticks[i] >= pressed)
            timing.freezeMs = std::max(timing.freezeMs, double(ticks[i] - ticks[i - 1]) / 1e6);
    return timing;
}

struct Edit {
    const char* what;
    // Gets the page to where the edit is typed and types it; false when it cannot.
    std::function<bool(TMainForm&, int run)> prepare;
    std::function<Grid*(TMainForm&)> grid;
};

int LevelRow(TMainForm& f, const QString& name)
{
    Grid* levels = f.pricingPage().AdvStringGridSetupPricingPriceLevels;
    for (int r = 1; r < levels->RowCount(); ++r)
        if (levels->Cells(0, r) == name)
            return r;
    return -1;
}

std::vector<Edit> Edits()
{
    return {
        {"REGULAR price changed",
         [](TMainForm& f, int run) {
             const int row = LevelRow(f, "REGULAR");
             if (row < 1)
                 return false;
             ClickCell(f.pricingPage().AdvStringGridSetupPricingPriceLevels, 0, row);
             Grid* styles = f.pricingPage().AdvStringGridSetupPricingPriceStyles;
             return TypeInto(styles, 4, styles->RowCount() - 2, QString::number(5 + run) + ".55");
         },
         [](TMainForm& f) { return f.pricingPage().AdvStringGridSetupPricingPriceStyles; }},
        {"auto-adjust rule typed on the last level",
         [](TMainForm& f, int run) {
             Grid* levels = f.pricingPage().AdvStringGridSetupPricingPriceLevels;
             ClickCell(levels, 0, levels->RowCount() - 2);
             return TypeInto(f.pricingPage().AdvStringGridPriceAutoAdjust, 0, 0, QString::number(105 + run) + "%");
         },
         [](TMainForm& f) { return f.pricingPage().AdvStringGridPriceAutoAdjust; }},
        {"price style added",
         [](TMainForm& f, int run) {
             Grid* styles = f.pricingPage().AdvStringGridSetupPricingPriceStyles;
             return TypeInto(styles, 0, styles->RowCount() - 1, "ADDED STYLE " + QString::number(run + 1));
         },
         [](TMainForm& f) { return f.pricingPage().AdvStringGridSetupPricingPriceStyles; }},
        {"price level added",
         [](TMainForm& f, int run) {
             Grid* levels = f.pricingPage().AdvStringGridSetupPricingPriceLevels;
             return TypeInto(levels, 0, levels->RowCount() - 1, "ADDED LEVEL " + QString::number(run + 1));
         },
         [](TMainForm& f) { return f.pricingPage().AdvStringGridSetupPricingPriceLevels; }},
    };
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Result {
    double handler = 0, freeze = 0, worstFreeze = 0;
};

// The main window on the installation's data folder, on the Pricing page of system A's first
// POD, and each edit made `runs` times.
std::vector<Result> TimeInstallation(const QString& root, const Installation& in, int runs)
{
    std::printf("%s\n", in.title);
    const QString dataDir = root + "/data";
    if (!WriteInstallation(dataDir, in)) {
        std::fprintf(stderr, "the installation could not be written\n");
        return {};
    }
    auto* form = new TMainForm;
    MainForm = form;
    form->FormCreate();
    form->workspace().exeDir = root + "/";
    form->workspace().defaultDataDir = dataDir;
    form->workspace().customersDir = root + "/customers";
    form->workspace().tasksFolder = root + "/tasks";
    QFile(form->workspace().iniFileName()).open(QIODevice::WriteOnly);
    form->resize(1024, 768);
    form->show();
    Pump(100);
    form->PageControl1->setCurrentWidget(form->Setup);
    Pump();
    form->setupTab().ButtonPricingSetupClick();
    Pump(100);
    std::vector<Result> results;
    for (const Edit& edit : Edits()) {
        std::vector<double> handler, freeze;
        for (int run = 0; run < runs; ++run) {
            if (!edit.prepare(*form, run)) {
                std::fprintf(stderr, "%s: the cell could not be typed into\n", edit.what);
                break;
            }
            const Timing t = TimeCommit(edit.grid(*form));
            handler.push_back(t.handlerMs);
            freeze.push_back(t.freezeMs);
            Pump();
        }
        Result r{Median(handler), Median(freeze), freeze.empty() ? 0 : *std::max_element(freeze.begin(), freeze.end())};
        std::printf("  %-42s handler %8.1f ms   freeze %8.1f ms (worst %.1f)\n", edit.what, r.handler, r.freeze,
                    r.worstFreeze);
        results.push_back(r);
    }
    std::printf("  prices now %d (%d levels x %d styles)\n", form->tables().priceCount, form->tables().priceLevelCount,
                form->tables().priceStyleCount);
    form->close();
    delete form;
    MainForm = nullptr;
    return results;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--write") == 0) {
        QCoreApplication app(argc, argv);
        return WriteInstallation(QString::fromLocal8Bit(argv[2]), kLargest) ? 0 : 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir temp;
    const QString root = argc > 2 ? QString(argv[2]) : temp.path();
    DialogSeam::Activate();
    DialogSeam::SetDialogHandler([](QDialog* d) {
        std::fprintf(stderr, "a dialog was shown: %s\n", qPrintable(d->windowTitle()));
        return 0;
    });
    const std::vector<Result> small = TimeInstallation(root + "/small", kSmall, runs);
    const std::vector<Result> largest = TimeInstallation(root + "/largest", kLargest, runs);
    if (small.size() != 4 || largest.size() != 4)
        return 1;
    std::printf("\n%-42s %10s %10s %8s\n", "freeze of the window (median)", "small", "largest", "ratio");
    const std::vector<Edit> edits = Edits();
    bool under = true;
    for (size_t i = 0; i < 4; ++i) {
        std::printf("%-42s %7.1f ms %7.1f ms %8.1f\n", edits[i].what, small[i].freeze, largest[i].freeze,
                    small[i].freeze > 0 ? largest[i].freeze / small[i].freeze : 0.0);
        under = under && largest[i].worstFreeze < 50;
    }
    std::printf("every edit on the largest installation under 50 ms, worst run included: %s\n", under ? "yes" : "no");
    DialogSeam::Deactivate();
    return 0;
}
