// Component lifecycle, frame order and routines.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "tests/support/Frames.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
// Checks the order in which the engine calls component hooks and the frames in which coroutines
// resume. Recorder components append their hook calls to one shared list, which the tests compare
// as a whole, so a missing, extra or misplaced call fails. Host supplies the routines, which
// report through pointers to locals of the test, so those locals must outlive them. The fixture
// clears the list and resets the clock before a test runs, and the absolute frame numbers expected
// from the routines depend on that reset.
std::vector<std::string>& Events() {
    static std::vector<std::string> e;
    return e;
}

// The id in front of the hook name lets one list show both the order of the phases and the order
// of the objects within a phase.
struct Recorder : Component {
    std::string id;
    explicit Recorder(std::string i) : id(std::move(i)) {}
    void Awake() override { Events().push_back(id + ".Awake"); }
    void Start() override { Events().push_back(id + ".Start"); }
    void Update() override { Events().push_back(id + ".Update"); }
    void LateUpdate() override { Events().push_back(id + ".LateUpdate"); }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        Events().clear();
        Time::Reset();
    }
    void TearDown() override { SceneManager::UnloadAll(); }
};
} // namespace

TEST_F(Lifecycle, AwakeAfterTheSceneIsBuiltStartBeforeTheFirstUpdate) {
    SceneManager::RegisterScene("life", [](Scene&) {
        GameObject::Create("a")->AddComponent<Recorder>("a");
        // b's Awake may look a up: both exist when the first Awake runs.
        GameObject::Create("b")->AddComponent<Recorder>("b");
        // Marks the end of the builder: if Awake ran inside AddComponent, a.Awake would come
        // before this entry.
        Events().push_back("built");
    });
    SceneManager::LoadScene("life");
    Engine::Frame(0.1f);
    const std::vector<std::string> want = {"built",    "a.Awake",  "b.Awake",      "a.Start",     "b.Start",
                                           "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"};
    EXPECT_EQ(Events(), want);
}

TEST_F(Lifecycle, InactiveObjectsWakeWhenActivated) {
    SceneManager::CreateEmptyScene("inactive");
    GameObject* go = GameObject::Create("sleeper");
    // Switched off before the component is added, so the recorder starts out on an inactive object
    // and a whole frame must pass without even an Awake.
    go->SetActive(false);
    go->AddComponent<Recorder>("s");
    sarnevo::test::RunFrames(1);
    EXPECT_TRUE(Events().empty());
    go->SetActive(true);
    sarnevo::test::RunFrames(1);
    const std::vector<std::string> want = {"s.Awake", "s.Start", "s.Update", "s.LateUpdate"};
    EXPECT_EQ(Events(), want);
}

namespace {
struct Host : Component {
    Routine Steps(std::vector<int>* frames) {
        frames->push_back(Time::frameCount()); // runs at once when started
        co_await NextFrame{};
        frames->push_back(Time::frameCount());
        co_await WaitSeconds{0.25f};
        frames->push_back(Time::frameCount());
        // Suspends until Inner has finished, then goes on in the same frame in which Inner ended.
        co_await Inner(frames);
        frames->push_back(Time::frameCount());
    }
    Routine Inner(std::vector<int>* frames) {
        co_await NextFrame{};
        // The minus sign tells Inner's entry from those of Steps in the shared list.
        frames->push_back(-Time::frameCount());
    }
    Routine Forever(int* ticks) {
        for (;;) {
            ++*ticks;
            co_await NextFrame{};
        }
    }
    Routine StopsEverything(int* ticks) {
        ++*ticks;
        co_await NextFrame{};
        StopAllRoutines(); // itself included: it must not run on
        ++*ticks;
        co_await NextFrame{};
        ++*ticks;
    }
    Routine Throws() {
        // Because a routine runs at once when started, this wait moves the throw out of
        // StartRoutine and into a later frame.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
};
} // namespace

TEST_F(Lifecycle, RoutinesResumeByFrameAndTimeAndNest) {
    SceneManager::CreateEmptyScene("routines");
    Host* h = GameObject::Create("host")->AddComponent<Host>();
    std::vector<int> frames;
    h->StartRoutine(h->Steps(&frames));
    ASSERT_EQ(frames, std::vector<int>({0}));
    // 0.1 s per frame: NextFrame resumes in frame 1; 0.25 s later is frame 4 (t = 0.4 >= 0.35).
    sarnevo::test::RunFrames(8, 0.1f);
    // Inner starts in frame 4 and waits one frame, which gives -5; Steps continues in that same
    // frame, which gives the 5 after it.
    const std::vector<int> want = {0, 1, 4, -5, 5};
    EXPECT_EQ(frames, want);
    EXPECT_EQ(h->runningRoutines(), 0u);
}

TEST_F(Lifecycle, RoutinesStopAndDieWithTheirComponent) {
    SceneManager::CreateEmptyScene("routines");
    GameObject* go = GameObject::Create("host");
    Host* h = go->AddComponent<Host>();
    int ticks = 0;
    Routine* r = h->StartRoutine(h->Forever(&ticks));
    sarnevo::test::RunFrames(3);
    // One tick on starting and one in each of the three frames.
    EXPECT_EQ(ticks, 4);
    h->StopRoutine(r);
    sarnevo::test::RunFrames(2);
    EXPECT_EQ(ticks, 4);

    h->StartRoutine(h->Forever(&ticks));
    // The restart above made tick 5, and the frame that ends with the destruction makes tick 6.
    // Neither go nor h may be used after that frame.
    Destroy(go);
    sarnevo::test::RunFrames(3); // destroyed at the end of the first: one more tick at most
    EXPECT_EQ(ticks, 6);

    Host* h3 = GameObject::Create("host3")->AddComponent<Host>();
    int stopTicks = 0, otherTicks = 0;
    // A second routine on the same component, so that the count of 0 below shows StopAllRoutines
    // ending more than its caller.
    h3->StartRoutine(h3->Forever(&otherTicks));
    h3->StartRoutine(h3->StopsEverything(&stopTicks));
    sarnevo::test::RunFrames(3);
    EXPECT_EQ(stopTicks, 2); // the step that stopped it finishes up to its next wait, then it is gone
    EXPECT_EQ(h3->runningRoutines(), 0u);

    sarnevo::test::LogCapture log;
    Host* h2 = GameObject::Create("host2")->AddComponent<Host>();
    h2->StartRoutine(h2->Throws());
    sarnevo::test::RunFrames(2);
    // The exception is logged and ends the routine; it does not leave RunFrames.
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_EQ(h2->runningRoutines(), 0u);
}
