/*
 * Checks the frame loop of Application and its rate-limited and fixed-rate variants by activating
 * RecordingState objects that append every trigger, perform and draw call to the shared journal,
 * then comparing that journal and the recorded frame times with the expected order. FrameworkTest
 * clears the journal and starts SDL's timer before each case, and applications are created through
 * keepApplication and never deleted. Further cases check calcFPS averaging, getElapsedTicks
 * against bracketing clock readings, and the global background task list, driven by Task, which
 * can spin until its deadline and finishes after a set number of slices.
 */
#include "ravek/src/controls.h"
#include "ravek/src/framework.h"
#include "ravek/src/ravek.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ravek;

namespace {

// Applications end the process when deleted, so the runner keeps them for good.
template <typename A>
A* keepApplication() {
    // Each instantiation gets its own vector, allocated once and never freed, so every application
    // stays reachable and none is ever destroyed.
    static auto* kept = new std::vector<Application*>; // reachable until the very end
    A* app = new A;
    kept->push_back(app);
    return app;
}

// Shared by every recorder below: states and tasks append to it, FrameworkTest::SetUp clears it,
// and cases without the fixture clear it by hand.
std::vector<std::string> journal;

class RecordingState : public ApplicationState {
public:
    // The layer count sets both performLayers and drawLayers, so a state "s" with 2 layers
    // journals perform 0, perform 1, draw 0, draw 1 in one frame.
    explicit RecordingState(std::string name, int layers = 3) : name(name) {
        performLayers = layers;
        drawLayers = layers;
    }
    // Activating the successor from the destructor lets a deleted state hand over in the middle of
    // a frame; the loop then draws the successor in that same frame.
    ~RecordingState() override {
        journal.push_back(name + " deleted");
        if (successor)
            successor->activate();
    }
    void handleEvent(Trigger const* trigger) override {
        triggers.push_back(trigger);
        journal.push_back(name + " trigger");
    }
    // Once the chosen layer has run, the deletion request is raised; the default of -1 matches no
    // layer, so the state is never deleted this way.
    void doPerform(int layer, unsigned int ms) override {
        performed.push_back(ms);
        journal.push_back(name + " perform " + std::to_string(layer));
        if (layer == deleteInLayer)
            deleteRequested = true;
    }
    void doDraw(int layer) override { journal.push_back(name + " draw " + std::to_string(layer)); }

    std::string name;
    std::vector<unsigned int> performed;
    std::vector<Trigger const*> triggers;
    int deleteInLayer = -1;
    ApplicationState* successor = nullptr;
};

// Triggers are only passed around by the loop; any distinct addresses stand in for them.
Trigger* fakeTrigger(int i) {
    // Sixteen static bytes give sixteen distinct addresses, so i must lie in 0..15.
    static char storage[16];
    return reinterpret_cast<Trigger*>(&storage[i]);
}

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        // The timer subsystem backs getCurrentTicks, getElapsedTicks and SDL_Delay used below.
        SDL_Init(SDL_INIT_TIMER);
    }
};

} // namespace

TEST_F(FrameworkTest, RunWithoutACurrentStateReturnsAtOnce) {
    Application* app = keepApplication<Application>();
    EXPECT_EQ(app, application);
    // With no current state, run returns at once and no state method is called.
    app->run();
    EXPECT_TRUE(journal.empty());
}

TEST_F(FrameworkTest, FrameHandsTriggersThenPerformsThenDrawsLayersInOrder) {
    Application* app = keepApplication<Application>();
    ControlQueue queue;
    app->controlQueue = &queue;
    RecordingState state("s", 2);
    state.activate();
    // The same address queued twice is handed over twice, and the frame empties the queue.
    queue << fakeTrigger(1);
    queue << fakeTrigger(1);
    app->perform(16);
    EXPECT_EQ((std::vector<std::string>{"s trigger", "s trigger", "s perform 0", "s perform 1",
                                        "s draw 0", "s draw 1"}),
              journal);
    EXPECT_EQ(2u, state.triggers.size());
    EXPECT_TRUE(queue.isEmpty());
    state.deactivate();
}

TEST_F(FrameworkTest, LimitedFrameIsCappedAtTheMaximum) {
    auto* app = keepApplication<FrameRateLimitedApplication>();
    EXPECT_EQ(0u, app->maxFrameTime);
    EXPECT_EQ(0u, app->minFrameTime);
    app->maxFrameTime = 100;
    RecordingState state("s", 1);
    state.activate();
    // 250 ms is cut to maxFrameTime 100, 100 passes as it is, and with maxFrameTime 0 there is no
    // cap, so 5000 passes whole.
    app->perform(250);
    app->perform(100);
    app->maxFrameTime = 0;
    app->perform(5000);
    EXPECT_EQ((std::vector<unsigned int>{100, 100, 5000}), state.performed);
}

