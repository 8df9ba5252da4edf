// Google Benchmark on Qt's offscreen platform: a new game against the floor
// of decoding the same pictures with libjpeg alone, a card click up to its
// face painted, and one idle clock tick.
//
// Prints one line per benchmark: "name median_ms min_ms max_ms repetitions",
// the statistics taken over the repetitions (--benchmark_repetitions). Each
// counter adds a line "name:counter ..." (times per iteration in ms: cpu_ms
// the process's CPU time, floor_ms the floor's, handler_ms a click's whole
// handler).
#include "Harness.h"

#include "platform/pictures/JpegImage.h"

#include <benchmark/benchmark.h>

#include <QEvent>
#include <QWidget>

#include <jpeglib.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the whole process (every thread: Qt converts large pictures on
// worker threads). On a busy machine it is steadier than the wall clock,
// which also counts the time other processes had the cores.
double processCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Wall and process CPU time of a piece of work, summed over the iterations.
struct Tally {
    template <class Work>
    void Time(Work&& work)
    {
        const auto wall0 = Clock::now();
        const double cpu0 = processCpuSeconds();
        work();
        cpu += processCpuSeconds() - cpu0;
        wallLast = std::chrono::duration<double>(Clock::now() - wall0).count();
        wall += wallLast;
    }
    void Report(benchmark::State& state, const std::string& name) const
    {
        using benchmark::Counter;
        state.counters[name + "_ms"] = Counter(wall * 1000.0, Counter::kAvgIterations);
        state.counters[name + "_cpu_ms"] = Counter(cpu * 1000.0, Counter::kAvgIterations);
    }
    double wall = 0;
    double cpu = 0;
    double wallLast = 0;
};

// ---- New game ------------------------------------------------------------

// The floor of a new game: the same files read in one go and decoded by
// libjpeg into fresh RGB buffers, nothing else.
std::vector<unsigned char> readFile(const char* path)
{
    std::vector<unsigned char> bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        std::fseek(f, 0, SEEK_END);
        bytes.resize(static_cast<size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
    return bytes;
}

size_t decodeFile(const char* path)
{
    const std::vector<unsigned char> bytes = readFile(path);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(cinfo.output_width) * 3;
    const size_t size = stride * cinfo.output_height;
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[size]);  // left uninitialised, as a picture is
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.get() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.get());
    return size;
}

void floorDecode(bool easy)
{
    size_t bytes = decodeFile(easy ? "Data/Pics/Back/backL.jpg" : "Data/Pics/Back/backS.jpg");
    bytes += decodeFile("Data/Pics/Back/backR_1.jpg");
    for (int n = 0; n < (easy ? 16 : 36); ++n)
        bytes += decodeFile("Data/Pics/leer.jpg");
    benchmark::DoNotOptimize(bytes);
}

// Between the two: the program's own decoder object (file read and libjpeg
// decode into its picture) on the same files, still without widgets.
void decoderDecode(platform::JpegImage& decoder, bool easy)
{
    decoder.LoadFromFile(easy ? "Data\\Pics\\Back\\backL.jpg" : "Data\\Pics\\Back\\backS.jpg");
    decoder.LoadFromFile("Data\\Pics\\Back\\backR_1.jpg");
    for (int n = 0; n < (easy ? 16 : 36); ++n)
        decoder.LoadFromFile("Data\\Pics\\leer.jpg");
    benchmark::DoNotOptimize(decoder.Picture().constBits());
}

// NewGame and its floors in the same iterations, one after the other, so
// that a busy machine weighs on all of them alike. The benchmark's time is
// NewGame's wall time; the counters give its CPU time (cpu_ms) and the wall
// and CPU times of the floor (floor_ms, floor_cpu_ms) and of the program's
// decoder alone (decoder_ms, decoder_cpu_ms).
void BM_NewGame(benchmark::State& state)
{
    const bool easy = state.range(0) == 0;
    bench::StartProgram(easy);
    platform::JpegImage decoder;
    Tally floor, ownDecoder, program;
    for (auto _ : state) {
        floor.Time([&] { floorDecode(easy); });
        ownDecoder.Time([&] { decoderDecode(decoder, easy); });
        ++bench::Now();  // a new second: a new deal, as a player would get
        program.Time([] { Game->NewGame(); });
        state.SetIterationTime(program.wallLast);
        // What the event loop would do before the next event: paint the board.
        bench::Flush();
    }
    state.counters["cpu_ms"] = benchmark::Counter(program.cpu * 1000.0, benchmark::Counter::kAvgIterations);
    floor.Report(state, "floor");
    ownDecoder.Report(state, "decoder");
    if (!bench::Errors().empty())
        state.SkipWithError(bench::Errors().front().c_str());
}

