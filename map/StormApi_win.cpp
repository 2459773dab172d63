/*
 * Binds the archive entry points of a DLL by ordinal. Each Storm* wrapper asks entry() for its
 * role's address; entry() loads the module when it is first needed, looks the ordinal up once and
 * keeps the address in entries_, so later calls only read the array. bindAll does the same lookups
 * for every role still unbound, but reports a failure as a value instead of ending the program.
 * Both share module_, entries_ and lookups_, and neither takes a lock around them.
 */
#include "map/StormDllBinding_win.h"

#include "base/FatalError.h"
#include "win/ModulePath.h"
#include "win/WideText.h"

#include "storm/StormDllTypes_win.h"

#include <windows.h>

#include <string>

namespace quorvell {

namespace {

using storm::dll::CloseFn;
using storm::dll::GetFileSizeFn;
using storm::dll::OpenArchiveFn;
using storm::dll::OpenFileFn;
using storm::dll::PrepareFn;
using storm::dll::ReadFileFn;
using storm::dll::SetLocaleFn;

// One ordinal per Role, in the enum's declaration order; ordinalOf indexes this table by the
// role's value, so reordering Role means reordering these numbers too.
constexpr int kOrdinals[StormDllBinding::kRoleCount] = {262, 272, 266, 268, 265, 269, 253, 252};

template <typename Fn> Fn as(void* address) {
    // A plain function pointer type in between keeps the cast free of type warnings.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(address));
}

// A bare name is looked for beside the program first, then by the system's search; a
// path is loaded as it stands.
HMODULE loadLibrary(const std::string& name) {
    const std::wstring wide = widenUtf8(name);
    // Any backslash, slash or colon makes the name a path, so "sub/x.dll" or "C:x.dll" skip the
    // program-folder attempt.
    if (wide.find_first_of(L"\\/:") != std::wstring::npos) {
        return LoadLibraryW(wide.c_str());
    }
    // Without a known program folder the name goes straight to the system search.
    if (const auto folder = programFolder()) {
        // A separator is added only when the folder does not already end with one.
        const std::wstring beside =
            folder->back() == L'\\' ? *folder + wide : *folder + L'\\' + wide;
        // With a full path, this flag makes the DLL's own dependencies load from its folder rather
        // than from the program's.
        if (HMODULE m = LoadLibraryExW(beside.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
            return m;
        }
    }
    return LoadLibraryW(wide.c_str());
}

} // namespace

int StormDllBinding::ordinalOf(Role role) {
    return kOrdinals[static_cast<std::size_t>(role)];
}

StormDllBinding::StormDllBinding(std::string libraryName) : libraryName_(std::move(libraryName)) {}

StormDllBinding::~StormDllBinding() = default;

void StormDllBinding::failBinding(Role role) const {
    fatalError("无法找到指定DLL库文件“" + libraryName_ + "”中的输出命令“#" +
               std::to_string(ordinalOf(role)) + "”");
}

void* StormDllBinding::entry(Role role) {
    // A reference into entries_, so the assignment below caches the address for every later call
    // with this role.
    void*& slot = entries_[static_cast<std::size_t>(role)];
    if (slot != nullptr) {
        return slot;
    }
    if (!module_) {
        module_.reset(loadLibrary(libraryName_));
        // failBinding is declared noreturn, so nothing below runs with a null module or a null
        // address.
        if (!module_) {
            failBinding(role);
        }
    }
    // Counts real GetProcAddress attempts only: cached hits and failed loads leave it unchanged.
    ++lookups_;
    const auto ordinal = static_cast<std::uintptr_t>(ordinalOf(role));
    // An ordinal goes in the name parameter as a pointer-sized integer, which GetProcAddress reads
    // as an ordinal because its high word is zero.
    FARPROC address = GetProcAddress(module_.get(), reinterpret_cast<LPCSTR>(ordinal));
    if (address == nullptr) {
        failBinding(role);
    }
    slot = reinterpret_cast<void*>(reinterpret_cast<void (*)()>(address));
    return slot;
}

std::optional<int> StormDllBinding::bindAll() {
    if (!module_) {
        module_.reset(loadLibrary(libraryName_));
        if (!module_) {
            // 0 is not among the ordinals in kOrdinals, so it cannot be mistaken for a missing
            // entry point.
            return 0;
        }
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Roles already bound through entry() are neither looked up again nor counted.
        if (entries_[i] != nullptr) {
            continue;
        }
        const int ordinal = ordinalOf(static_cast<Role>(i));
        ++lookups_;
        const FARPROC address = GetProcAddress(
            module_.get(), reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(ordinal)));
        if (address == nullptr) {
            // Stops at the first missing ordinal: roles bound before it stay bound, and later ones
            // stay unbound for entry() to try.
            return ordinal;
        }
        entries_[i] = reinterpret_cast<void*>(reinterpret_cast<void (*)()>(address));
    }
    return std::nullopt;
}

// Every wrapper goes through entry(), so the first call of any of them may load the library, or
// end the program.
std::int32_t StormDllBinding::StormPrepare() {
    return as<PrepareFn>(entry(Role::prepare))();
}

std::uint32_t StormDllBinding::StormSetLocale(std::uint32_t locale) {
    return as<SetLocaleFn>(entry(Role::setLocale))(locale);
}

std::int32_t StormDllBinding::StormOpenArchive(const char* path, std::uint32_t priority,
                                               std::uint32_t flags, std::uint32_t* archive) {
    return as<OpenArchiveFn>(entry(Role::openArchive))(path, priority, flags, archive);
}

std::int32_t StormDllBinding::StormOpenFile(std::uint32_t archive, const char* name,
                                            std::uint32_t scope, std::uint32_t* file) {
    return as<OpenFileFn>(entry(Role::openFile))(archive, name, scope, file);
}

std::uint32_t StormDllBinding::StormGetFileSize(std::uint32_t file, std::uint32_t* sizeHigh) {
    return as<GetFileSizeFn>(entry(Role::getFileSize))(file, sizeHigh);
}

std::int32_t StormDllBinding::StormReadFile(std::uint32_t file, void* dest, std::uint32_t count,
                                            std::uint32_t* bytesRead, void* overlapped) {
    return as<ReadFileFn>(entry(Role::readFile))(file, dest, count, bytesRead, overlapped);
}

std::int32_t StormDllBinding::StormCloseFile(std::uint32_t file) {
    return as<CloseFn>(entry(Role::closeFile))(file);
}

std::int32_t StormDllBinding::StormCloseArchive(std::uint32_t archive) {
    return as<CloseFn>(entry(Role::closeArchive))(archive);
}

StormApi& systemStormApi() {
    // Destroyed when the program ends, which releases the library.
    static StormDllBinding binding;
    return binding;
}

} // namespace quorvell
