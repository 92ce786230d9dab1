#include "shells/common/engine_library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <stdlib.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using kx4::shells::EngineLibrary;

namespace
{

constexpr const char* kName = "Test Engine Shared.bin";

VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == 1 ? kVstVersion : 0;
}

// A folder of its own per test, removed at its end; made atomically since test binaries run side by side.
class Folder
{
public:
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "voltarium-loader-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~Folder() { fs::remove_all(path_); }
    const std::string& path() const { return path_; }
    // Each test copies the library under a file of its own, so that dlopen never hands back another test's handle.
    std::string put(const char* library, const std::string& sub = {}) const
    {
        const fs::path folder = sub.empty() ? fs::path(path_) : fs::path(path_) / sub;
        fs::create_directories(folder);
        fs::copy_file(library, folder / kName, fs::copy_options::overwrite_existing);
        return folder.string();
    }

private:
    std::string path_;
};

void Close(AEffect* effect)
{
    delete effect; // the fake engine's instances are plain structures
}

} // namespace

TEST(EngineLibrary, SearchesTheFoldersInOrderAndLoadsOnce)
{
    Folder folder;
    const std::string second = folder.put(FAKE_ENGINE, "second");
    const std::string third = folder.put(FAKE_ENGINE, "third");
    EngineLibrary library(kName, {"relative/folder", folder.path() + "/first", second, third});

    void* handle = library.load();
    ASSERT_NE(handle, nullptr) << library.lastError();
    EXPECT_EQ(library.loadedPath(), second + "/" + kName);
    EXPECT_TRUE(library.lastError().empty());

    // Later loads touch no file: the copy can go and the same handle still comes back.
    fs::remove(second + "/" + kName);
    EXPECT_EQ(library.load(), handle);

    // Every creation is a new engine instance from the same library.
    AEffect* a = library.createEngineEffect(&Host);
    AEffect* b = library.createEngineEffect(&Host);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->uniqueID, b->uniqueID);
    Close(a);
    Close(b);
    EXPECT_EQ(library.createEngineEffect(nullptr), nullptr);
}

TEST(EngineLibrary, AFailedLoadIsTriedAgainLater)
{
    Folder folder;
    EngineLibrary library(kName, {folder.path()});
    EXPECT_EQ(library.load(), nullptr);
    EXPECT_EQ(library.createEngineEffect(&Host), nullptr);
    EXPECT_NE(library.lastError().find(folder.path() + "/" + kName), std::string::npos) << library.lastError();
    EXPECT_TRUE(library.loadedPath().empty());

    folder.put(FAKE_ENGINE);
    AEffect* effect = library.createEngineEffect(&Host);
    ASSERT_NE(effect, nullptr) << library.lastError();
    Close(effect);
}

TEST(EngineLibrary, RefusesFilesThatAreNoEngine)
{
    Folder folder;
    // Not a library at all: the next folder is tried.
    fs::create_directories(fs::path(folder.path()) / "garbage");
    std::FILE* garbage = std::fopen((folder.path() + "/garbage/" + kName).c_str(), "w");
    ASSERT_NE(garbage, nullptr);
    std::fputs("no ELF file", garbage);
    std::fclose(garbage);
    const std::string noEntry = folder.put(NO_ENTRY_LIBRARY, "no_entry");
    EngineLibrary library(kName, {folder.path() + "/garbage", noEntry});

    // A library without the entry loads but makes no engine, and stays loaded.
    EXPECT_EQ(library.createEngineEffect(&Host), nullptr);
    EXPECT_EQ(library.loadedPath(), noEntry + "/" + kName);
    EXPECT_NE(library.lastError().find("VSTPluginMain"), std::string::npos);
}

TEST(EngineLibrary, ConcurrentFirstUseLoadsOneLibrary)
{
    Folder folder;
    const std::string only = folder.put(FAKE_ENGINE);
    EngineLibrary library(kName, {only});

    constexpr int kThreads = 8;
    std::vector<AEffect*> effects(kThreads, nullptr);
    std::vector<void*> handles(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            effects[static_cast<std::size_t>(i)] = library.createEngineEffect(&Host);
            handles[static_cast<std::size_t>(i)] = library.load();
        });
    for (std::thread& thread : threads)
        thread.join();

    std::set<void*> distinctHandles(handles.begin(), handles.end());
    EXPECT_EQ(distinctHandles.size(), 1u);
    EXPECT_NE(*distinctHandles.begin(), nullptr);
    std::set<AEffect*> distinctEffects(effects.begin(), effects.end());
    EXPECT_EQ(distinctEffects.size(), static_cast<std::size_t>(kThreads));
    for (AEffect* effect : effects)
    {
        EXPECT_NE(effect, nullptr);
        Close(effect);
    }
}

TEST(EngineLibrary, DefaultFoldersStartBesideTheShellThenTheInstallFolder)
{
    const std::vector<std::string> folders = EngineLibrary::DefaultFolders();
    ASSERT_EQ(folders.size(), 2u);
    // Linked into this test program, the shell's own folder is the program's.
    EXPECT_EQ(folders[0], fs::canonical("/proc/self/exe").parent_path().string());
    EXPECT_TRUE(folders[1].ends_with("/Orrexa/Voltarium KX-4/bin64")) << folders[1];
}