TEST_F(FrameworkTest, ShortFrameSleepsUpToTheMinimumAndCountsTheSleep) {
    auto* app = keepApplication<FrameRateLimitedApplication>();
    app->minFrameTime = 10;
    RecordingState state("s", 1);
    state.activate();
    // Called here so the first frame's elapsed time is measured from this point.
    getElapsedTicks();
    unsigned int before = getCurrentTicks();
    // A 3 ms frame is 7 ms short of minFrameTime 10, so perform sleeps at least 7 ms and the state
    // is handed 3 plus the sleep, at least 10.
    app->perform(3);
    unsigned int slept = getCurrentTicks() - before;
    ASSERT_EQ(1u, state.performed.size());
    EXPECT_GE(slept, 7u);
    EXPECT_GE(state.performed[0], 3u + 7u);
    // A frame already at the minimum sleeps nothing and passes 10 unchanged.
    app->perform(10);
    EXPECT_EQ(10u, state.performed[1]);
}

TEST_F(FrameworkTest, DeleteRequestInTheFirstLayerSkipsTheRestAndTheDraw) {
    Application* app = keepApplication<Application>();
    auto* state = new RecordingState("s", 3);
    state->deleteInLayer = 0;
    state->activate();
    // The state asks to be deleted in layer 0, so layers 1 and 2 and the draw are skipped and the
    // application is left without a current state.
    app->perform(10);
    EXPECT_EQ((std::vector<std::string>{"s perform 0", "s deleted"}), journal);
    EXPECT_EQ(nullptr, app->currentState);
}

TEST_F(FrameworkTest, DeletedStatesSuccessorIsDrawnInTheSameFrame) {
    Application* app = keepApplication<Application>();
    RecordingState next("next", 1);
    auto* state = new RecordingState("s", 2);
    state->deleteInLayer = 1;
    state->successor = &next;
    state->activate();
    // Deleted after its layer 1, the state activates next from its destructor, and next's single
    // layer is drawn in the same frame.
    app->perform(10);
    EXPECT_EQ((std::vector<std::string>{"s perform 0", "s perform 1", "s deleted", "next draw 0"}),
              journal);
    next.deactivate();
}

TEST_F(FrameworkTest, StateMarkedForDeletionGoesAtItsNextPerform) {
    Application* app = keepApplication<Application>();
    auto* state = new RecordingState("s", 1);
    // Set before the frame, the flag deletes the state before any of its layers runs.
    state->deleteRequested = true;
    state->activate();
    app->perform(10);
    EXPECT_EQ((std::vector<std::string>{"s deleted"}), journal);
}

TEST_F(FrameworkTest, ActivatingDeactivatesThePreviousAndDestroyingTheCurrentClearsIt) {
    Application* app = keepApplication<Application>();
    RecordingState a("a"), b("b");
    a.activate();
    b.activate();
    EXPECT_EQ(&b, app->currentState);
    a.deactivate();
    EXPECT_EQ(&b, app->currentState) << "deactivating a state that is not current does nothing";
    {
        RecordingState c("c");
        // c is destroyed while current, which leaves the application without a current state.
        c.activate();
    }
    EXPECT_EQ(nullptr, app->currentState);
}

TEST_F(FrameworkTest, FixedStepsRunWholeStepsAndDrawOnce) {
    auto* app = keepApplication<FixedRateApplication>();
    EXPECT_EQ(100u, app->stepTime);
    RecordingState state("s", 1);
    state.activate();
    // 250 ms runs two whole 100 ms steps and keeps 50; then 49 more makes 99, too little for a
    // step, and 1 more reaches 100 for the third; the draw runs once per frame, not per step.
    app->perform(250);
    EXPECT_EQ((std::vector<unsigned int>{100, 100}), state.performed);
    EXPECT_EQ(50u, app->accumulatedTime);
    EXPECT_EQ(1, std::count(journal.begin(), journal.end(), "s draw 0"));
    app->perform(49);
    EXPECT_EQ(2u, state.performed.size());
    app->perform(1);
    EXPECT_EQ(3u, state.performed.size());
}

TEST_F(FrameworkTest, FixedStepOfZeroStillEnds) {
    auto* app = keepApplication<FixedRateApplication>();
    // With a step of 0 the whole 30 ms is performed as one step and nothing is accumulated, so the
    // loop ends.
    app->stepTime = 0;
    RecordingState state("s", 1);
    state.activate();
    app->perform(30);
    EXPECT_EQ((std::vector<unsigned int>{30}), state.performed);
    EXPECT_EQ(0u, app->accumulatedTime);
}

TEST(FrameRate, AveragesOverTheResolutionAndKeepsTheRateForAnEmptySample) {
    // Ten frames of 20 ms make 200 ms, so 10 / 0.2 s gives 50; ten of 0 ms keep 50; ten of 33 ms
    // make 330 ms, so 10 / 0.33 s gives about 30.3, reported as 30.
    fpsResolution = 1;
    calcFPS(1000); // leaves the sample empty
    fpsResolution = 10;
    for (int i = 0; i < 9; ++i)
        calcFPS(20);
    EXPECT_EQ(50, calcFPS(20));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(50, calcFPS(0));
    EXPECT_EQ(50, calcFPS(0)) << "a whole sample of 0 ms keeps the previous rate";
    for (int i = 0; i < 9; ++i)
        calcFPS(33);
    EXPECT_EQ(30, calcFPS(33));
}

