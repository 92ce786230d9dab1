// Module ids: random nine-digit numbers, never held by two modules of one document.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/module_ids.h"

using Voltarium::Module;
using Voltarium::ModuleIds;

namespace
{

/** Distinct module addresses; ModuleIds only compares them. */
struct FakeModules
{
    // One byte per fake module gives 20000 distinct addresses, so an index must stay below 20000.
    // The pointers are never dereferenced here.
    std::vector<char> storage = std::vector<char>(20000);
    const Module* operator[](std::size_t i) const { return reinterpret_cast<const Module*>(storage.data() + i); }
};

// A fixed seed makes the draws repeatable, so a test can work out beforehand which ids its own
// generator will give.
constexpr std::uint32_t kSeed = 12345;

/** The first n ids a generator with this seed draws. */
std::vector<std::uint32_t> Draws(std::uint32_t seed, std::size_t n)
{
    FakeModules modules;
    ModuleIds probe(seed);
    std::vector<std::uint32_t> ids;
    // Each draw needs a module of its own, because asking again for the same one would return its
    // existing id and not advance to a new one.
    for (std::size_t i = 0; i < n; ++i)
        ids.push_back(probe.Generate(modules[i]));
    return ids;
}

} // namespace

TEST(ModuleIds, GeneratedIdsAreDistinctAndInRange)
{
    FakeModules modules;
    ModuleIds ids(kSeed);
    std::unordered_set<std::uint32_t> seen;
    // The loop uses up every address FakeModules has; raising the count means enlarging its
    // storage too.
    for (std::size_t i = 0; i < 20000; ++i)
    {
        const std::uint32_t id = ids.Generate(modules[i]);
        ASSERT_GE(id, ModuleIds::kModuleIdStart);
        ASSERT_LE(id, ModuleIds::kModuleIdEnd);
        // insert() reports false in second when the id was seen before, which is how a duplicate
        // shows.
        ASSERT_TRUE(seen.insert(id).second) << "id " << id << " given twice";
        ASSERT_EQ(ids.Find(modules[i]), id);
    }
}

TEST(ModuleIds, AskingTwiceKeepsTheIdAndSaysSo)
{
    FakeModules modules;
    ModuleIds ids(kSeed);
    const std::uint32_t first = ids.Generate(modules[0]);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ids.Generate(modules[0]), first);
    const std::string err = testing::internal::GetCapturedStderr();
    // The address at the end of the message changes from run to run, so only the text before it is
    // compared. The newline count then makes sure that nothing else was printed.
    EXPECT_NE(err.find("Document::GenerateIdForModule error: called twice for the same module at address "),
              std::string::npos)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_EQ(ids.GetCount(), 1u);
}

TEST(ModuleIds, IdsFromAPatchAreNeverDrawnAgainNorGivenTwice)
{
    // The generator would draw `next[1]` for b; a already holds it from a patch, so b gets the draw after.
    const std::vector<std::uint32_t> next = Draws(kSeed, 3);
    FakeModules modules;
    const Module* a = modules[0];
    const Module* b = modules[1];
    ModuleIds ids(kSeed);
    // The prediction from Draws holds only if this generator has the same seed and has drawn
    // nothing else before.
    ASSERT_EQ(ids.Generate(a), next[0]);
    ids.Replace(a, next[1]);
    EXPECT_EQ(ids.Find(a), next[1]);
    EXPECT_FALSE(ids.IsInUse(next[0])) << "the replaced id is free again";
    EXPECT_EQ(ids.Generate(b), next[2]);

    struct Case
    {
        const char* name;
        const Module* module;
        std::uint32_t newId;
        std::uint32_t expectedId;
        std::string expectedErr;
    };
    // The cases share one ModuleIds and build on each other, so their order matters. At the start
    // a holds next[1] and b holds next[2]. The second case is refused and b keeps next[2]; the
    // third moves b to 123456789; the fourth is refused because b now holds that number, so a
    // stays at next[1].
    const Case cases[] = {
        {"own id again", a, next[1], next[1], ""},
        {"id of another module", b, next[1], next[2],
         "Document::ReplaceIdForModule error: new id " + std::to_string(next[1]) + " already in use.\n"},
        {"free id", b, 123456789, 123456789, ""},
        {"id drawn for another module", a, 123456789, next[1],
         "Document::ReplaceIdForModule error: new id 123456789 already in use.\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        ids.Replace(c.module, c.newId);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expectedErr);
        EXPECT_EQ(ids.Find(c.module), c.expectedId);
    }
}

TEST(ModuleIds, ReplacingWithoutAnIdGeneratesOne)
{
    FakeModules modules;
    ModuleIds ids(kSeed);
    testing::internal::CaptureStderr();
    // Nothing was generated for this module first, so the requested 555555555 is dropped and the
    // module gets the seed's first draw.
    ids.Replace(modules[3], 555555555);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Document::ReplaceIdForModule error: called with a module that had no id, for module at "
                       "address "),
              std::string::npos)
        << err;
    EXPECT_EQ(ids.Find(modules[3]), Draws(kSeed, 1)[0]) << "a generated id, not the one asked for";
}

TEST(ModuleIds, AForgottenModuleFreesItsId)
{
    FakeModules modules;
    ModuleIds ids(kSeed);
    ids.Generate(modules[0]);
    ids.Replace(modules[0], 200000000);
    ids.Forget(modules[0]);
    // Find answers 0 for a module that holds no id.
    EXPECT_EQ(ids.Find(modules[0]), 0u);
    EXPECT_FALSE(ids.IsInUse(200000000));
    // The second module needs an id of its own before Replace will accept a chosen one. Were
    // 200000000 still taken, Replace would refuse it and the drawn id would remain.
    ids.Generate(modules[1]);
    ids.Replace(modules[1], 200000000);
    EXPECT_EQ(ids.Find(modules[1]), 200000000u);
}
