// Sound output through ALSA, driven from a thread of its own so that a
// stalled device can't hold the game.
#include "SoundOutput.h"

#include "SoundLibraries.h"

#include <alloca.h>
#include <locale.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

SoundOutput*& current()
{
    static SoundOutput* output = nullptr;
    return output;
}

// alsa-lib writes its own lines to stderr; we say once what matters.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The reason for an error code in English, whatever the locale: the line
// it goes into is English. ALSA's own codes come only from a loaded alsa-lib.
std::string cause(int err)
{
    err = std::abs(err);
    if (err >= SND_ERROR_BEGIN)
        return Alsa().snd_strerror(-err);
    static const locale_t english = newlocale(LC_ALL_MASK, "C", nullptr);
    return english ? strerror_l(err, english) : "error " + std::to_string(err);
}

// The codes a sound server's ALSA plugin gives when nothing answers on the
// server's socket.
bool serverGone(int err)
{
    err = std::abs(err);
    return err == ECONNREFUSED || err == EHOSTDOWN || err == ENOTCONN || err == ECONNRESET;
}

std::string describe(const Sound& sound)
{
    const char* channels = sound.channels == 1 ? "mono" : sound.channels == 2 ? "stereo" : nullptr;
    return "16-bit " + (channels ? std::string(channels) : std::to_string(sound.channels) + " channels") + " at "
           + std::to_string(sound.sampleRate) + " Hz";
}

Clock::duration lengthOf(const Sound& sound)
{
    const long long frames = static_cast<long long>(sound.samples.size()) / sound.channels;
    return std::chrono::microseconds(frames * 1'000'000 / sound.sampleRate);
}

// The latency asked of the device. The buffer holds a whole click, written
// without a pause, so that a busy machine can't starve it half-way. The period sets how often a sound server takes the next frames:
// PipeWire on a busy machine skipped parts of long sounds with 10 ms
// periods, never with 25 ms, and with 25 ms it confirms the end of a drain
// about 35 to 60 ms after the sound's end.
constexpr unsigned PeriodMicroseconds = 25000;
constexpr unsigned BufferMicroseconds = 200000;

// A sound server's new stream starts a moment late and skips what was
// written for that moment: through PulseAudio the first 8 to 10 ms of each
// click were lost. A sixtieth of a second of silence ahead of the sound
// keeps it whole.
constexpr int LeadInDivisor = 60;

// PipeWire's Pulse server plays whole periods of its graph only: the rest
// of a stream's last period waits for frames that never come, and the
// sound's end (up to 21 ms of a click) goes unheard, or is heard late,
// before the next sound. A twentieth of a second of silence after the
// sound, more than the graph's longest period, is what waits instead.
constexpr int LeadOutDivisor = 20;

// Asks the device for the sound's format and the latency above, and lets it
// start as soon as the first frames arrive.
int setFormat(const AlsaLibrary& alsa, snd_pcm_t* pcm, const Sound& sound)
{
    // The parameters on the stack and zeroed, as snd_pcm_hw_params_alloca
    // and snd_pcm_sw_params_alloca give them, sized by the loaded alsa-lib.
    auto* hw = static_cast<snd_pcm_hw_params_t*>(alloca(alsa.snd_pcm_hw_params_sizeof()));
    std::memset(hw, 0, alsa.snd_pcm_hw_params_sizeof());
    int err = alsa.snd_pcm_hw_params_any(pcm, hw);
    if (err >= 0)
        err = alsa.snd_pcm_hw_params_set_rate_resample(pcm, hw, 1);
    if (err >= 0)
        err = alsa.snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (err >= 0)
        err = alsa.snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16);
    if (err >= 0)
        err = alsa.snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(sound.channels));
    if (err >= 0)
        err = alsa.snd_pcm_hw_params_set_rate(pcm, hw, static_cast<unsigned>(sound.sampleRate), 0);
    if (err < 0)
        return err;
    // Latency is only asked for: a device that can't meet it plays anyway
    // with what it can do.
    unsigned buffer = BufferMicroseconds;
    unsigned period = PeriodMicroseconds;
    alsa.snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &buffer, nullptr);
    alsa.snd_pcm_hw_params_set_period_time_near(pcm, hw, &period, nullptr);
    err = alsa.snd_pcm_hw_params(pcm, hw);
    if (err < 0)
        return err;

    auto* sw = static_cast<snd_pcm_sw_params_t*>(alloca(alsa.snd_pcm_sw_params_sizeof()));
    std::memset(sw, 0, alsa.snd_pcm_sw_params_sizeof());
    err = alsa.snd_pcm_sw_params_current(pcm, sw);
    if (err >= 0)
        err = alsa.snd_pcm_sw_params_set_start_threshold(pcm, sw, 1);
    if (err >= 0)
        err = alsa.snd_pcm_sw_params(pcm, sw);
    return err;
}

