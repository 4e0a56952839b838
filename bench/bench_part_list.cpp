// Spindrel's part list, rebuilt for 1,000 parts of one region (the rebuild runs on every keystroke in the name
// field), against filling the same widget with 1,000 plain rows of the names. "ratio" is the rebuild's time over
// the plain fill's, "aim" its bound.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <QApplication>
#include <QTableWidgetItem>

#include "spindrel/model/CSpindrelDoc.h"
#include "spindrel/model/DocumentShell.h"
#include "spindrel/model/SpindrelSettings.h"
#include "spindrel/ui/CPartListCtrl.h"
#include "spindrel/ui/CSpecForm.h"
#include "spindrel/ui/Desktop.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kParts = 1000;

class QuietShell : public DocumentShell {
public:
    bool PairDep() const override { return false; }
    bool SaveCompressed() const override { return false; }
    void ShowWarning(const char*, const char*) override {}
};

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_RebuildPartList(benchmark::State& state)
{
    QuietShell shell;
    CSpindrelDoc doc(shell);
    for (int index = 0; index < kParts; ++index) {
        CSpecPart& part = *doc.Parts[static_cast<unsigned>(doc.NewPart(CSpecPart::kEngine))];
        part.Name = ("Part " + std::to_string(index)).c_str();
        if (index % 3 == 0)
            part.IgSound = "start.wav";
        part.MutualExcMask = index % 5 == 0 ? 1u : 0u;
    }
    CSpecPart& current = *doc.Parts[0];
    for (int32_t id = 2; id < 100; id += 2)
        current.AddAttachDep(id);
    SpindrelSettings settings;
    QtDesktop desktop;
    CSpecForm form(doc, settings, desktop, nullptr);
    form.ShowDocument();
    form.SelectPart(current.Id);
    form.show();
    CPartListCtrl& list = *form.PartList();
    QStringList names;
    for (int index = 0; index < kParts; ++index)
        names << QStringLiteral("Part %1").arg(index);

    double rebuild = 0;
    double plain = 0;
    double refreshOnly = 0;
    int turn = 0;
    for (auto _ : state) {
        // A keystroke in the name field: the current part's name changes, then the list is rebuilt.
        current.Name = (turn++ % 2 == 0) ? "Block A" : "Block B";
        const Clock::time_point start = Clock::now();
        form.RefreshPartList();
        const Clock::time_point refreshed = Clock::now();
        QApplication::processEvents();
        const Clock::time_point rebuilt = Clock::now();
        refreshOnly += Seconds(start, refreshed);
        rebuild += Seconds(start, rebuilt);

        const Clock::time_point plainStart = Clock::now();
        list.setRowCount(0);
        list.setRowCount(kParts);
        for (int row = 0; row < kParts; ++row)
            list.setItem(row, 0, new QTableWidgetItem(names[row]));
        QApplication::processEvents();
        const Clock::time_point filled = Clock::now();
        plain += Seconds(plainStart, filled);
        state.SetIterationTime(Seconds(start, rebuilt));
        // The plain rows replaced the form's: the form fills the list afresh before the next keystroke.
        list.SetRows(0);
        form.RefreshPartList();
        QApplication::processEvents();
    }
    state.counters["plain_ms"] = 1e3 * plain / static_cast<double>(state.iterations());
    state.counters["refresh_ms"] = 1e3 * refreshOnly / static_cast<double>(state.iterations());
    state.counters["ratio"] = rebuild / plain;
    state.counters["aim"] = 2.0;
}

BENCHMARK(BM_RebuildPartList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
