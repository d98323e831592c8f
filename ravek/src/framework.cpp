/*
 * Runs the main loop and the frame timing around the current application state. run measures the
 * ticks since the previous frame and passes them to perform. perform offers SDL's events to the
 * control queue, hands the resulting triggers to the state, and then performs and draws that
 * state. After every step it checks again whether a state is still current. The two subclasses
 * change only how the elapsed time reaches perform: one clamps or pads each frame, the other cuts
 * the time into fixed steps. The file also holds a shared tick counter, an FPS meter, and
 * background tasks that get time slices up to a deadline.
 */
#include "ravek/src/framework.h"

#include "ravek/src/controls.h"
#include "ravek/src/ravek.h"

#include <SDL/SDL.h>

namespace ravek {

Application* application = nullptr;
// The number of frames calcFPS averages over.
int fpsResolution = 10;

Application::Application() : currentState(nullptr), controlQueue(nullptr), quitRequested(false) {
    application = this;
}

Application::~Application() {
    quit();
}

void Application::run() {
    // Termination stays deferred for the whole loop and is undeferred on every exit from run, an
    // exception included.
    struct Deferral {
        Deferral() { deferTermination(true); }
        ~Deferral() { deferTermination(false); }
    } deferral;
    // Discards the time before the loop, so the first frame does not receive it all.
    getElapsedTicks();
    while (currentState) {
        checkSignals();
        perform(getElapsedTicks());
    }
}

void Application::perform(unsigned int ms) {
    if (!currentState)
        return;
    // A handler, a quit event or the state's own perform may delete the state, and its destructor
    // clears currentState, so the pointer is checked again before each further use.
    if (controlQueue) {
        handleEvents(controlQueue);
        if (!currentState)
            return;
    }
    currentState->perform(ms);
    if (!currentState)
        return;
    currentState->draw();
}

void Application::handleEvents(ControlQueue* queue) {
    // The triggers queued before (held controls, repeating buttons) follow this frame's events,
    // but each event's own are handled before the next event is offered: a key that opens a
    // window or moves the focus there decides where the keys after it go, even when a slow
    // frame brings them together. Those before wait aside, where a trigger deleted meanwhile
    // leaves them too, so that no deletion moves a trigger from one side to the other.
    struct HeldBack {
        ControlQueue* queue;
        explicit HeldBack(ControlQueue* queue) : queue(queue) {
            queue->heldBack.splice(queue->heldBack.end(), queue->triggers);
        }
        ~HeldBack() { queue->triggers.splice(queue->triggers.begin(), queue->heldBack); }
    };
    {
        HeldBack earlier(queue);
        SDL_Event event;
        // currentState is tested before polling, so no event is taken from SDL once the state is
        // gone; the rest stay in SDL's queue.
        while (currentState && SDL_PollEvent(&event)) {
            if (!queue->offerEvent(event)) {
                queue->readEvents();
                quitRequested = true;
                delete currentState;
                break;
            }
            handleTriggers(queue);
        }
    }
    // The held-back triggers are back at the front by now, so they are handled here, after all of
    // this frame's own triggers.
    handleTriggers(queue);
}

void Application::handleTriggers(ControlQueue* queue) {
    while (currentState && !queue->triggers.empty()) {
        Trigger* trigger = queue->triggers.front();
        // Popped before it is handled, so a handler that queues or deletes triggers never sees the
        // same one again.
        queue->triggers.pop_front();
        currentState->handleEvent(trigger);
    }
}

FrameRateLimitedApplication::FrameRateLimitedApplication() : maxFrameTime(0), minFrameTime(0) {}

FrameRateLimitedApplication::~FrameRateLimitedApplication() {
    quit();
}

void FrameRateLimitedApplication::perform(unsigned int ms) {
    // With maxFrameTime 50, a frame of 80 ms reaches the state as 50; the other 30 ms are dropped.
    // With minFrameTime 16, a frame of 10 ms sleeps 6, and getElapsedTicks then adds the time
    // slept, about 6, giving about 16.
    if (maxFrameTime != 0 && ms > maxFrameTime) {
        ms = maxFrameTime;
        SDL_Delay(1);
    } else if (minFrameTime != 0 && ms < minFrameTime) {
        SDL_Delay(minFrameTime - ms);
        ms += getElapsedTicks();
    }
    Application::perform(ms);
}

FixedRateApplication::FixedRateApplication() : accumulatedTime(0), stepTime(100) {}

FixedRateApplication::~FixedRateApplication() {
    quit();
}

void FixedRateApplication::perform(unsigned int ms) {
    // With stepTime 100, 250 ms run two steps of 100 and carry 50 to the next call; a call with
    // less than one step only draws.
    accumulatedTime += ms;
    // Events are handled per step, so a call that runs no step leaves them waiting.
    auto step = [this](unsigned int stepMs) {
        if (!currentState)
            return;
        if (controlQueue)
            handleEvents(controlQueue);
        if (currentState)
            currentState->perform(stepMs);
    };
    if (stepTime == 0) {
        // No step size: one step with everything, rather than stepping forever.
        unsigned int all = accumulatedTime;
        accumulatedTime = 0;
        step(all);
    } else {
        while (accumulatedTime >= stepTime) {
            accumulatedTime -= stepTime;
            step(stepTime);
        }
    }
    if (currentState)
        currentState->draw();
}

ApplicationState::ApplicationState() : deleteRequested(false), performLayers(0), drawLayers(0) {}

ApplicationState::~ApplicationState() {
    deactivate();
}

void ApplicationState::activate() {
    // The previous state is only deactivated, not deleted.
    if (application->currentState)
        application->currentState->deactivate();
    application->currentState = this;
}

void ApplicationState::deactivate() {
    // Only the current state clears the pointer, so destroying any other state leaves the current
    // one running.
    if (application && application->currentState == this)
        application->currentState = nullptr;
}

void ApplicationState::perform(unsigned int ms) {
    // Checked before the first layer and after each one; nothing is touched after delete this.
    // Because the destructor clears currentState, the caller then skips draw.
    if (deleteRequested) {
        delete this;
        return;
    }
    for (int layer = 0; layer < performLayers; ++layer) {
        doPerform(layer, ms);
        if (deleteRequested) {
            delete this;
            return;
        }
    }
}

void ApplicationState::draw() {
    for (int layer = 0; layer < drawLayers; ++layer)
        doDraw(layer);
}

namespace {
unsigned int ticks = 0;
unsigned int ticks2 = 0;
unsigned int diff = 0;
int sampleCount = 0;
int tickCount = 0;
int fps = 0;
} // namespace

unsigned int getElapsedTicks() {
    unsigned int now = SDL_GetTicks();
    // Unsigned subtraction wraps: now 5 after ticks 4294967290 gives 11.
    diff = now - ticks;
    ticks = now;
    ticks2 = now;
    return diff;
}

unsigned int getCurrentTicks() {
    return SDL_GetTicks();
}

// With fpsResolution 10 and ten samples summing 400 ms, fps becomes 10 * 1000 / 400 + 0.5 = 25.5,
// stored as 25. Until the tenth sample the old value is returned.
int calcFPS(int ms) {
    tickCount += ms;
    ++sampleCount;
    if (sampleCount < fpsResolution)
        return fps;
    sampleCount -= fpsResolution;
    if (tickCount > 0)
        fps = static_cast<int>(fpsResolution * 1000.0 / tickCount + 0.5);
    tickCount = 0;
    return fps;
}

BackgroundTask::BackgroundTask(BackgroundTaskCallback* callback)
    : callback(callback), finished(false), progress(0), total(0) {
    // Called from the base constructor, before any derived part exists.
    if (callback)
        callback->onStart(this);
}

void BackgroundTask::finish() {
    finished = true;
    if (callback)
        callback->onFinish(this);
}

void BackgroundTask::getProgress(unsigned int* progress, unsigned int* total) const {
    *progress = this->progress;
    *total = this->total;
}

float BackgroundTask::getProgressRelative() const {
    if (total == 0)
        return 0.0f;
    return static_cast<float>(progress) / static_cast<float>(total);
}

void perform(unsigned int deadline) {
    static std::list<BackgroundTask*> done;
    for (BackgroundTask* task : backgroundTasks) {
        // The deadline is checked before each task, so a call already late gives no task any time.
        if (SDL_GetTicks() >= deadline)
            break;
        task->perform(deadline);
        if (task->finished)
            done.push_back(task);
    }
    // Finished tasks are removed only after the loop, so the list is not changed while it is being
    // iterated.
    for (BackgroundTask* task : done) {
        backgroundTasks.remove(task);
        delete task;
    }
    done.clear();
}

} // namespace ravek