std::chrono::microseconds framesTime(long long frames, int rate)
{
    return std::chrono::microseconds(frames * 1'000'000 / rate);
}

const char* stateName(snd_pcm_state_t state)
{
    switch (state) {
    case SND_PCM_STATE_OPEN: return "open";
    case SND_PCM_STATE_SETUP: return "set up";
    case SND_PCM_STATE_PREPARED: return "prepared";
    case SND_PCM_STATE_RUNNING: return "running";
    case SND_PCM_STATE_XRUN: return "run dry";
    case SND_PCM_STATE_DRAINING: return "draining";
    case SND_PCM_STATE_PAUSED: return "paused";
    case SND_PCM_STATE_SUSPENDED: return "suspended";
    case SND_PCM_STATE_DISCONNECTED: return "disconnected";
    default: return "in an unknown state";
    }
}

}  // namespace

// The hand-over of one sound at a time from the game's thread to the device
// thread, and what the device thread has seen of it. The device thread keeps
// its own reference: it may outlive the output while it hangs in a stalled
// server.
struct AlsaSoundOutput::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Sound> next;  // handed over, not yet taken
    bool busy = false;          // from the hand-over until the device thread is done with it
    std::string trouble;        // how the last sound failed; empty when it played
    bool quit = false;
    // Progress of the sound in hand: when the device last took frames or its
    // delay last fell (or the time it is known to play until), whether the
    // stream has taken its first frames, and what was seen last.
    Clock::time_point progressAt;
    bool flowing = false;
    std::string seen;
    bool givenUp = false;  // the game's thread no longer waits for this sound
    bool played = false;   // the device thread played the last sound to its end
};

namespace {

// ALSA's default device as the device thread holds it. Each call may block
// as long as the device or its server does. alsa-lib is loaded when the
// device is first opened.
class Device {
public:
    explicit Device(AlsaSoundOutput::Shared& shared) : shared_(shared) {}
    ~Device() { Close(); }

    // Plays the sound to its end: every frame written (between a lead-in
    // and a lead-out of silence for a sound server), then waited for until
    // the device has played the sound's last one. Returns what went wrong, empty when the sound
    // was played.
    std::string Play(const Sound& sound)
    {
        seen("opening the device");
        std::string trouble = open(sound);
        if (!trouble.empty())
            return trouble;
        // A server's stream that still runs takes the sound as it is: a
        // restart would reconnect it, and cut what the server still plays.
        const snd_pcm_state_t state = alsa_->snd_pcm_state(pcm_);
        if (state != SND_PCM_STATE_PREPARED && !(keepOpen_ && state == SND_PCM_STATE_RUNNING)) {
            seen("preparing the device");
            const int err = alsa_->snd_pcm_prepare(pcm_);
            if (err < 0)
                return stopped(err);
            flowing(false);
        }
        seen("writing the sound");
        if (keepOpen_) {
            const std::vector<int16_t> silence(static_cast<size_t>(sound.sampleRate / LeadInDivisor * sound.channels));
            if (const int err = write(silence.data(), silence.size(), sound.channels); err < 0)
                return stopped(err);
        }
        if (const int err = write(sound.samples.data(), sound.samples.size(), sound.channels); err < 0)
            return stopped(err);
        if (keepOpen_) {
            const std::vector<int16_t> silence(static_cast<size_t>(sound.sampleRate / LeadOutDivisor * sound.channels));
            if (const int err = write(silence.data(), silence.size(), sound.channels); err < 0)
                return stopped(err);
            return followServer(sound);
        }
        // A drain plays at most a full buffer: that long it may take
        // without showing progress.
        seen("draining the device");
        progress(Clock::now() + framesTime(static_cast<long long>(bufferFrames_), sound.sampleRate), false);
        const int err = alsa_->snd_pcm_drain(pcm_);
        if (err < 0)
            return stopped(err);
        Close();
        return {};
    }

