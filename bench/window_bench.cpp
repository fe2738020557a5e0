// The main window with a large list, offscreen: "Dodaj katalog" (its picker answers at once), the
// suggestions, the list commands and a run of renames over hard links in a work folder, timing
// each step until the window has handled every event it caused, and counting what the model told
// the view. Prints JSON.
//   QT_QPA_PLATFORM=offscreen window_bench CORPUS WORK_FOLDER [half|every-other] [JOBS]
// The half of the rows that the selection commands work on is the first half (a shift-click), or
// every other row (the most runs a selection can have). JOBS is the number of worker threads of
// "Sugeruj nazwy" (default: the program's own choice). A timer that fires as often as the event
// loop lets it measures the longest pause between two handled events of each step.

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTimer>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "TreeWalk.h"
#include "app/Desktop.h"
#include "app/Edycyjny.h"
#include "app/Glowny.h"
#include "app/Informacyjny.h"
#include "app/ListView.h"
#include "app/Opcjonalny.h"
#include "workflow/FileList.h"

namespace {

using sonikor::TFileList;

// Mirrors a tree as folders of hard links: renaming a link leaves the corpus as it was.
long LinkTree(const std::string& from, const std::string& to)
{
    if (::mkdir(to.c_str(), 0755) != 0) {
        return -1;
    }
    DIR* dir = ::opendir(from.c_str());
    if (dir == nullptr) {
        return -1;
    }
    long linked = 0;
    std::vector<std::string> subfolders;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name[0] == '.') {
            continue;
        }
        if (entry->d_type == DT_DIR) {
            subfolders.push_back(name);
        } else if (::link((from + "/" + name).c_str(), (to + "/" + name).c_str()) == 0) {
            ++linked;
        }
    }
    ::closedir(dir);
    for (const std::string& name : subfolders) {
        const long more = LinkTree(from + "/" + name, to + "/" + name);
        if (more < 0) {
            return -1;
        }
        linked += more;
    }
    return linked;
}

long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(std::string(field).size()));
        }
    }
    return -1;
}

// Counts what the model and the selection model announce.
class TSignalCounter {
public:
    TSignalCounter(QAbstractItemModel& model, QItemSelectionModel& selection)
    {
        Count(model, &QAbstractItemModel::rowsInserted, "rowsInserted");
        Count(model, &QAbstractItemModel::rowsRemoved, "rowsRemoved");
        Count(model, &QAbstractItemModel::modelReset, "modelReset");
        Count(model, &QAbstractItemModel::dataChanged, "dataChanged");
        Count(model, &QAbstractItemModel::layoutChanged, "layoutChanged");
        Count(selection, &QItemSelectionModel::selectionChanged, "selectionChanged");
    }

    std::map<std::string, long> Take()
    {
        std::map<std::string, long> taken;
        for (auto& [name, count] : counts) {
            if (count != 0) {
                taken[name] = count;
            }
            count = 0;
        }
        return taken;
    }

private:
    template <typename Object, typename Signal>
    void Count(Object& object, Signal signal, const char* name)
    {
        counts[name] = 0;
        QObject::connect(&object, signal, [this, name] { ++counts[name]; });
    }

    std::map<std::string, long> counts;
};

struct TStep {
    std::string Name;
    bool Command = false;  // a list command, held to the 0.2 s target
    double Seconds = 0;
    std::size_t RowsBefore = 0;
    std::size_t RowsAfter = 0;
    long ResidentKiB = 0;  // after the step
    long PeakKiB = 0;      // the high-water mark after the step
    double LongestPause = 0;  // seconds between two handled events (the start and end included)
    std::map<std::string, long> Signals;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string pattern = argc >= 4 ? argv[3] : "half";
    const long jobs = argc == 5 ? std::strtol(argv[4], nullptr, 10) : 0;
    if (argc < 3 || argc > 5 || (pattern != "half" && pattern != "every-other") || jobs < 0 || jobs > 1024) {
        std::fprintf(stderr, "usage: window_bench CORPUS WORK_FOLDER [half|every-other] [JOBS]\n");
        return 2;
    }
    const std::string corpus = argv[1];
    const std::string work = argv[2];
    QApplication application(argc, argv);

    if (::mkdir(work.c_str(), 0755) != 0) {
        std::fprintf(stderr, "window_bench: can't make %s\n", work.c_str());
        return 1;
    }
    // Subfolders on, and the key of the other benchmarks; the window only reads this file.
    const std::string iniPath = work + "/Sonikor.ini";
    std::ofstream(iniPath) << "[Opcje]\nKlucz=%4. %1 - %2 [%3, %5, %6, %7]\nPodkatalogi=1\nTenSam=1\n";
    const std::string linked = work + "/links";
    const long links = LinkTree(corpus, linked);
    if (links < 0) {
        std::fprintf(stderr, "window_bench: can't link %s into %s\n", corpus.c_str(), linked.c_str());
        return 1;
    }

    long messages = 0;
    sonikor::TDesktop desktop;
    QStringList picked;  // what the next picker returns
    desktop.RunPicker = [&picked](QFileDialog&) { return picked; };
    desktop.ShowMessage = [&messages](QWidget*, QMessageBox::Icon, const QString&, const QString&) { ++messages; };
    desktop.OpenAddress = [](const QString&) {};

    sonikor::TGlowna glowna(iniPath, desktop);
    sonikor::TOpcjonalna opcjonalna(iniPath, glowna, glowna, desktop);
    sonikor::TInformacyjna informacyjna(desktop, &glowna);
    sonikor::TEdycyjna edycyjna(glowna.FileList(), &glowna);
    glowna.SetDialogs(opcjonalna, informacyjna, edycyjna);
    glowna.SuggestJobs = static_cast<unsigned>(jobs);
    glowna.show();
    QApplication::processEvents();

