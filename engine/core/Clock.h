#pragma once
// Where the frame gets its real time from: the machine's clock in play, a
// stepped clock (a fixed step a frame, no sleeping) in tests and headless runs.

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Real seconds since the clock started.
    virtual double Now() const = 0;
    // Called once at the start of every frame; returns the real seconds the
    // frame covers.
    virtual double BeginFrame() = 0;
};

class RealClock : public Clock {
public:
    RealClock();
    double Now() const override;
    double BeginFrame() override;

private:
    double start;
    double lastFrame;
};

class SteppedClock : public Clock {
public:
    explicit SteppedClock(double step = 1.0 / 60.0) : step(step) {}
    double Now() const override { return now; }
    double BeginFrame() override
    {
        now += step;
        return step;
    }
    // Moves real time on without a frame (a wait that spans a stall).
    void Advance(double seconds) { now += seconds; }
    void SetStep(double seconds) { step = seconds; }
    double Step() const { return step; }

private:
    double step;
    double now = 0.0;
};

} // namespace engine