    bool IsOpen() const { return pcm_ != nullptr; }

    void Close()
    {
        if (pcm_)
            alsa_->snd_pcm_close(pcm_);
        pcm_ = nullptr;
        keepOpen_ = false;
        channels_ = rate_ = 0;
    }

private:
    // What the device thread is doing or has seen last, for the line the
    // player reads when the sound is given up.
    void seen(std::string what)
    {
        const std::lock_guard lock(shared_.mutex);
        shared_.seen = std::move(what);
    }
    void flowing(bool yes)
    {
        const std::lock_guard lock(shared_.mutex);
        shared_.flowing = yes;
    }
    // Progress until `until` (now, or a time the device is known to play to).
    void progress(Clock::time_point until, bool framesTaken)
    {
        const std::lock_guard lock(shared_.mutex);
        shared_.progressAt = std::max(shared_.progressAt, until);
        shared_.flowing = shared_.flowing || framesTaken;
        shared_.changed.notify_all();
    }
    bool givenUp()
    {
        const std::lock_guard lock(shared_.mutex);
        return shared_.givenUp;
    }

    // A sound server's stream is not drained: PipeWire confirms a drain once
    // it has taken the last frames, and the stop that ends the drain then
    // cuts the last period the server still plays. Instead the stream is
    // followed until the server has played its end, and left to run dry.
    // How that end shows differs by plugin:
    // - PipeWire's: the stream runs dry (an underrun) once the server has
    //   taken every frame; from then on the delay stands still at what the
    //   server and its sink still hold, a wireless sink's latency included.
    // - PulseAudio's, on PulseAudio or on PipeWire's Pulse server: the
    //   stream keeps running and its buffer never reads as empty; the delay
    //   falls to (nearly) zero and stays there.
    // - Either, where the buffer reads as empty while running: the delay is
    //   what remains.
    // A stream that takes no frames and whose delay does not fall is given
    // up, with a longer allowance before its first frames.
    std::string followServer(const Sound& sound)
    {
        using namespace std::chrono;
        const auto written = Clock::now();
        const auto latest = written + lengthOf(sound) + AlsaSoundOutput::MaxHold;
        snd_pcm_sframes_t lastAvail = -1, lastDelay = -1;
        snd_pcm_state_t lastState = SND_PCM_STATE_OPEN;
        Clock::time_point zeroSince{};  // the epoch: the delay is not at zero
        progress(written, false);
        for (;;) {
            // Reading what is free first lets the plugin notice an underrun.
            const snd_pcm_sframes_t avail = alsa_->snd_pcm_avail_update(pcm_);
            const snd_pcm_state_t state = alsa_->snd_pcm_state(pcm_);
            snd_pcm_sframes_t delay = 0;
            const int delayErr = alsa_->snd_pcm_delay(pcm_, &delay);
            const auto now = Clock::now();
            if (state == SND_PCM_STATE_XRUN) {
                // The delay no longer falls: the server plays what it holds.
                const auto end = soundEnd(now, delayErr < 0 ? 0 : delay, sound.sampleRate);
                progress(end, true);
                std::this_thread::sleep_until(end);
                return {};
            }
            if (state != SND_PCM_STATE_RUNNING || avail < 0 || delayErr < 0)
                return stopped(avail < 0 ? static_cast<int>(avail) : delayErr < 0 ? delayErr : -EIO);
            const bool taken = lastAvail >= 0 && avail > lastAvail;
            if (taken || (lastDelay >= 0 && delay < lastDelay) || state != lastState)
                progress(now, taken || (lastDelay >= 0 && delay < lastDelay));
            const bool still = delay == lastDelay && !taken;
            lastAvail = avail;
            lastDelay = delay;
            lastState = state;
            if (static_cast<snd_pcm_uframes_t>(avail) >= bufferFrames_) {
                const auto end = soundEnd(now, delay, sound.sampleRate);
                progress(end, true);
                std::this_thread::sleep_until(end);
                return {};
            }
            // Stuck at (nearly) zero: less than a period left, which the
            // server plays without telling.
            if (delay <= static_cast<snd_pcm_sframes_t>(periodFrames_) && still) {
                if (zeroSince == Clock::time_point{})
                    zeroSince = now;
                if (now - zeroSince >= ZeroFor) {
                    const auto end = soundEnd(now, delay, sound.sampleRate);
                    progress(end, true);
                    std::this_thread::sleep_until(end);
                    return {};
                }
            } else {
                zeroSince = {};
            }
            char text[160];
            std::snprintf(text, sizeof text, "the stream %s, %ld of %lu frames free, a delay of %ld frames",
                          stateName(state), static_cast<long>(avail), static_cast<unsigned long>(bufferFrames_),
                          static_cast<long>(delay));
            seen(text);
            if (now > latest || givenUp())
                return stopped(-ETIMEDOUT);
            std::this_thread::sleep_for(milliseconds(2));
        }
    }

