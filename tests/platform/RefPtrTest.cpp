/*
 * Checks the reference-counted pointer, the reentrant lock and the exception hierarchy of the ot
 * library. Lifetimes are followed from two sides, through the object's own reference count and
 * through a counter that the test class moves at construction and destruction. Sharing and locking
 * are also run on several threads, where a lost update would show as a wrong final number. Copies
 * of an object must start with a count and a lock of their own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <thread>
#include <type_traits>
#include <vector>

#include "ot/AutoLock.h"
#include "ot/Exception.h"
#include "ot/IllegalArgumentException.h"
#include "ot/IllegalCharacterException.h"
#include "ot/Monitor.h"
#include "ot/RefPtr.h"
#include "ot/Runnable.h"
#include "ot/SynchronizedObject.h"
#include "ot/io/FileNotFoundException.h"
#include "ot/net/MalformedURLException.h"

using ot::RefPtr;

namespace {

// Goes up in Probe's default constructor and down in its destructor, so a leak or a double
// deletion shows as a number other than 0 after the scope.
std::atomic<int> alive{0};

// Shares ManagedObject as a virtual base through two paths, like the workers.
class Probe : public ot::Runnable, public ot::SynchronizedObject {
public:
    Probe() { ++alive; }
    ~Probe() override { --alive; }
    void run() override {}
    int value = 0;
};

// Shares nothing with Probe but the ManagedObject base, so a cast from one to the other has to
// fail.
class Other : public ot::ManagedObject {
};

} // namespace

TEST(RefPtr, CountsAndDeletesAtTheLastRelease)
{
    // The numbers below are absolute, so they hold only if no Probe is left over at the start.
    ASSERT_EQ(0, alive);
    {
        RefPtr<Probe> a = new Probe();
        EXPECT_EQ(1, a->getRefCount());
        {
            RefPtr<Probe> b = a;
            RefPtr<ot::Runnable> asRunnable = a;
            RefPtr<ot::ManagedObject> asBase = a;
            // Four references of three static types, a, b, asRunnable and asBase, share one count,
            // because the virtual base exists once in the object.
            EXPECT_EQ(4, a->getRefCount());
            EXPECT_TRUE(a == b && a == asRunnable && asBase == a);
        }
        EXPECT_EQ(1, a->getRefCount());
        // A move hands the reference over without counting: the source becomes empty and the count
        // stays 1.
        RefPtr<Probe> moved = std::move(a);
        EXPECT_TRUE(a.isNull());
        EXPECT_EQ(1, moved->getRefCount());
        // With a count of 1, releasing the old object before taking the new one would delete it
        // here.
        moved = moved; // self-assignment keeps the object
        EXPECT_EQ(1, alive);
        // Two objects exist for a moment; the assignment then releases the first one, which had no
        // other reference.
        moved = new Probe();
        EXPECT_EQ(1, alive);
    }
    EXPECT_EQ(0, alive);
}

TEST(RefPtr, EmptyReferenceThrowsNullPointerException)
{
    RefPtr<Probe> empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_FALSE(empty);
    EXPECT_TRUE(empty == nullptr);
    // The arrow operator itself checks for null, so run() is not entered.
    EXPECT_THROW(empty->run(), ot::NullPointerException);
    EXPECT_THROW((void)&(*empty), ot::NullPointerException);
    try {
        empty->value = 1;
    } catch (const ot::NullPointerException& e) {
        EXPECT_FALSE(e.getTypeName().empty());
        EXPECT_FALSE(e.getDescription().empty());
    }
}

TEST(RefPtr, CastsAndComparisons)
{
    RefPtr<Probe> probe = new Probe();
    RefPtr<ot::ManagedObject> base = probe;
    // A cast that fits gives the same object; one that does not gives an empty reference instead
    // of an exception.
    EXPECT_EQ(probe, ot::dynamicCast<Probe>(base));
    EXPECT_TRUE(ot::dynamicCast<Other>(base).isNull());
    RefPtr<Other> other = new Other();
    EXPECT_TRUE(probe == probe.get());
    RefPtr<ot::ManagedObject> otherBase = other;
    EXPECT_TRUE(base != otherBase);
    // Which address is lower is not known, but exactly one of the two comparisons must be true for
    // different objects.
    EXPECT_NE(base < otherBase, otherBase < base);
    // Counts probe and base. The references made by the casts above ended with their statements.
    EXPECT_EQ(2, probe->getRefCount());
}

TEST(RefPtr, CopiesOnManyThreadsDeleteOnce)
{
    {
        RefPtr<Probe> shared = new Probe();
        std::vector<std::thread> threads;
        // Each thread captures a reference by value and makes 2000 rounds of two more, 32000 in
        // total over 8 threads. If the count were not changed atomically, it could miss 1 at the
        // end or reach 0 too early.
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([shared] {
                for (int i = 0; i < 2000; ++i) {
                    RefPtr<Probe> copy = shared;
                    RefPtr<ot::ManagedObject> base = copy;
                }
            });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(1, shared->getRefCount());
    }
    EXPECT_EQ(0, alive);
}

TEST(ManagedObject, CopyStartsWithoutReferences)
{
    RefPtr<Probe> original = new Probe();
    // Were the count copied along, the new object would start at 1, reach 2 with its own reference
    // and outlive the last RefPtr.
    RefPtr<Probe> copy = new Probe(*original);
    EXPECT_EQ(1, original->getRefCount());
    EXPECT_EQ(1, copy->getRefCount());
}

TEST(SynchronizedObject, ReentrantAndExclusive)
{
    RefPtr<ot::Monitor> monitor = new ot::Monitor();
    {
        ot::AutoLock outer(monitor);
        ot::AutoLock inner(*monitor); // the same thread locks again
        // Starts as true, so false below proves that the thread ran and was refused. The attempt
        // needs another thread, since the owner would simply lock again.
        std::atomic<bool> gotIt{true};
        std::thread other([&] { gotIt = monitor->tryLock(); });
        other.join();
        EXPECT_FALSE(gotIt) << "another thread is kept out while the lock is held";
    }
    // Succeeds after both locks have been released. It needs the unlock that follows: otherwise
    // the threads below would wait forever and join() with them.
    EXPECT_TRUE(monitor->tryLock());
    monitor->unlock();

    // A plain int guarded by the monitor alone. Four threads add 5000 each, and a lost update
    // would leave less than 20000.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                ot::AutoLock lock(monitor.get());
                ++counter;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(20000, counter);

    RefPtr<ot::SynchronizedObject> empty;
    EXPECT_THROW(ot::AutoLock lock(empty), ot::NullPointerException);
    EXPECT_THROW(ot::AutoLock lock(static_cast<ot::SynchronizedObject*>(nullptr)), ot::NullPointerException);
}

TEST(SynchronizedObject, CopyHasItsOwnLock)
{
    // These objects live on the stack, so no RefPtr may hold them: its last release would delete
    // them.
    Probe first;
    ot::AutoLock lock(first);
    // Copied while the first is locked. If the lock's state came along, the other thread could not
    // get in.
    Probe second(first);
    std::atomic<bool> gotIt{false};
    std::thread other([&] {
        gotIt = second.tryLock();
        // The unlock has to come from the thread that holds the lock.
        if (gotIt)
            second.unlock();
    });
    other.join();
    EXPECT_TRUE(gotIt);
}

// Top-level handlers catch std::exception first; the kit's exceptions must
// pass it by.
TEST(Exceptions, HierarchyOutsideTheStandardOne)
{
    static_assert(!std::is_base_of<std::exception, ot::Exception>::value, "");
    static_assert(std::is_base_of<ot::io::IOException, ot::io::FileNotFoundException>::value, "");
    static_assert(std::is_base_of<ot::Exception, ot::io::IOException>::value, "");
    static_assert(std::is_base_of<ot::Exception, ot::NullPointerException>::value, "");
    static_assert(std::is_base_of<ot::Exception, ot::IllegalArgumentException>::value, "");
    static_assert(std::is_base_of<ot::Exception, ot::IllegalCharacterException>::value, "");
    static_assert(std::is_base_of<ot::Exception, ot::net::MalformedURLException>::value, "");

    const char* caught = "none";
    // Handlers are tried in their order, so the standard one gets the first chance and must not
    // match.
    try {
        throw ot::io::FileNotFoundException("./vorlane.properties");
    } catch (const std::exception&) {
        caught = "std";
    } catch (const ot::Exception& e) {
        caught = "ot";
        EXPECT_EQ("./vorlane.properties", e.getDescription());
        // Caught through the base class, the exception still gives its own type's name in front of
        // the description.
        EXPECT_EQ("ot::io::FileNotFoundException: ./vorlane.properties", e.toString());
    }
    EXPECT_STREQ("ot", caught);
}
