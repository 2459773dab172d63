// The move-only owners of handles and COM pointers: each releases exactly once.
#include "win/Handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

namespace quorvell {
namespace {

// These checks run at compile time. Every owner can be moved but not copied, and moving an icon
// owner cannot throw.
static_assert(!std::is_copy_constructible_v<UniqueMenu>);
static_assert(!std::is_copy_assignable_v<UniqueWindow>);
static_assert(std::is_nothrow_move_constructible_v<UniqueIcon>);
static_assert(!std::is_copy_constructible_v<ComPtr<IUnknown>>);
static_assert(!std::is_copy_constructible_v<ClipboardSession>);
static_assert(!std::is_copy_constructible_v<UniqueModule>);

// Each move leaves its source empty. The menu stays alive while any owner holds it and is
// destroyed when the last owner leaves scope.
TEST(UniqueHandleTest, MoveHandsOverOwnershipAndTheLastOwnerCloses) {
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(IsMenu(menu));
    {
        UniqueMenu first(menu);
        UniqueMenu second(std::move(first));
        EXPECT_FALSE(first); // NOLINT(bugprone-use-after-move): a moved-from owner is empty
        EXPECT_EQ(second.get(), menu);
        UniqueMenu third;
        third = std::move(second);
        EXPECT_EQ(third.get(), menu);
        EXPECT_TRUE(IsMenu(menu));
    }
    EXPECT_FALSE(IsMenu(menu)) << "closed once, by the last owner";
}

// Assigning a new owner destroys the menu that was held. A self-move must keep the handle.
// release() gives the handle up without destroying it, so reset() on the now empty holder leaves
// it alive, and the test destroys it itself.
TEST(UniqueHandleTest, AssignmentClosesWhatWasHeldAndReleaseKeepsItOpen) {
    HMENU old = CreatePopupMenu();
    HMENU fresh = CreatePopupMenu();
    UniqueMenu holder(old);
    holder = UniqueMenu(fresh);
    EXPECT_FALSE(IsMenu(old));
    EXPECT_EQ(holder.get(), fresh);
    holder = std::move(holder); // self-move keeps the handle
    EXPECT_EQ(holder.get(), fresh);
    HMENU released = holder.release();
    EXPECT_FALSE(holder);
    holder.reset();
    EXPECT_TRUE(IsMenu(released));
    DestroyMenu(released);
}

// Needs a desktop to create the window. A moved-from owner must not destroy the window early.
TEST(UniqueHandleTest, WindowOwnerDestroysTheWindow) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr) << "no display?";
    {
        UniqueWindow owner(window);
        UniqueWindow moved(std::move(owner));
        EXPECT_TRUE(IsWindow(window));
    }
    EXPECT_FALSE(IsWindow(window));
}

// Only one LoadLibraryW adds a reference, so the module is gone afterwards only if the last owner
// freed it exactly once.
TEST(UniqueHandleTest, ModuleOwnerFreesTheLibraryOnce) {
    // A system library nothing else in this program has loaded, so its count drops to 0.
    const wchar_t* library = nullptr;
    for (const wchar_t* candidate : {L"cabinet.dll", L"dbghelp.dll", L"imagehlp.dll", L"msi.dll"}) {
        if (GetModuleHandleW(candidate) == nullptr) {
            library = candidate;
            break;
        }
    }
    if (library == nullptr) {
        GTEST_SKIP() << "every candidate library is loaded already";
    }
    {
        UniqueModule owner(LoadLibraryW(library));
        ASSERT_TRUE(owner);
        UniqueModule moved(std::move(owner));
        EXPECT_NE(GetModuleHandleW(library), nullptr);
    }
    EXPECT_EQ(GetModuleHandleW(library), nullptr);
}

TEST(GlobalMemoryTest, LockGivesTheBytesAndUnlocksAtTheEnd) {
    // A movable block must be locked to reach its 4 zeroed bytes.
    UniqueGlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4));
    ASSERT_TRUE(memory);
    {
        GlobalMemoryLock lock(memory.get());
        ASSERT_NE(lock.data(), nullptr);
        // "-ar" with its terminator fills exactly the 4 bytes allocated.
        std::memcpy(lock.data(), "-ar", 4);
        EXPECT_EQ(GlobalFlags(memory.get()) & GMEM_LOCKCOUNT, 1u);
        // A moved lock does not lock again (the count stays 1), and the two locks together unlock
        // once (the count ends at 0).
        GlobalMemoryLock moved(std::move(lock));
        EXPECT_EQ(GlobalFlags(memory.get()) & GMEM_LOCKCOUNT, 1u);
    }
    EXPECT_EQ(GlobalFlags(memory.get()) & GMEM_LOCKCOUNT, 0u);
    // A lock on a null handle holds nothing and has null data.
    GlobalMemoryLock nothing(nullptr);
    EXPECT_EQ(nothing.data(), nullptr);
}

// An IUnknown that counts its references. COM interfaces have no virtual destructor by
// design: an object ends through Release, never through a delete of the interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class CountedObject final : public IUnknown {
  public:
    // Offers no interfaces. The test only needs the reference counting.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    // Release only counts down and never deletes, because the object lives on the stack.
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    // Starts at 1, as though creation had handed over the first reference.
    ULONG references = 1;
};
#pragma GCC diagnostic pop

TEST(ComPtrTest, ReleasesTheHeldReferenceOnceAfterMoves) {
    CountedObject object;
    {
        // adopt takes over the existing reference, so the count stays 1 through the moves and
        // drops to 0 only when the last holder releases it.
        ComPtr<IUnknown> first = ComPtr<IUnknown>::adopt(&object);
        ComPtr<IUnknown> second(std::move(first));
        EXPECT_FALSE(first); // NOLINT(bugprone-use-after-move)
        ComPtr<IUnknown> third;
        third = std::move(second);
        EXPECT_EQ(third.get(), &object);
        EXPECT_EQ(object.references, 1u);
    }
    EXPECT_EQ(object.references, 0u);

    CountedObject other;
    ComPtr<IUnknown> slot = ComPtr<IUnknown>::adopt(&other);
    // put() must release what was held and hand out the address of an empty slot.
    IUnknown** out = slot.put();
    EXPECT_EQ(other.references, 0u) << "put() releases what was held";
    EXPECT_EQ(*out, nullptr);
}

// Another program may hold the clipboard for a moment: wait for it a little.
ClipboardSession openClipboard() {
    // At most 101 tries, 20 ms apart. The last session is returned even if it did not open, so the
    // caller's check reports the failure.
    for (int attempt = 0;; ++attempt) {
        ClipboardSession session(nullptr);
        if (session.isOpen() || attempt == 100) {
            return session;
        }
        Sleep(20);
    }
}

// A moved session keeps the clipboard open and its source no longer does. A second open succeeding
// afterwards shows the last holder closed it.
TEST(ClipboardSessionTest, ClosesTheClipboardItOpened) {
    {
        ClipboardSession session = openClipboard();
        ASSERT_TRUE(session.isOpen());
        ClipboardSession moved(std::move(session));
        EXPECT_TRUE(moved.isOpen());
        EXPECT_FALSE(session.isOpen()); // NOLINT(bugprone-use-after-move)
    }
    // Closed again: a second session can open it.
    ClipboardSession again = openClipboard();
    EXPECT_TRUE(again.isOpen());
}

TEST(OleSessionTest, InitialisesOleOnThisThread) {
    OleSession session;
    // On failure the HRESULT is printed in hex.
    EXPECT_TRUE(SUCCEEDED(session.result())) << std::hex << session.result();
}

} // namespace
} // namespace quorvell