    // When the sound's last frame is heard, with `delay` frames still to
    // play at `now`: the silence after it comes last.
    static Clock::time_point soundEnd(Clock::time_point now, snd_pcm_sframes_t delay, int rate)
    {
        const long long beforeSilence = static_cast<long long>(delay) - rate / LeadOutDivisor;
        return now + framesTime(std::max(beforeSilence, 0LL), rate);
    }

    // How long a delay below a period must stand still to mean the end:
    // PipeWire's Pulse server stops counting it down once its graph holds
    // the rest.
    static constexpr auto ZeroFor = std::chrono::milliseconds(25);

    // Writes every frame; blocks while the device's buffer is full. Written
    // a quarter buffer at a time, so that a long sound shows its progress:
    // once the buffer is full, each write that returns means the device
    // took frames.
    int write(const int16_t* samples, size_t count, int channels)
    {
        const snd_pcm_uframes_t frames = count / static_cast<size_t>(channels);
        const snd_pcm_uframes_t chunk = std::max<snd_pcm_uframes_t>(bufferFrames_ / 4, 1);
        for (snd_pcm_uframes_t done = 0; done < frames;) {
            snd_pcm_sframes_t n =
                alsa_->snd_pcm_writei(pcm_, samples + done * channels, std::min(chunk, frames - done));
            if (n < 0) {
                n = alsa_->snd_pcm_recover(pcm_, static_cast<int>(n), 1);
                flowing(false);
            }
            if (n < 0)
                return static_cast<int>(n);
            done += static_cast<snd_pcm_uframes_t>(n);
            progress(Clock::now(), done > bufferFrames_);
            if (givenUp())
                return -ETIMEDOUT;
        }
        return 0;
    }