TEST(ElapsedTicks, MeasuresSinceThePreviousCall) {
    SDL_Init(SDL_INIT_TIMER);
    // Each call is bracketed by the clock: however long the machine keeps the test waiting,
    // the time since the previous call lies between the brackets.
    Uint32 before[3], after[3];
    unsigned int elapsed[3];
    for (int i = 0; i < 3; ++i) {
        if (i == 1)
            SDL_Delay(20);
        before[i] = SDL_GetTicks();
        elapsed[i] = getElapsedTicks();
        after[i] = SDL_GetTicks();
    }
    // before[i] - after[i - 1] is the shortest gap the call can have measured, and after[i] -
    // before[i - 1] is the longest.
    for (int i = 1; i < 3; ++i) {
        EXPECT_GE(elapsed[i], before[i] - after[i - 1]) << i;
        EXPECT_LE(elapsed[i], after[i] - before[i - 1]) << i;
    }
    EXPECT_GE(elapsed[1], 20u);
}

namespace {

class CountingCallback : public BackgroundTaskCallback {
public:
    // Both callbacks append to the journal, so a task's start and finish appear in order among its
    // perform calls.
    void onStart(BackgroundTask*) override { journal.push_back("start"); }
    void onFinish(BackgroundTask*) override { journal.push_back("finish"); }
};

class Task : public BackgroundTask {
public:
    Task(BackgroundTaskCallback* callback, std::string name, int slices, bool busy = false)
        : BackgroundTask(callback), name(name), slices(slices), busy(busy) {
        // total equals slices, so progress counts slices done; a task of 0 slices has total 0.
        total = slices;
    }
    ~Task() override { journal.push_back(name + " deleted"); }
    void perform(unsigned int deadline) override {
        journal.push_back(name + " perform");
        // A busy task spins until the deadline and so uses up the whole pass.
        if (busy)
            while (SDL_GetTicks() < deadline) {
            }
        // finish runs once progress reaches slices; the pass then removes and deletes the task, as
        // the journal's "deleted" entry shows.
        if (++progress >= static_cast<unsigned>(slices))
            finish();
    }
    std::string name;
    int slices;
    bool busy;
};

} // namespace

TEST_F(FrameworkTest, TaskFinishingInItsFirstSliceIsGoneAfterThePass) {
    CountingCallback callback;
    // Only a push onto the vector comes after construction, so "start" is logged when the task is
    // made.
    backgroundTasks.push_back(new Task(&callback, "t", 1));
    EXPECT_EQ((std::vector<std::string>{"start"}), journal);
    perform(SDL_GetTicks() + 60000);
    EXPECT_EQ((std::vector<std::string>{"start", "t perform", "finish", "t deleted"}), journal);
    EXPECT_TRUE(backgroundTasks.empty());
}

TEST_F(FrameworkTest, ATaskUsingTheWholeSliceStarvesTheOnesBehindIt) {
    backgroundTasks.push_back(new Task(nullptr, "first", 2, true));
    backgroundTasks.push_back(new Task(nullptr, "second", 1));
    // first spins until the deadline, so second gets no time in this pass.
    perform(SDL_GetTicks() + 5);
    EXPECT_EQ((std::vector<std::string>{"first perform"}), journal);
    perform(SDL_GetTicks()); // a deadline already reached runs nothing
    EXPECT_EQ(1u, journal.size());
    // first's second slice finishes it and it is deleted, but it again used the whole pass, so
    // second still has not run.
    perform(SDL_GetTicks() + 5);
    EXPECT_EQ((std::vector<std::string>{"first perform", "first perform", "first deleted"}),
              journal);
    // Now alone, second runs its single slice, finishes and is removed.
    perform(SDL_GetTicks() + 5);
    EXPECT_TRUE(backgroundTasks.empty());
}

TEST(BackgroundTask, ProgressIsRelativeToTheTotalAndZeroWithoutOne) {
    Task task(nullptr, "t", 0);
    // With no total, relative progress is 0 rather than a division by zero.
    EXPECT_EQ(0.0f, task.getProgressRelative());
    task.total = 120;
    task.progress = 30;
    EXPECT_FLOAT_EQ(0.25f, task.getProgressRelative());
    unsigned done = 0, all = 0;
    task.getProgress(&done, &all);
    EXPECT_EQ(30u, done);
    EXPECT_EQ(120u, all);
    journal.clear();
}

TEST(ApplicationDeath, DeletingTheApplicationEndsTheProcessWithStatusZero) {
    // Deleting the application ends the process with status 0 before fprintf runs, so stderr stays
    // empty, as "^$" requires.
    EXPECT_EXIT(
        {
            Application* app = new Application;
            delete app;
            std::fprintf(stderr, "still running");
        },
        testing::ExitedWithCode(0), "^$");
}