// ---- A click -------------------------------------------------------------

// Notes the moment the card's first paint has finished: the filter hands the
// paint event on to the widget itself and returns once it is done.
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || inside_)
            return false;
        inside_ = true;
        watched->event(event);
        inside_ = false;
        if (!painted)
            paintedAt = Clock::now();
        painted = true;
        return true;
    }
    bool painted = false;
    Clock::time_point paintedAt;

private:
    bool inside_ = false;
};

using CardHandler = void (TGame::*)();
const CardHandler oddCards[] = {&TGame::img_Pic01Click, &TGame::img_Pic03Click, &TGame::img_Pic05Click,
                                &TGame::img_Pic07Click, &TGame::img_Pic09Click, &TGame::img_Pic11Click,
                                &TGame::img_Pic13Click, &TGame::img_Pic15Click};

// range(0): 0 easy, 1 hard. The time runs from the handler's entry to the
// end of the card's first paint; the counter "handler_ms" is the whole
// handler in the same iterations (the face, the card disabled, the pick, the
// click sound read and handed to a sound output that returns at once).
void BM_CardClick(benchmark::State& state)
{
    const bool easy = state.range(0) == 0;
    bench::StartProgram(easy);
    double handlerTotal = 0;
    int i = 0;
    for (auto _ : state) {
        // A fresh board with every card face down, painted and settled.
        ++bench::Now();
        Game->NewGame();
        bench::Flush();
        const int slot = i++ % 8;
        QWidget* card = Game->Card(2 * slot + 1).Widget();
        PaintWatch watch;
        card->installEventFilter(&watch);

        const auto t0 = Clock::now();
        (Game->*oddCards[slot])();
        const auto t1 = Clock::now();

        card->removeEventFilter(&watch);
        if (!watch.painted) {
            state.SkipWithError("the card's face was not painted inside its click handler");
            break;
        }
        if (openCount != 1) {
            state.SkipWithError("the click did not turn the card");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(watch.paintedAt - t0).count());
        handlerTotal += std::chrono::duration<double, std::milli>(t1 - t0).count();
    }
    state.counters["handler_ms"] = benchmark::Counter(handlerTotal, benchmark::Counter::kAvgIterations);
    if (!bench::Errors().empty())
        state.SkipWithError(bench::Errors().front().c_str());
}

// ---- An idle tick ---------------------------------------------------------

// One card open, the clock standing within its second: the tick reads the
// clock and finds nothing to change.
void BM_IdleTick(benchmark::State& state)
{
    bench::StartProgram(state.range(0) == 0);
    Game->img_Pic01Click();
    bench::Flush();
    Game->TimerTick();
    for (auto _ : state)
        Game->TimerTick();
    if (!bench::Errors().empty())
        state.SkipWithError(bench::Errors().front().c_str());
}

BENCHMARK(BM_NewGame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardClick)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Collects the time per iteration of every repetition and prints the median,
// minimum and maximum in milliseconds.
class SummaryReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.benchmark_name();
            if (run.error_occurred) {
                errors_[name] = run.error_message;
                continue;
            }
            const double ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000.0;
            record(name, ms);
            for (const auto& [key, counter] : run.counters)
                record(name + ":" + key, counter.value);
        }
    }

    void Finalize() override
    {
        for (const std::string& name : order_) {
            std::vector<double> t = times_[name];
            std::sort(t.begin(), t.end());
            const size_t n = t.size();
            const double median = n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
            std::printf("%s %.6f %.6f %.6f %zu\n", name.c_str(), median, t.front(), t.back(), n);
        }
        for (const auto& [name, message] : errors_)
            std::printf("%s ERROR %s\n", name.c_str(), message.c_str());
        std::fflush(stdout);
    }

private:
    void record(const std::string& name, double ms)
    {
        if (!times_.count(name))
            order_.push_back(name);
        times_[name].push_back(ms);
    }

    std::vector<std::string> order_;
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, std::string> errors_;
};

}  // namespace

int main(int argc, char** argv)
{
    bench::InitializeProcess(argc, argv, true);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bench::Shutdown();
    return 0;
}