    std::string open(const Sound& sound)
    {
        if (pcm_ && channels_ == sound.channels && rate_ == sound.sampleRate)
            return {};
        Close();
        const AlsaLibrary& alsa = Alsa();
        if (!alsa.trouble.empty())
            return "no sound device (cannot load alsa-lib: " + alsa.trouble + ")";
        alsa_ = &alsa;
        alsa.snd_lib_error_set_handler(quietAlsa);
        // Opened without blocking: a device held by another program answers
        // "busy" at once instead of holding the sound until it is free. The
        // writes and the drain then block: this thread waits for the sound.
        snd_pcm_t* pcm = nullptr;
        int err = alsa.snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        if (err < 0) {
            if (serverGone(err))
                return "no sound server answering";
            return (err == -EBUSY ? "sound device busy (" : "no sound device (") + cause(err) + ")";
        }
        err = alsa.snd_pcm_nonblock(pcm, 0);
        if (err >= 0 && (err = setFormat(alsa, pcm, sound)) < 0) {
            // A sound server without any output refuses the stream itself:
            // PulseAudio with an I/O error, PipeWire 1.x with "no such
            // file" (it finds no sink to link the stream to).
            const bool server = alsa.snd_pcm_type(pcm) == SND_PCM_TYPE_IOPLUG;
            alsa.snd_pcm_close(pcm);
            if (serverGone(err))
                return "no sound server answering";
            if (server && (err == -EIO || err == -ENOENT))
                return "the sound server refuses a stream (no output device)";
            return "the sound device refuses " + describe(sound) + " (" + cause(err) + ")";
        }
        if (err < 0) {
            alsa.snd_pcm_close(pcm);
            return "the sound device can't switch to blocking writes (" + cause(err) + ")";
        }
        pcm_ = pcm;
        keepOpen_ = alsa.snd_pcm_type(pcm) == SND_PCM_TYPE_IOPLUG;
        alsa.snd_pcm_get_params(pcm, &bufferFrames_, &periodFrames_);
        channels_ = sound.channels;
        rate_ = sound.sampleRate;
        return {};
    }

    // A device that failed while playing is closed: the next sound opens it
    // anew, which also reaches a sound server that has been restarted.
    std::string stopped(int err)
    {
        Close();
        if (serverGone(err))
            return "no sound server answering";
        return "the sound device stopped (" + cause(err) + ")";
    }

    AlsaSoundOutput::Shared& shared_;
    const AlsaLibrary* alsa_ = nullptr;  // set once the device was first opened
    snd_pcm_t* pcm_ = nullptr;
    bool keepOpen_ = false;
    snd_pcm_uframes_t bufferFrames_ = 0;
    snd_pcm_uframes_t periodFrames_ = 0;
    int channels_ = 0;
    int rate_ = 0;
};

}  // namespace

namespace {

// Device threads given up while they hang, and not yet ended. PipeWire's
// ALSA plugin now and then misses the end of a drain on a busy machine and
// waits for ever; a fresh thread with a fresh connection plays on. A server
// that stalls makes every thread hang, so only a few are given up.
std::atomic<int> givenUp{0};
constexpr int MaxGivenUp = 3;
constexpr auto GiveUpAfter = std::chrono::seconds(2);

void runDevice(std::shared_ptr<AlsaSoundOutput::Shared> shared)
{
    // A device that writes into a pipe (ALSA's file device, a pipe to a
    // command) whose reader has gone would end the whole game with SIGPIPE.
    // Blocked in this thread, where ALSA writes, the write fails with EPIPE
    // instead and the device reports a failure like any other.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);

    auto& s = *shared;
    Device device(s);
    std::unique_lock lock(s.mutex);
    for (;;) {
        // An open device with nothing to play is closed after a while, so
        // that the sound server can let its sink sleep.
        const auto wanted = [&] { return s.next || s.quit; };
        if (device.IsOpen()) {
            if (!s.changed.wait_for(lock, AlsaSoundOutput::IdleClose, wanted)) {
                lock.unlock();
                device.Close();
                lock.lock();
                continue;
            }
        } else {
            s.changed.wait(lock, wanted);
        }
        if (!s.next)
            break;
        const Sound sound = std::move(*s.next);
        s.next.reset();
        lock.unlock();
        std::string trouble = device.Play(sound);
        lock.lock();
        s.played = trouble.empty();
        s.trouble = std::move(trouble);
        s.busy = false;
        s.changed.notify_all();
    }
    lock.unlock();
    device.Close();
}

// Hands a device thread over to the process: it ends by itself once its
// device answers, or with the process.
void release(std::shared_ptr<AlsaSoundOutput::Shared>& shared, std::thread& thread, bool givingUp)
{
    bool hung;
    {
        const std::lock_guard lock(shared->mutex);
        shared->quit = true;
        shared->givenUp = true;
        hung = shared->busy;
        shared->changed.notify_all();
    }
    if (!hung) {
        thread.join();
        return;
    }
    if (givingUp) {
        ++givenUp;
        thread = std::thread([old = std::move(thread)]() mutable {
            old.join();
            --givenUp;
        });
    }
    thread.detach();
}

std::string milliseconds(Clock::duration d)
{
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + " ms";
}

}  // namespace

