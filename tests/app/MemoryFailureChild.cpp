// A program that takes one road of the window program under its memory failure policy,
// with an allocator that refuses every request of at least a given size, for the tests
// of the fatal error box. Usage: memory_failure_child ROAD. Exit status 0 means the
// road did not run out of memory; 2, a usage error.
#include "app/DropRules.h"
#include "app/DropTarget.h"
#include "app/MainWindow.h"
#include "base/ByteBuffer.h"
#include "base/Memory.h"
#include "map/ScriptTranscoder.h"

#include "TestDataObject.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::size_t refusedFrom = 0;

void* refuseLargeRequests(std::size_t bytes, bool zeroed) {
    if (bytes >= refusedFrom) {
        return nullptr;
    }
    return zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
}

void refuseFrom(std::size_t bytes) {
    refusedFrom = bytes;
    quorvell::detail::setRawAllocator(&refuseLargeRequests);
}

quorvell::ByteBuffer script(std::size_t length) {
    return quorvell::ByteBuffer::fromBytes(std::string(length, 'a'));
}

} // namespace

int main(int argc, char** argv) {
    using namespace quorvell;
    if (argc != 2) {
        return 2;
    }
    // What the program sets first thing.
    setMemoryFailurePolicy(&fatalMemoryError);
    const std::string road = argv[1];
    if (road == "to-text") {
        const ByteBuffer bytes = script(3000);
        refuseFrom(2000);
        bytes.toText(); // 3001 bytes for the text
    } else if (road == "utf16-buffer" || road == "ansi-area") {
        const ByteBuffer bytes = script(3000);
        // The text takes 3001 bytes, the UTF-16 buffer 6002, the output area 6004.
        refuseFrom(road == "utf16-buffer" ? 5000 : 6003);
        ScriptTranscoder::transcodeScript(bytes);
    } else if (road == "cell-text") {
        MainWindow window;
        if (!window.create(GetModuleHandleW(nullptr))) {
            return 3;
        }
        window.resultList().appendRow(ResultRow{"x", Text(std::string(1000, 'c')), "true"});
        refuseFrom(1024);
        window.resultList().cellText(0, 1); // 513 bytes, then 1025
    } else if (road == "drop-names") {
        DropTarget target([](const Text&) {});
        apptest::TestDataObject data =
            apptest::TestDataObject::files({L"C:\\" + std::wstring(2500, L'm') + L".w3x"});
        DWORD effect = kDropEffectCopy;
        target.DragEnter(&data, 0, POINTL{0, 0}, &effect);
        refuseFrom(2000);
        target.Drop(&data, 0, POINTL{0, 0}, &effect); // 2509 bytes for the 2507-byte name
    } else {
        return 2;
    }
    return 0;
}
