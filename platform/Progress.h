#pragma once
// Long work says how far it has come and learns that it is to stop. The work calls Step or Poll
// as often as it likes (every page, every file); what stands behind them, a dialog that keeps the
// window answering, runs only once `interval` has passed since it last ran, so that a call costs
// a look at the clock. Window-free: the dialog is in ui/ProgressDialog.h.
//
//   progress.Begin("Preparing the report", "Page");
//   for (...) { ...; if (!progress.Step(++pages)) return cancelled(); }
//
// Only the thread that made it calls Begin, Step and Poll; any thread may ask Cancelled.

#include <QElapsedTimer>
#include <QString>

#include <atomic>

class Progress {
public:
    Progress();
    virtual ~Progress() = default;
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // A stage of the work: what it does, what it counts, and of how many when that is known
    // (negative: not known).
    void Begin(const QString& what, const QString& unit, qint64 total = -1);
    // `done` of the stage's units so far. False once the work is to stop.
    [[nodiscard]] bool Step(qint64 done);
    // For work between two steps that may take a while: the figures stay. False once the work
    // is to stop.
    [[nodiscard]] bool Poll();

    bool Cancelled() const { return cancelled_.load(std::memory_order_acquire); }
    void Cancel() { cancelled_.store(true, std::memory_order_release); }

    const QString& What() const { return what_; }
    const QString& Unit() const { return unit_; }
    qint64 Done() const { return done_; }
    qint64 Total() const { return total_; }
    // "Page 1,234 of 42,212", or "Page 1,234" while the total is not known.
    QString Figures() const;

    // The most the work runs between two calls of Serve.
    void SetInterval(int milliseconds) { intervalMs_ = milliseconds; }

protected:
    // Shows the figures and answers the window; may cancel.
    virtual void Serve() = 0;

private:
    bool Due();

    QString what_;
    QString unit_;
    qint64 done_ = 0;
    qint64 total_ = -1;
    int intervalMs_ = 25;
    QElapsedTimer sinceServed_;
    std::atomic<bool> cancelled_{false};
};

// What work stopped by its progress gives as its reason; no one is told it.
QString CancelledText();