SoundOutput& CurrentSoundOutput()
{
    static AlsaSoundOutput alsa;
    return current() ? *current() : alsa;
}

void SetSoundOutput(SoundOutput* output) { current() = output; }

AlsaSoundOutput::AlsaSoundOutput() : shared_(std::make_shared<Shared>()), device_(runDevice, shared_) {}

// A device thread that hangs in a stalled server can't be waited for.
AlsaSoundOutput::~AlsaSoundOutput() { release(shared_, device_, false); }

void AlsaSoundOutput::report(const std::string& kind, const std::string& what)
{
    if (told_.insert(kind).second)
        std::fprintf(stderr, "korvan-memo: %s; playing silently\n", what.c_str());
}

void AlsaSoundOutput::Play(const Sound& sound)
{
    if (sound.samples.empty() || sound.channels <= 0 || sound.sampleRate <= 0)
        return;
    const auto start = Clock::now();
    const auto end = start + lengthOf(sound);
    const auto latest = end + MaxHold;

    std::unique_lock lock(shared_->mutex);
    if (shared_->busy && hung_ && Clock::now() - hungSince_ > GiveUpAfter && givenUp < MaxGivenUp) {
        lock.unlock();
        release(shared_, device_, true);
        shared_ = std::make_shared<Shared>();
        device_ = std::thread(runDevice, shared_);
        lock = std::unique_lock(shared_->mutex);
    }
    // The device thread still hangs in a sound given up: this one stays
    // silent at once. The player has been told.
    if (shared_->busy)
        return;
    // A sound played since the device stalled: it works again.
    if (stalled_ && shared_->played) {
        stalled_ = false;
        told_.clear();
    }
    hung_ = false;
    shared_->next = sound;
    shared_->busy = true;
    shared_->givenUp = false;
    shared_->played = false;
    shared_->flowing = false;
    shared_->progressAt = start;
    shared_->seen = "handing the sound over";
    shared_->changed.notify_all();
    // The play lasts until the device has played the sound, however long
    // its latency, as long as it makes progress. While the device is known
    // to stall, the game is held no longer than the sound: the device
    // thread goes on trying, and a sound it gets played ends the stall.
    std::string trouble, kind;
    for (;;) {
        if (!shared_->busy) {
            trouble = kind = shared_->trouble;
            break;
        }
        const auto now = Clock::now();
        if (stalled_ && now >= end) {
            hung_ = true;
            hungSince_ = now;
            return;
        }
        const auto allowance = shared_->flowing ? NoProgressFor : FirstFramesWithin;
        const auto stuckAt = shared_->progressAt + allowance;
        if (now >= stuckAt || now >= latest) {
            const auto since = now - std::min(shared_->progressAt, now);
            trouble = now >= latest ? "the sound device did not finish the sound within " + milliseconds(latest - start)
                                          + " (" + shared_->seen + ")"
                                    : std::string(shared_->flowing ? "the sound device stopped taking frames"
                                                                   : "the sound device took no frames")
                                          + " for " + milliseconds(since) + " (" + shared_->seen + ")";
            kind = "no progress";
            stalled_ = true;
            shared_->givenUp = true;
            hung_ = true;
            hungSince_ = now;
            break;
        }
        shared_->changed.wait_until(lock, stalled_ ? std::min({stuckAt, latest, end}) : std::min(stuckAt, latest));
    }
    lock.unlock();
    if (!trouble.empty()) {
        report(kind, trouble);
        return;
    }
    // The sound works (again): trouble that comes back is told again.
    told_.clear();
    // A device such as ALSA's null device takes every frame at once; the
    // play still lasts as long as the sound.
    std::this_thread::sleep_until(end);
}

}  // namespace platform
