/*
 * Exercises the shared `Events` lists by adding, removing and raising handlers and then looking at
 * what ran. An entry is identified by its receiver together with a member function or a text key,
 * and handlers run in the order they were added. What ran is gathered in the file-wide `calls`
 * vector or in counters on the receivers. The lists outlive a single test, so a subscription left
 * behind would point at a dead local and upset the counts of later tests.
 */
#include "app/events.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Entries read "name:track", or "name/other:track" from the second handler, so one comparison
// checks receiver, handler, argument and order together.
std::vector<std::string> calls;

struct Receiver {
  std::string name;
  void OnMusic(const std::string& track) { calls.push_back(name + ":" + track); }
  void Other(const std::string& track) { calls.push_back(name + "/other:" + track); }
};

// Each test uses its own event and leaves it as it found it.
class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override { calls.clear(); }
};

TEST_F(EventsTest, ListStartsWithTheBusEntryAndRaiseWithNobodyIsHarmless) {
  EXPECT_EQ(Events::GameStart.Count(), 1u);
  EXPECT_EQ(Events::OnParentalGate.Count(), 1u);
  Events::GameStart.Invoke();
  Events::OnLoading.Invoke(false);
  Events::OnParentalGate.Invoke(nullptr, nullptr);
}

TEST_F(EventsTest, DoubleAddRunsTwiceAndRemoveTakesOneAtATime) {
  Receiver a{"a"};
  Events::OnMusic.Add(&a, &Receiver::OnMusic);
  Events::OnMusic.Add(&a, &Receiver::OnMusic);
  Events::OnMusic.Invoke("x");
  EXPECT_EQ(calls, (std::vector<std::string>{"a:x", "a:x"}));
  Events::OnMusic.Remove(&a, &Receiver::OnMusic);
  calls.clear();
  Events::OnMusic.Invoke("y");
  EXPECT_EQ(calls, (std::vector<std::string>{"a:y"}));
  Events::OnMusic.Remove(&a, &Receiver::OnMusic);
  EXPECT_EQ(Events::OnMusic.Count(), 1u);
}

TEST_F(EventsTest, RemoveMatchesReceiverAndHandlerAndTakesTheLastEqualEntry) {
  Receiver a{"a"}, b{"b"};
  Events::OnMusic.Add(&a, &Receiver::OnMusic);
  Events::OnMusic.Add(&b, &Receiver::OnMusic);
  Events::OnMusic.Add(&a, &Receiver::Other);
  Events::OnMusic.Add(&a, &Receiver::OnMusic);
  // Never subscribed: nothing changes.
  Events::OnMusic.Remove(&b, &Receiver::Other);
  EXPECT_EQ(Events::OnMusic.Count(), 5u);
  // Two equal (a, OnMusic) entries exist at this point, the first and the fourth added. Taking the
  // fourth gives a, b, a/other; taking the first would give b, a/other, a.
  Events::OnMusic.Remove(&a, &Receiver::OnMusic);
  Events::OnMusic.Invoke("z");
  // The first (a, OnMusic) keeps its place ahead of b.
  EXPECT_EQ(calls, (std::vector<std::string>{"a:z", "b:z", "a/other:z"}));
  Events::OnMusic.Remove(&a, &Receiver::OnMusic);
  Events::OnMusic.Remove(&b, &Receiver::OnMusic);
  Events::OnMusic.Remove(&a, &Receiver::Other);
  EXPECT_EQ(Events::OnMusic.Count(), 1u);
}

struct SelfRemover {
  int runs = 0;
  void OnMovieOver() {
    ++runs;
    // The handler removes itself while its own list is being raised, so the raise has to cope with
    // a list that changes under it.
    Events::OnMovieOver.Remove(this, &SelfRemover::OnMovieOver);
    // Joins now, first heard on the next raise.
    Events::OnMovieOver.Add(this, "late", [this] { runs += 100; });
  }
};

TEST_F(EventsTest, ChangesDuringARaiseOnlyAffectLaterRaises) {
  SelfRemover r;
  Receiver after{"after"};
  Events::OnMovieOver.Add(&r, &SelfRemover::OnMovieOver);
  Events::OnMovieOver.Add(&after, "after", [] { calls.push_back("after"); });
  Events::OnMovieOver.Invoke();
  EXPECT_EQ(r.runs, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"after"}));
  Events::OnMovieOver.Invoke();
  // The first raise adds 1 and swaps the member handler for "late". The second runs "late" alone,
  // so 1 + 100 = 101.
  EXPECT_EQ(r.runs, 101);
  Events::OnMovieOver.Remove(&r, "late");
  Events::OnMovieOver.Remove(&after, "after");
  EXPECT_EQ(Events::OnMovieOver.Count(), 1u);
}

TEST_F(EventsTest, AFailingHandlerDoesNotStopTheOthersNorEscape) {
  int tag = 0;
  // Added ahead of the counting handler, so "5" can be recorded only if the exception is contained
  // and the raise goes on.
  Events::OnAddScore.Add(&tag, "throws", [](int) { throw std::runtime_error("boom"); });
  Events::OnAddScore.Add(&tag, "counts", [](int coins) { calls.push_back(std::to_string(coins)); });
  EXPECT_NO_THROW(Events::OnAddScore.Invoke(5));
  EXPECT_EQ(calls, (std::vector<std::string>{"5"}));
  Events::OnAddScore.Remove(&tag, "throws");
  Events::OnAddScore.Remove(&tag, "counts");
}

struct Base {
  int hits = 0;
  void OnUpdateScore() { ++hits; }
};
struct Derived : Base {};

TEST_F(EventsTest, BaseClassHandlersOfADerivedReceiver) {
  Derived d;
  // The receiver is a `Derived*` but the handler belongs to `Base`. Add and Remove must arrive at
  // the same entry, or the second raise would make `hits` 2.
  Events::OnUpdateScore.Add(&d, &Base::OnUpdateScore);
  Events::OnUpdateScore.Invoke();
  Events::OnUpdateScore.Remove(&d, &Base::OnUpdateScore);
  Events::OnUpdateScore.Invoke();
  EXPECT_EQ(d.hits, 1);
}

}  // namespace