    const long emptyWindowKiB = StatusKiB("VmRSS:");
    TFileList& list = glowna.FileList();
    TSignalCounter counter(*glowna.Lista->model(), *glowna.Lista->selectionModel());
    std::vector<TStep> steps;
    long peakWithFullList = 0;
    auto step = [&](const char* name, bool command, auto action) {
        TStep done;
        done.Name = name;
        done.Command = command;
        done.RowsBefore = list.Count();
        counter.Take();
        QElapsedTimer timer;
        timer.start();
        // Fires whenever the event loop gets to it: the gaps between its calls are the pauses.
        qint64 lastEvent = 0;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = timer.nsecsElapsed();
            longest = std::max(longest, now - lastEvent);
            lastEvent = now;
        });
        ticker.start();
        action();
        ticker.stop();
        longest = std::max(longest, timer.nsecsElapsed() - lastEvent);
        done.LongestPause = static_cast<double>(longest) / 1e9;
        // What the view put off (layout, the repaint of the visible rows) belongs to the step.
        glowna.Lista->viewport()->repaint();
        QApplication::processEvents();
        done.Seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        done.RowsAfter = list.Count();
        done.ResidentKiB = StatusKiB("VmRSS:");
        done.PeakKiB = StatusKiB("VmHWM:");
        done.Signals = counter.Take();
        steps.push_back(done);
    };
    auto selectHalf = [&list, &pattern] {
        TFileList::Batch batch(list);
        const bool everyOther = pattern == "every-other";
        const std::size_t end = everyOther ? list.Count() : list.Count() / 2;
        for (std::size_t row = 0; row < end; row += everyOther ? 2 : 1) {
            list.SetSelected(row, true);
        }
    };

    auto addFolder = [&](const std::string& folder) {
        picked = QStringList{QString::fromStdString(folder)};
        glowna.DodajKatalogClick();
    };
    // The file dialog hands over its files one by one; 10 000 of them, as a user picks a large folder's files
    // (first, while the list has never held a row).
    std::vector<std::string> files;
    bench::WalkMp3(corpus, files);
    files.resize(std::min<std::size_t>(files.size(), 10000));
    step("Dodaj plik (10 000 files chosen)", false, [&] {
        picked.clear();
        for (const std::string& file : files) {
            picked.push_back(QString::fromStdString(file));
        }
        glowna.DodajPlikClick();
    });
    step("Usuń wszystkie (the chosen files)", true, [&] { glowna.UsunWszystkie1Click(); });
    step("Dodaj katalog", false, [&] { addFolder(corpus); });
    step("Sugeruj nazwy", false, [&] { glowna.SugerujNazwyClick(); });
    peakWithFullList = StatusKiB("VmHWM:");
    // Twice more, for a median that a passing load can't make.
    step("Sugeruj nazwy (second run)", false, [&] { glowna.SugerujNazwyClick(); });
    step("Sugeruj nazwy (third run)", false, [&] { glowna.SugerujNazwyClick(); });
    step("Zaznacz wszystkie", true, [&] { glowna.ZaznaczWszystkie1Click(); });
    step("Usuń wszystkie", true, [&] { glowna.UsunWszystkie1Click(); });
    step("Dodaj katalog (again)", false, [&] { addFolder(corpus); });
    step(pattern == "half" ? "select the first half (set-up)" : "select every other row (set-up)", false, selectHalf);
    step("Odwróć zaznaczenie", true, [&] { glowna.OdwrocZaznaczenie1Click(); });
    step("Usuń zaznaczone (half of the rows)", true, [&] { glowna.UsunZaznaczone1Click(); });
    step("Usuń wszystkie (the other half)", true, [&] { glowna.UsunWszystkie1Click(); });
    step("Dodaj katalog (work folder)", false, [&] { addFolder(linked); });
    step("Sugeruj nazwy (work folder)", false, [&] { glowna.SugerujNazwyClick(); });
    step("Zmień nazwy", false, [&] { glowna.ZmienNazwyClick(); });

    std::size_t mostRows = 0;
    for (const TStep& s : steps) {
        mostRows = std::max(mostRows, s.RowsAfter);
    }
    std::printf("{\n  \"rows\": %zu,\n  \"pattern\": \"%s\",\n  \"jobs\": %ld,\n  \"messages\": %ld,\n  \"vm_hwm_after_suggestions_kib\": %ld,\n"
                "  \"vm_hwm_kib\": %ld,\n  \"rss_empty_window_kib\": %ld,\n  \"steps\": [\n",
                mostRows, pattern.c_str(), jobs, messages, peakWithFullList, StatusKiB("VmHWM:"), emptyWindowKiB);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TStep& s = steps[i];
        std::printf("    {\"name\": \"%s\", \"command\": %s, \"seconds\": %.6f, \"rows_before\": %zu, "
                    "\"rows_after\": %zu, \"rss_kib\": %ld, \"hwm_kib\": %ld, \"longest_pause\": %.6f, \"signals\": {",
                    s.Name.c_str(), s.Command ? "true" : "false", s.Seconds, s.RowsBefore, s.RowsAfter, s.ResidentKiB,
                    s.PeakKiB, s.LongestPause);
        const char* separator = "";
        for (const auto& [name, count] : s.Signals) {
            std::printf("%s\"%s\": %ld", separator, name.c_str(), count);
            separator = ", ";
        }
        std::printf("}}%s\n", i + 1 < steps.size() ? "," : "");
    }
    std::printf("  ]\n}\n");
    return 0;
}
